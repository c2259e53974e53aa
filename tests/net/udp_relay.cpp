// A UDP relay for testing network games on one computer: it stands between
// a guest and a host on 127.0.0.1, holds every packet for a fixed time in
// either direction (keeping their order) and can cut the line after a while.
//
//   rindel-udp-relay LISTEN_PORT HOST_PORT DELAY_MS [CUT_AFTER_MS [LIFETIME_S]]
//
// The guest joins 127.0.0.1:LISTEN_PORT; the relay forwards to
// 127.0.0.1:HOST_PORT. CUT_AFTER_MS (counted from the first packet) drops
// everything from then on; 0 never cuts. The relay ends by itself after
// LIFETIME_S seconds (120 unless given).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Held {
  Clock::time_point due;
  bool toHost;
  std::vector<char> data;
};

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc > 6) {
    std::fprintf(stderr, "usage: rindel-udp-relay LISTEN_PORT HOST_PORT DELAY_MS [CUT_AFTER_MS [LIFETIME_S]]\n");
    return 2;
  }
  const int listenPort = std::atoi(argv[1]);
  const int hostPort = std::atoi(argv[2]);
  const auto delay = std::chrono::milliseconds(std::atoi(argv[3]));
  const int cutAfterMs = argc >= 5 ? std::atoi(argv[4]) : 0;
  const int lifetimeS = argc >= 6 ? std::atoi(argv[5]) : 120;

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

  std::deque<Held> held;
  const Clock::time_point start = Clock::now();
  Clock::time_point firstPacket{};
  bool started = false;
  long forwarded = 0, dropped = 0;
  std::vector<char> buffer(65536);

  while (Clock::now() - start < std::chrono::seconds(lifetimeS)) {
    int timeout = 5;
    if (!held.empty()) {
      const auto wait = std::chrono::duration_cast<std::chrono::milliseconds>(held.front().due - Clock::now()).count();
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
      const bool cut = cutAfterMs > 0 && now - firstPacket >= std::chrono::milliseconds(cutAfterMs);
      if (cut) {
        ++dropped;
        continue;
      }
      held.push_back({now + delay, i == 0, std::vector<char>(buffer.begin(), buffer.begin() + n)});
    }
    while (!held.empty() && held.front().due <= Clock::now()) {
      const Held& h = held.front();
      if (h.toHost) {
        sendto(hostSide, h.data.data(), h.data.size(), 0, reinterpret_cast<const sockaddr*>(&hostAddr), sizeof hostAddr);
      } else if (guestKnown) {
        sendto(guestSide, h.data.data(), h.data.size(), 0, reinterpret_cast<const sockaddr*>(&guestAddr),
               sizeof guestAddr);
      }
      ++forwarded;
      held.pop_front();
    }
  }
  std::fprintf(stderr, "rindel-udp-relay: %ld packets forwarded, %ld dropped\n", forwarded, dropped);
  return 0;
}
