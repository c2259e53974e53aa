// A UDP line between one player and the server, on 127.0.0.1, that goes
// dead for a while and comes back:
//
//   rindel-line-cutter LISTEN_PORT SERVER_PORT CUT_AT_MS CUT_FOR_MS [LIFETIME_S]
//
// The player connects to 127.0.0.1:LISTEN_PORT; packets go on to
// 127.0.0.1:SERVER_PORT from a socket of the cutter's own. From CUT_AT_MS
// after the first packet, for CUT_FOR_MS, every packet either way is
// dropped. SIGUSR1 ends the cut at once: a test that waits for something to
// happen while the line is down gives it back then, instead of guessing how
// long that takes on a busy machine. It ends by itself after LIFETIME_S
// seconds (120 unless given).
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t lineBack = 0;

void giveLineBack(int) { lineBack = 1; }

sockaddr_in loopback(int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return a;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 5) {
    std::fprintf(stderr, "usage: rindel-line-cutter LISTEN_PORT SERVER_PORT CUT_AT_MS CUT_FOR_MS [LIFETIME_S]\n");
    return 2;
  }
  using Clock = std::chrono::steady_clock;
  std::signal(SIGUSR1, giveLineBack);
  const sockaddr_in listenAt = loopback(std::atoi(argv[1]));
  const sockaddr_in server = loopback(std::atoi(argv[2]));
  const auto cutAt = std::chrono::milliseconds(std::atoi(argv[3]));
  const auto cutFor = std::chrono::milliseconds(std::atoi(argv[4]));
  const auto lifetime = std::chrono::seconds(argc >= 6 ? std::atoi(argv[5]) : 120);
  const int player = socket(AF_INET, SOCK_DGRAM, 0);
  const int upstream = socket(AF_INET, SOCK_DGRAM, 0);
  if (player < 0 || upstream < 0 || bind(player, reinterpret_cast<const sockaddr*>(&listenAt), sizeof listenAt) != 0) {
    std::perror("rindel-line-cutter");
    return 1;
  }
  sockaddr_in client{};
  bool haveClient = false;
  const auto started = Clock::now();
  Clock::time_point first{};
  bool seen = false;
  char buffer[65536];
  while (Clock::now() - started < lifetime) {
    pollfd fds[2] = {{player, POLLIN, 0}, {upstream, POLLIN, 0}};
    if (poll(fds, 2, 100) <= 0) continue;
    const auto now = Clock::now();
    const bool cut = lineBack == 0 && seen && now - first >= cutAt && now - first < cutAt + cutFor;
    if (fds[0].revents & POLLIN) {
      sockaddr_in from{};
      socklen_t length = sizeof from;
      const ssize_t n = recvfrom(player, buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &length);
      if (n > 0) {
        if (!seen) first = now;
        seen = true;
        client = from;
        haveClient = true;
        if (!cut) sendto(upstream, buffer, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&server), sizeof server);
      }
    }
    if (fds[1].revents & POLLIN) {
      const ssize_t n = recv(upstream, buffer, sizeof buffer, 0);
      if (n > 0 && haveClient && !cut) {
        sendto(player, buffer, static_cast<size_t>(n), 0, reinterpret_cast<const sockaddr*>(&client), sizeof client);
      }
    }
  }
  return 0;
}
