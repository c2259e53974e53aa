// A UDP relay for testing network games on one computer: it stands between
// a guest and a host on 127.0.0.1 and makes the line as bad as asked, in
// both directions.
//
//   rindel-udp-relay LISTEN_PORT HOST_PORT DELAY_MS [CUT_AFTER_MS [LIFETIME_S]] [OPTION VALUE]...
//
// The guest joins 127.0.0.1:LISTEN_PORT; the relay forwards to
// 127.0.0.1:HOST_PORT, holding every packet DELAY_MS. CUT_AFTER_MS (counted
// from the first packet) drops everything from then on; 0 never cuts. The
// relay ends by itself after LIFETIME_S seconds (120 unless given).
// Options, each a share of the packets in percent unless said otherwise:
//   --loss P      lost
//   --jitter MS   held up to MS longer, each packet its own time (so they overtake each other)
//   --dup P       sent twice, the copy a little later
//   --reorder P   held 50..150 ms longer, so that later ones overtake it
//   --flip P      one bit flipped
//   --after MS    none of the above before MS from the first packet
//   --seed N      the random numbers (1 unless given): the same seed, the same line
// At the end (or on SIGTERM) it prints what it did on stderr.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <queue>
#include <random>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using Ms = std::chrono::milliseconds;

struct Held {
  Clock::time_point due;
  long order;  // ties go in arrival order
  bool toHost;
  std::vector<char> data;
  bool operator>(const Held& o) const { return due != o.due ? due > o.due : order > o.order; }
};

volatile sig_atomic_t stopped = 0;

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> positional;
  double loss = 0, dup = 0, reorder = 0, flip = 0;
  int jitterMs = 0, afterMs = 0;
  unsigned seed = 1;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a.rfind("--", 0) != 0) {
      positional.push_back(a);
      continue;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "rindel-udp-relay: %s needs a value\n", a.c_str());
      return 2;
    }
    const char* v = argv[++i];
    if (a == "--loss") loss = std::atof(v);
    else if (a == "--jitter") jitterMs = std::atoi(v);
    else if (a == "--dup") dup = std::atof(v);
    else if (a == "--reorder") reorder = std::atof(v);
    else if (a == "--flip") flip = std::atof(v);
    else if (a == "--after") afterMs = std::atoi(v);
    else if (a == "--seed") seed = static_cast<unsigned>(std::atol(v));
    else {
      std::fprintf(stderr, "rindel-udp-relay: unknown option %s\n", a.c_str());
      return 2;
    }
  }
  if (positional.size() < 3 || positional.size() > 5) {
    std::fprintf(stderr,
                 "usage: rindel-udp-relay LISTEN_PORT HOST_PORT DELAY_MS [CUT_AFTER_MS [LIFETIME_S]] "
                 "[--loss P] [--jitter MS] [--dup P] [--reorder P] [--flip P] [--after MS] [--seed N]\n");
    return 2;
  }
  const int listenPort = std::atoi(positional[0].c_str());
  const int hostPort = std::atoi(positional[1].c_str());
  const Ms delay(std::atoi(positional[2].c_str()));
  const int cutAfterMs = positional.size() >= 4 ? std::atoi(positional[3].c_str()) : 0;
  const int lifetimeS = positional.size() >= 5 ? std::atoi(positional[4].c_str()) : 120;

  signal(SIGTERM, [](int) { stopped = 1; });  // ends the relay with its summary
  const int guestSide = socket(AF_INET, SOCK_DGRAM, 0);
  const int hostSide = socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in listenAddr = loopback(listenPort);
  if (guestSide < 0 || hostSide < 0 ||
      bind(guestSide, reinterpret_cast<sockaddr*>(&listenAddr), sizeof listenAddr) != 0) {
    std::perror("rindel-udp-relay: cannot open its sockets");
    return 1;
  }
  const sockaddr_in hostAddr = loopback(hostPort);
  sockaddr_in guestAddr{};
  bool guestKnown = false;

  std::mt19937 random(seed);
  auto chance = [&](double percent) {
    return percent > 0 && std::uniform_real_distribution<double>(0, 100)(random) < percent;
  };
  std::priority_queue<Held, std::vector<Held>, std::greater<>> held;
  const Clock::time_point start = Clock::now();
  Clock::time_point firstPacket{};
  bool started = false;
  long order = 0, forwarded = 0, dropped = 0, lost = 0, duplicated = 0, reordered = 0, flipped = 0;
  std::vector<char> buffer(65536);

  while (Clock::now() - start < std::chrono::seconds(lifetimeS) && stopped == 0) {
    int timeout = 5;
    if (!held.empty()) {
      const auto wait = std::chrono::duration_cast<Ms>(held.top().due - Clock::now()).count();
      timeout = static_cast<int>(std::max<long long>(0, std::min<long long>(wait, 5)));
    }
    pollfd fds[2] = {{guestSide, POLLIN, 0}, {hostSide, POLLIN, 0}};
    poll(fds, 2, timeout);
    const Clock::time_point now = Clock::now();
    for (int i = 0; i < 2; ++i) {
      if ((fds[i].revents & POLLIN) == 0) continue;
      sockaddr_in from{};
      socklen_t fromLength = sizeof from;
      const ssize_t n = recvfrom(fds[i].fd, buffer.data(), buffer.size(), 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
      if (n < 0) continue;
      if (i == 0) {
        guestAddr = from;
        guestKnown = true;
      }
      if (!started) {
        started = true;
        firstPacket = now;
      }
      if (cutAfterMs > 0 && now - firstPacket >= Ms(cutAfterMs)) {
        ++dropped;
        continue;
      }
      const bool bad = now - firstPacket >= Ms(afterMs);
      if (bad && chance(loss)) {
        ++lost;
        continue;
      }
      Held h{now + delay, order++, i == 0, std::vector<char>(buffer.begin(), buffer.begin() + n)};
      if (bad && jitterMs > 0) h.due += Ms(std::uniform_int_distribution<int>(0, jitterMs)(random));
      if (bad && chance(reorder)) {
        h.due += Ms(std::uniform_int_distribution<int>(50, 150)(random));
        ++reordered;
      }
      if (bad && chance(flip) && n > 0) {
        const size_t bit = std::uniform_int_distribution<size_t>(0, static_cast<size_t>(n) * 8 - 1)(random);
        h.data[bit / 8] = static_cast<char>(h.data[bit / 8] ^ (1 << (bit % 8)));
        ++flipped;
      }
      if (bad && chance(dup)) {
        Held copy = h;
        copy.order = order++;
        copy.due += Ms(std::uniform_int_distribution<int>(0, 30)(random));
        held.push(std::move(copy));
        ++duplicated;
      }
      held.push(std::move(h));
    }
    while (!held.empty() && held.top().due <= Clock::now()) {
      const Held& h = held.top();
      if (h.toHost) {
        sendto(hostSide, h.data.data(), h.data.size(), 0, reinterpret_cast<const sockaddr*>(&hostAddr), sizeof hostAddr);
      } else if (guestKnown) {
        sendto(guestSide, h.data.data(), h.data.size(), 0, reinterpret_cast<const sockaddr*>(&guestAddr),
               sizeof guestAddr);
      }
      ++forwarded;
      held.pop();
    }
  }
  std::fprintf(stderr,
               "rindel-udp-relay: %ld packets forwarded, %ld dropped after the cut, %ld lost, %ld duplicated, "
               "%ld reordered, %ld flipped\n",
               forwarded, dropped, lost, duplicated, reordered, flipped);
  return 0;
}
