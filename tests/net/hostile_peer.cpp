// A guest that misbehaves on purpose, for testing what a host survives. It
// connects to a host on 127.0.0.1 and does one thing wrong:
//
//   rindel-hostile-peer PORT MODE VERSION [SECONDS]
//
//   future-ticks    plays along, and floods Steps of ticks far ahead of the host
//   future-hashes   plays along, and floods state hashes of ticks far ahead
//   garbage         plays along, and floods random bytes that are not a message (some with our magic)
//   huge-clock      says Hello with a clock of 10^12 ms
//   overflow-clock  says Hello with a clock of 9.2e18 ms
//   flipped-clock   says Hello with bit 44 of its clock flipped
//   wrong-version   says Hello as another version of the program
//   wrong-side      plays a key of the host's side at tick 1
//   pings           after the handshake, sends nothing but pings
//   silent          connects and says nothing at all
//   junk            sends random UDP datagrams, no ENet at all, as fast as it can
//   flood           opens ENet connections by the dozen, again and again
//
// Playing along means sending an empty tick for every tick the host lets
// it, as a guest who never presses a key would. It stops after SECONDS (10
// unless given) or once the host closes, and prints how it ended:
// "refused: TEXT", "closed after N ms" or "open after N ms", and, once it
// was welcomed, "welcomed".
#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <thread>

#include "net/transport.h"
#include "net/wire.h"

using namespace rindel::net;

