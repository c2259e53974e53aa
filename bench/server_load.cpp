// The match server under load: N rooms of two players each on loopback,
// raising N until the relay's 99th-percentile delay passes 10 ms or the
// server's core is full. Each player sends its tick every 100 ms of real
// time with a random key now and then, and the state hash every 10 ticks
// (from a copy of the game kept here, as a player's computer would), so
// the server relays and verifies as in real play.
//
//   server_load RINDEL-SERVER [SECONDS-PER-STEP] [MAX-ROOMS]
#include <enet/enet.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "net/wire.h"
#include "server/verifier.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using rindel::net::Input;
using rindel::net::Message;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

struct Room {
  ENetPeer* seat[2] = {nullptr, nullptr};
  std::string code;
  bool welcomed[2] = {false, false};
  std::unique_ptr<rindel::server::Verifier> game;
  uint32_t sent = 0;
  std::vector<Clock::time_point> sentAt;  // by tick, side A's
  Clock::time_point nextAt;                // each room ticks at its own moment, as real players do
  std::vector<Input> a, b;                 // the last tick's, for the copy of the game
};

long long cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string s((std::istreambuf_iterator<char>(stat)), {});
  const size_t close = s.rfind(')');
  std::istringstream rest(s.substr(close + 2));
  std::string field;
  long long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stoll(field);
    if (i == 15) stime = std::stoll(field);
  }
  return utime + stime;
}

long rssKiB(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  }
  return 0;
}

