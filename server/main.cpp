// rindel-server: rooms for network play, found by a code, relayed and
// checked by the server's own copy of every game.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>

#include <charconv>

#include "server/enet_link.h"
#include "server/match_server.h"

#ifndef RINDEL_VERSION
#define RINDEL_VERSION "0"
#endif

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void onSignal(int) { stopRequested = 1; }

constexpr uint16_t kDefaultPort = 7461;

void logLine(const std::string& text) {
  char stamp[32];
  const std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::printf("%s %s\n", stamp, text.c_str());
  std::fflush(stdout);
}

bool parseInt(const char* text, long long low, long long high, long long& out) {
  const std::string s(text);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= low && out <= high;
}

// The embedded store's default place: the XDG data folder.
std::string defaultDatabase() {
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data != nullptr && data[0] == '/') return std::string(data) + "/rindel/server.db";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.local/share/rindel/server.db";
}

int usage() {
  std::fprintf(stderr,
               "usage: rindel-server [--port N] [--bind ADDRESS] [--db FILE] [--max-rooms N] "
               "[--max-spectators N]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  rindel::server::Limits limits;
  long long port = kDefaultPort;
  std::string bind;
  std::string database = defaultDatabase();
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    long long n = 0;
    if (arg == "--port" && hasValue) {
      if (!parseInt(argv[++i], 1, 65535, port)) return usage();
    } else if (arg == "--bind" && hasValue) {
      bind = argv[++i];
    } else if (arg == "--db" && hasValue) {
      database = argv[++i];
    } else if (arg == "--max-rooms" && hasValue) {
      if (!parseInt(argv[++i], 1, 2000, n)) return usage();
      limits.maxRooms = static_cast<int>(n);
    } else if (arg == "--max-spectators" && hasValue) {
      if (!parseInt(argv[++i], 0, 1000, n)) return usage();
      limits.maxSpectators = static_cast<int>(n);
    } else if (arg == "--max-per-address" && hasValue) {
      // For load tests on one computer, where every client has one address.
      if (!parseInt(argv[++i], 1, 4095, n)) return usage();
      limits.maxPerAddress = static_cast<int>(n);
    } else if (arg == "--packets-per-second" && hasValue) {
      // For tests whose players run faster than the real clock.
      if (!parseInt(argv[++i], 1, 1000000, n)) return usage();
      limits.packetsPerSecond = static_cast<int>(n);
      limits.packetBurst = static_cast<int>(2 * n);
    } else {
      return usage();
    }
  }

  struct sigaction action{};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  std::signal(SIGPIPE, SIG_IGN);

  rindel::server::EnetLink link;
  std::string error;
  const size_t peers = static_cast<size_t>(limits.maxRooms) * 2 + static_cast<size_t>(limits.maxSpectators) * 4 + 64;
  if (!link.open(bind, static_cast<uint16_t>(port), peers, error)) {
    std::fprintf(stderr, "rindel-server: %s\n", error.c_str());
    return 1;
  }
  rindel::server::MatchServer server(limits, link, logLine);
  logLine("rindel-server " RINDEL_VERSION " listening on " + (bind.empty() ? std::string("*") : bind) + ":" +
          std::to_string(port) + ", at most " + std::to_string(limits.maxRooms) + " rooms");
  link.run(server, stopRequested);
  logLine("stopping: " + std::to_string(server.rooms()) + " rooms open");
  return 0;
}