namespace {

using Clock = std::chrono::steady_clock;

long long msSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

// Random datagrams straight at the port; returns how many went.
long junk(uint16_t port, long long lifetimeMs, std::mt19937& random) {
  const int s = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(port);
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const Clock::time_point start = Clock::now();
  long sent = 0;
  std::vector<uint8_t> bytes(1400);
  while (msSince(start) < lifetimeMs) {
    for (int i = 0; i < 200; ++i) {
      const size_t n = std::uniform_int_distribution<size_t>(1, bytes.size())(random);
      for (size_t k = 0; k < n; ++k) bytes[k] = static_cast<uint8_t>(random());
      if (sendto(s, bytes.data(), n, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) > 0) ++sent;
    }
    std::this_thread::sleep_for(std::chrono::microseconds(500));
  }
  close(s);
  return sent;
}

// Connection after connection, dropped and made again; returns how many.
long flood(uint16_t port, long long lifetimeMs) {
  ENetHost* host = enet_host_create(nullptr, 32, 1, 0, 0);
  if (host == nullptr) return 0;
  host->checksum = enet_crc32;
  ENetAddress to{};
  enet_address_set_host(&to, "127.0.0.1");
  to.port = port;
  const Clock::time_point start = Clock::now();
  long attempts = 0;
  while (msSince(start) < lifetimeMs) {
    for (size_t i = 0; i < host->peerCount; ++i) enet_peer_reset(&host->peers[i]);
    for (int i = 0; i < 32; ++i) attempts += enet_host_connect(host, &to, 1, 0) != nullptr;
    const Clock::time_point round = Clock::now();
    ENetEvent ev;
    while (msSince(round) < 200) {
      if (enet_host_service(host, &ev, 10) > 0 && ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
    }
  }
  enet_host_destroy(host);
  return attempts;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 5) {
    std::fprintf(stderr, "usage: rindel-hostile-peer PORT MODE VERSION [SECONDS]\n");
    return 2;
  }
  const auto port = static_cast<uint16_t>(std::atoi(argv[1]));
  const std::string mode = argv[2];
  const std::string version = argv[3];
  const long long lifetimeMs = (argc == 5 ? std::atoll(argv[4]) : 10) * 1000;
  std::mt19937 random(12345);
  if (mode == "junk") {
    std::printf("sent %ld datagrams\n", junk(port, lifetimeMs, random));
    return 0;
  }
  if (mode == "flood") {
    Transport up;  // ENet started as the game starts it
    std::printf("made %ld connection attempts\n", flood(port, lifetimeMs));
    return 0;
  }

  Transport t;
  std::string error;
  if (!t.connect("127.0.0.1", port, error)) {
    std::fprintf(stderr, "rindel-hostile-peer: %s\n", error.c_str());
    return 1;
  }
  const Clock::time_point start = Clock::now();
  bool connected = false, welcomed = false;
  uint32_t delay = 2, hostThrough = 0, hostAck = 0, sealed = 0, sequence = 0, farTick = 1000000;
  Clock::time_point lastStep = start;
  std::string ending;

  auto hello = [&](int64_t clock, const std::string& v) {
    Message m;
    m.type = Message::Type::Hello;
    m.version = v;
    m.clockMs = clock;
    t.send(encode(m));
  };
  auto step = [&](uint32_t first, std::vector<std::vector<Input>> ticks, uint32_t hashTick) {
    Message m;
    m.type = Message::Type::Step;
    m.sequence = ++sequence;
    m.ack = hostThrough;
    m.tick = ticks.empty() ? 0 : first;
    m.ticks = std::move(ticks);
    m.hashTick = hashTick;
    m.hash = random();
    t.send(encode(m), false);
  };

  while (msSince(start) < lifetimeMs && ending.empty()) {
    const Transport::Event ev = t.poll(welcomed ? 0 : 5);
    if (ev.kind == Transport::Event::Kind::Connected) {
      connected = true;
      if (mode == "huge-clock") hello(1000000000000, version);
      else if (mode == "overflow-clock") hello(9200000000000000000, version);
      else if (mode == "flipped-clock") hello(40000 ^ (int64_t{1} << 44), version);
      else if (mode == "wrong-version") hello(40000, "0.0-hostile");
      else if (mode != "silent") hello(40000, version);
    } else if (ev.kind == Transport::Event::Kind::Closed) {
      ending = "closed after " + std::to_string(msSince(start)) + " ms";
    } else if (ev.kind == Transport::Event::Kind::Received) {
      Message m;
      if (decode(ev.data.data(), ev.data.size(), m)) continue;
      if (m.type == Message::Type::Refuse) ending = "refused: " + m.text;
      if (m.type == Message::Type::Welcome) {
        welcomed = true;
        delay = m.delay;
        sealed = delay - 1;
      }
      if (m.type == Message::Type::Step) {
        if (!m.ticks.empty() && m.tick <= hostThrough + 1) {
          hostThrough = std::max<uint32_t>(hostThrough, m.tick + static_cast<uint32_t>(m.ticks.size()) - 1);
        }
        hostAck = std::max(hostAck, m.ack);
      }
    }
    if (!welcomed || !connected) continue;
    if (mode == "wrong-side") {
      step(1, {{{Input::Kind::Key, 'a', {}}}}, 0);
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      continue;
    }
    if (mode == "pings") {
      Message ping;
      ping.type = Message::Type::Ping;
      t.send(encode(ping));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
      continue;
    }
    // Playing along: every tick the host lets us, empty.
    sealed = std::max(sealed, hostThrough + delay);
    if (msSince(lastStep) >= 20) {
      lastStep = Clock::now();
      std::vector<std::vector<Input>> ticks;
      for (uint32_t k = hostAck + 1; k <= sealed && ticks.size() < kMaxTicksPerStep; ++k) ticks.push_back({});
      step(hostAck + 1, ticks, 0);
    }
    // The flood on top, about two packets a millisecond.
    for (int i = 0; i < 2; ++i) {
      if (mode == "future-ticks") {
        // Full ticks right after what the host holds but running on past
        // where it stands, and ticks of the far future.
        std::vector<std::vector<Input>> ticks(kMaxTicksPerStep, std::vector<Input>(kMaxInputsPerTick, {Input::Kind::Key, '4', {}}));
        step(i == 0 ? hostAck + 1 : farTick, ticks, 0);
        if (i == 1) farTick += kMaxTicksPerStep;
      } else if (mode == "future-hashes") {
        step(0, {}, farTick);
        farTick += 10;
      } else if (mode == "garbage") {
        std::vector<uint8_t> junk(std::uniform_int_distribution<size_t>(1, 600)(random));
        for (uint8_t& b : junk) b = static_cast<uint8_t>(random());
        if (i == 0 && junk.size() >= 4) junk[0] = 'R', junk[1] = 'N', junk[2] = kFormat, junk[3] = 1 + random() % 6;
        // Garbage is what is not a message; one that came out well formed
        // by chance (a refusal, say) is not sent.
        Message m;
        if (decode(junk.data(), junk.size(), m)) t.send(junk, (random() & 1) != 0);
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (ending.empty()) ending = "open after " + std::to_string(msSince(start)) + " ms";
  std::printf("%s%s\n", welcomed ? "welcomed\n" : "", ending.c_str());
  std::fflush(stdout);
  t.close(200);
  return 0;
}
