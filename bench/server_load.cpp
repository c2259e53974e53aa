// The match server under load: N rooms of two players each on loopback,
// raising N until the relay's 99th-percentile delay passes 10 ms or the
// server's core is full. Both players of a room are the game's computer
// opponent at level 3 on a random stage: one copy of the game per room,
// kept here, plays both sides as each player's computer would, and the
// keys it presses for side A and side B are what the two players send at
// their ticks (every 100 ms of real time), with the state hash every 10
// ticks; so the server relays and verifies real play. The players' own
// work (two computer opponents a room) runs in this one process, which may
// be the limit before the server is: its core is shown too.
//
//   server_load RINDEL-SERVER [SECONDS-PER-STEP] [MAX-ROOMS]
#include <enet/enet.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <deque>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/match/game.h"
#include "core/match/network_match.h"
#include "core/navigation/navigation.h"
#include "core/opponent/opponent.h"
#include "net/session.h"
#include "net/state_hash.h"
#include "net/wire.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using rindel::net::Input;
using rindel::net::Message;

double secondsSince(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

constexpr uint32_t kDelay = 2;  // the input delay the rooms ask for, in ticks
constexpr int kLevel = 3;

// Both players' computers of one room in one copy of the game, run in
// lockstep the way the server's copy runs it (the clock to each tick's
// time, then the host's and the guest's inputs of that tick, then the
// dialog's closing and the hash), with the computer opponent on both
// sides. A key the computer presses during tick k takes effect at tick
// k + kDelay, as over the network; the host chooses a random stage at the
// start and after each result dialog, and both players press OK as soon
// as a dialog opens. Since it makes its own inputs, it never waits: it may
// run ahead of what was sent (through a dialog).
struct Players : rindel::Frontend {
  struct Tick {
    std::vector<Input> a, b;
  };

  Players(const Message& welcome, uint64_t seed) : game(*this, "."), navigation(game), random(seed) {
    game.scheduler().advanceTo(500);
    navigation.chooseMode(rindel::Screen::Versus);
    rindel::CustomStage stage;
    if (rindel::takeHostStage(stage, welcome.grid, welcome.psc, welcome.ptm)) {
      stage = rindel::CustomStage();
      for (size_t i = 0; i < welcome.grid.size(); ++i) stage.grid[i] = welcome.grid[i];
      stage.psc = welcome.psc;
      stage.ptm = welcome.ptm;
    }
    startMs = welcome.clockMs;
    game.scheduler().advanceTo(startMs);
    rindel::startNetworkMatch(game, stage);
    rindel::opponent::Opponents& cpu = game.opponents;
    cpu.setSeed(seed);
    cpu.mayPlay = [](rindel::opponent::Seat) { return true; };
    cpu.divert = [this](rindel::opponent::Seat seat, char key) -> std::optional<int64_t> {
      Tick& at = planned[executed + kDelay];
      (seat == rindel::opponent::Seat::VersusA ? at.a : at.b).push_back({Input::Kind::Key, static_cast<uint8_t>(key), {}});
      ++keys;
      return int64_t{kDelay} * rindel::net::Session::kTickMs;
    };
    cpu.setLevel(game, rindel::opponent::Seat::VersusA, kLevel);
    cpu.setLevel(game, rindel::opponent::Seat::VersusB, kLevel);
    chooseStage(kDelay);
  }

  void chooseStage(uint32_t tick) {
    planned[tick].a.push_back({Input::Kind::Stage, static_cast<uint8_t>(1 + random() % 14), {}});
  }

  // The inputs of tick `t`: final once the tick kDelay before it has run.
  const Tick& inputsOf(uint32_t t) {
    const auto done = ready.find(t);
    return done != ready.end() ? done->second : planned[t];
  }

  // Runs on until tick `t` has run.
  void runThrough(uint32_t t) {
    while (executed < t) runTick(executed + 1);
  }

  void showResultDialog(rindel::Screen dialog) override {
    navigation.dialogShown(dialog);
    dialogOpen = true;
    dialogTick = executed;
    hostOk = guestOk = false;
    Tick& ok = planned[executed + kDelay];
    ok.a.push_back({Input::Kind::DialogOk, 0, {}});
    ok.b.push_back({Input::Kind::DialogOk, 0, {}});
    applyThrough(executed);
    while (dialogOpen) runTick(executed + 1);
    navigation.dialogClosed(dialog);
  }

  void runTick(uint32_t tick) {
    executed = tick;
    game.scheduler().advanceTo(startMs + int64_t{tick} * rindel::net::Session::kTickMs);
    applyThrough(tick);
  }

  void applyThrough(uint32_t tick) {
    while (applied < tick) {
      const uint32_t t = ++applied;
      Tick& in = planned[t];
      for (const Input& i : in.a) apply(i, true);
      for (const Input& i : in.b) apply(i, false);
      ready.emplace(t, std::move(in));
      planned.erase(t);
      afterTick(t);
    }
  }

  void apply(const Input& in, bool fromHost) {
    switch (in.kind) {
      case Input::Kind::Key:
        if (!dialogOpen) game.keyPress(rindel::Screen::Versus, static_cast<char>(in.value));
        break;
      case Input::Kind::Stage:
        if (!dialogOpen && fromHost) game.loadStage(rindel::Screen::Versus, in.value);
        break;
      case Input::Kind::DialogOk:
        if (dialogOpen) (fromHost ? hostOk : guestOk) = true;
        break;
      case Input::Kind::Leave:
        break;
    }
  }

  void afterTick(uint32_t tick) {
    if (dialogOpen && ((hostOk && guestOk) || tick >= dialogTick + rindel::net::Session::kDialogTicks)) {
      dialogOpen = false;
      chooseStage(tick + kDelay);
    }
    if (tick % rindel::net::Session::kHashEvery == 0) hashes.emplace_back(tick, rindel::net::stateHash(game));
  }

  rindel::Game game;
  rindel::Navigation navigation;
  std::mt19937_64 random;
  int64_t startMs = 0;
  std::map<uint32_t, Tick> planned;  // inputs made, by the tick they take effect at
  std::map<uint32_t, Tick> ready;    // inputs that took effect, until sent
  std::deque<std::pair<uint32_t, uint64_t>> hashes;
  uint32_t executed = 0, applied = 0;
  bool dialogOpen = false;
  uint32_t dialogTick = 0;
  bool hostOk = false, guestOk = false;
  long long keys = 0;
};

struct Room {
  ENetPeer* seat[2] = {nullptr, nullptr};
  std::string code;
  bool welcomed[2] = {false, false};
  std::unique_ptr<Players> game;
  uint32_t sent = 0;
  std::vector<Clock::time_point> sentAt;  // by tick, side A's
  Clock::time_point nextAt;                // each room ticks at its own moment, as real players do
  bool judged = false;                     // the server found a player's game parted from its own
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

// This process's core time: the players' computers of every room.
double ownCpuSeconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  return static_cast<double>(use.ru_utime.tv_sec + use.ru_stime.tv_sec) +
         static_cast<double>(use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6;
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
  std::printf("rooms  relay p50 ms  p99 ms  server core %%  RSS KiB/room  bytes/s/room  players core %%  of it games %%  keys/s/room  void\n");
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
    const double playersStart = ownCpuSeconds();
    long long keys = 0;
    double playing = 0;  // of it in the games and their computer opponents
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
            ask.delay = kDelay;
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
                if (!room->game) room->game = std::make_unique<Players>(m, random());
              } else if (m.type == Message::Type::Verdict) {
                room->judged = true;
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
          // The players' computers ran the tick before this one: what they
          // pressed for this tick is known now.
          const auto playStart = Clock::now();
          r->game->runThrough(t - 1);
          playing += secondsSince(playStart);
          const Players::Tick& in = r->game->inputsOf(t);
          Message tick;
          tick.type = Message::Type::Tick;
          tick.tick = t;
          tick.inputs = in.a;
          r->sentAt.resize(t + 1);
          r->sentAt[t] = Clock::now();
          sendTo(r->seat[0], tick, bytes);
          tick.inputs = in.b;
          sendTo(r->seat[1], tick, bytes);
        }
        for (ENetHost* host : hosts) enet_host_flush(host);
        // The players' own games run the tick after it went out, and send
        // its hash.
        for (Room* r : due) {
          Players& p = *r->game;
          const long long keysBefore = p.keys;
          const auto playStart = Clock::now();
          p.runThrough(r->sent);
          playing += secondsSince(playStart);
          keys += p.keys - keysBefore;
          while (!p.hashes.empty() && p.hashes.front().first <= r->sent) {
            Message h;
            h.type = Message::Type::Hash;
            h.tick = p.hashes.front().first;
            h.hash = p.hashes.front().second;
            p.hashes.pop_front();
            sendTo(r->seat[0], h, bytes);
            sendTo(r->seat[1], h, bytes);
          }
          p.ready.erase(p.ready.begin(), p.ready.upper_bound(r->sent));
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
    const double players = (ownCpuSeconds() - playersStart) / secondsSince(stepStart) * 100;
    const long voided = std::count_if(rooms.begin(), rooms.end(), [](const auto& r) { return r->judged; });
    std::printf("%5zu  %12.2f  %6.2f  %13.0f  %12.1f  %12.0f  %14.0f  %13.0f  %11.2f  %4ld\n", rooms.size(), p50, p99, cpu,
                static_cast<double>(rss - baseRss) / static_cast<double>(rooms.size()),
                static_cast<double>(bytes) / stepSeconds / static_cast<double>(rooms.size()), players,
                playing / secondsSince(stepStart) * 100,
                static_cast<double>(keys) / stepSeconds / static_cast<double>(rooms.size()), voided);
    std::fflush(stdout);
    if (p99 > 10 || cpu >= 95) break;
  }
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);
  std::remove(db.c_str());
  enet_deinitialize();
  return 0;
}