void sendTo(ENetPeer* peer, const Message& m, long long& bytes) {
  const std::vector<uint8_t> data = rindel::net::encode(m);
  bytes += static_cast<long long>(data.size());
  enet_peer_send(peer, 0, enet_packet_create(data.data(), data.size(), ENET_PACKET_FLAG_RELIABLE));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: server_load RINDEL-SERVER [SECONDS-PER-STEP] [MAX-ROOMS]\n");
    return 2;
  }
  const double stepSeconds = argc >= 3 ? std::stod(argv[2]) : 5;
  const int maxRooms = argc >= 4 ? std::stoi(argv[3]) : 1600;
  const int port = 21000 + getpid() % 2000;
  const std::string db = "/tmp/rindel-load-" + std::to_string(getpid()) + ".db";
  std::vector<std::string> args{argv[1], "--port", std::to_string(port), "--db", db, "--max-rooms", "2000",
                                "--max-per-address", "4095", "--packets-per-second", "100000"};
  std::vector<char*> cargs;
  for (auto& a : args) cargs.push_back(a.data());
  cargs.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  pid_t server = 0;
  if (posix_spawn(&server, argv[1], &actions, nullptr, cargs.data(), environ) != 0) return 1;
  usleep(300000);
  const long baseRss = rssKiB(server);

  enet_initialize();
  std::vector<ENetHost*> hosts;
  std::vector<int> players;  // per host
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = static_cast<enet_uint16>(port);
  std::vector<std::unique_ptr<Room>> rooms;
  std::mt19937 random(1);
  std::printf("rooms  relay p50 ms  p99 ms  server core %%  RSS KiB/room  bytes/s/room\n");
  for (int target = 25; target <= maxRooms; target = target < 800 ? target * 2 : target + 200) {
    // New rooms up to the target: each host holds up to 400 players.
    while (static_cast<int>(rooms.size()) < target) {
      if (hosts.empty() || players.back() >= 398) {
        hosts.push_back(enet_host_create(nullptr, 400, 1, 0, 0));
        hosts.back()->checksum = enet_crc32;  // as the game's own
        players.push_back(0);
      }
      auto room = std::make_unique<Room>();
      room->seat[0] = enet_host_connect(hosts.back(), &address, 1, 0);
      room->seat[0]->data = room.get();
      rooms.push_back(std::move(room));
      players.back() += 2;
    }
    long long bytes = 0;
    std::vector<double> delays;
    const auto stepStart = Clock::now();
    const long long cpuStart = cpuTicks(server);
    while (secondsSince(stepStart) < stepSeconds) {
      for (ENetHost* host : hosts) {
        ENetEvent ev;
        while (enet_host_service(host, &ev, 0) > 0) {
          Room* room = static_cast<Room*>(ev.peer->data);
          if (room == nullptr) {
            if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
            continue;
          }
          const int side = room->seat[1] == ev.peer ? 1 : 0;
          if (ev.type == ENET_EVENT_TYPE_CONNECT) {
            Message ask;
            ask.type = Message::Type::RoomRequest;
            ask.version = "1.0";
            ask.name = side == 0 ? "owner" : "guest";
            ask.secret = "load-test-secret";
            ask.action = side == 0 ? Message::RoomAction::Create : Message::RoomAction::Join;
            ask.code = room->code;
            ask.delay = 2;
            for (auto& cell : ask.grid) cell = "";
            sendTo(ev.peer, ask, bytes);
          } else if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
            bytes += static_cast<long long>(ev.packet->dataLength);
            Message m;
            if (!rindel::net::decode(ev.packet->data, ev.packet->dataLength, m)) {
              if (m.type == Message::Type::Room) {
                room->code = m.code;
                room->seat[1] = enet_host_connect(ev.peer->host, &address, 1, 0);
                room->seat[1]->data = room;
              } else if (m.type == Message::Type::Welcome) {
                room->welcomed[side] = true;
                room->nextAt = Clock::now() + std::chrono::milliseconds(random() % 100);
                if (!room->game) {
                  rindel::server::Verifier::Start start;
                  start.grid = m.grid;
                  start.psc = m.psc;
                  start.ptm = m.ptm;
                  start.startMs = m.clockMs;
                  room->game = std::make_unique<rindel::server::Verifier>(start);
                }
              } else if (m.type == Message::Type::Tick && side == 1 && m.tick < room->sentAt.size()) {
                delays.push_back(std::chrono::duration<double, std::milli>(Clock::now() - room->sentAt[m.tick]).count());
              }
            }
            enet_packet_destroy(ev.packet);
          }
        }
      }
      {
        const auto now = Clock::now();
        std::vector<Room*> due;
        for (auto& r : rooms) {
          if (!r->welcomed[0] || !r->welcomed[1] || now < r->nextAt) continue;
          r->nextAt += std::chrono::milliseconds(100);
          due.push_back(r.get());
          const uint32_t t = ++r->sent;
          std::vector<Input> a, b;
          if (t == 2) a.push_back({Input::Kind::Stage, static_cast<uint8_t>(1 + random() % 14), {}});
          if (random() % 4 == 0) a.push_back({Input::Kind::Key, static_cast<uint8_t>("ads"[random() % 3]), {}});
          if (random() % 4 == 0) b.push_back({Input::Kind::Key, static_cast<uint8_t>("465"[random() % 3]), {}});
          Message tick;
          tick.type = Message::Type::Tick;
          tick.tick = t;
          tick.inputs = a;
          r->sentAt.resize(t + 1);
          r->sentAt[t] = Clock::now();
          sendTo(r->seat[0], tick, bytes);
          tick.inputs = b;
          sendTo(r->seat[1], tick, bytes);
          r->a = a;
          r->b = b;
        }
        for (ENetHost* host : hosts) enet_host_flush(host);
        // The players' own copies of the game, after the ticks went out.
        for (Room* r : due) {
          r->game->push(r->a, r->b);
          r->game->run(true);
          for (const auto& [at, hash] : r->game->takeHashes()) {
            Message h;
            h.type = Message::Type::Hash;
            h.tick = at;
            h.hash = hash;
            sendTo(r->seat[0], h, bytes);
            sendTo(r->seat[1], h, bytes);
          }
        }
        for (ENetHost* host : hosts) enet_host_flush(host);
      }
      usleep(200);
    }
    const double cpu = static_cast<double>(cpuTicks(server) - cpuStart) / static_cast<double>(sysconf(_SC_CLK_TCK)) /
                       secondsSince(stepStart) * 100;
    std::sort(delays.begin(), delays.end());
    const double p50 = delays.empty() ? 0 : delays[delays.size() / 2];
    const double p99 = delays.empty() ? 0 : delays[delays.size() * 99 / 100];
    const long rss = rssKiB(server);
    std::printf("%5zu  %12.2f  %6.2f  %13.0f  %12.1f  %12.0f\n", rooms.size(), p50, p99, cpu,
                static_cast<double>(rss - baseRss) / static_cast<double>(rooms.size()),
                static_cast<double>(bytes) / stepSeconds / static_cast<double>(rooms.size()));
    std::fflush(stdout);
    if (p99 > 10 || cpu >= 95) break;
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::remove(db.c_str());
  enet_deinitialize();
  return 0;
}
