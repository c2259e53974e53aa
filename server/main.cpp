// rindel-server: rooms for network play, found by a code, relayed and
// checked by the server's own copy of every game.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <filesystem>
#include <memory>

#include "server/enet_link.h"
#include "server/ws_link.h"
#include "server/match_server.h"
#include "server/room_code.h"
#include "server/sha256.h"
#include "server/store.h"

#ifndef RINDEL_VERSION
// Used when the build sets no version. match_server.cpp has the same fallback and turns away
// clients whose version string differs, so both files must be built with the same value. It has to
// be a string literal, because the start line below joins it to its neighbours.
#define RINDEL_VERSION "0"
#endif

namespace {

// The type the language lets a signal handler write. The handler sets it and the link's run loop
// is given it.
volatile std::sig_atomic_t stopRequested = 0;

// Only raises the flag: printing, allocating or closing sockets is not allowed inside a signal
// handler.
void onSignal(int) { stopRequested = 1; }

constexpr uint16_t kDefaultPort = 7461;

// Flushed at every line, since stdout is block-buffered when it goes to a file or a pipe and lines
// would otherwise show up late.
void logLine(const std::string& text) {
  char stamp[32];
  const std::time_t t = std::time(nullptr);
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &utc);
  std::printf("%s %s\n", stamp, text.c_str());
  std::fflush(stdout);
}

// The whole text must be a number within low and high, both included: "80x" fails because parsing
// stops before the x, and so do an empty text and a leading "+". `out` may already be overwritten
// when the range check fails, so callers must give up on false.
bool parseInt(const char* text, long long low, long long high, long long& out) {
  const std::string s(text);
  const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return r.ec == std::errc() && r.ptr == s.data() + s.size() && out >= low && out <= high;
}

// The embedded store's default place: the XDG data folder.
std::string defaultDatabase() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative XDG_DATA_HOME is ignored, as the XDG rules ask, and HOME decides instead.
  if (data != nullptr && data[0] == '/') return std::string(data) + "/rindel/server.db";
  const char* home = std::getenv("HOME");
  return std::string(home != nullptr ? home : ".") + "/.local/share/rindel/server.db";
}

// Returns the exit status for a wrong command line, 2, so that main can return the call itself;
// failures after parsing the options mostly give 1.
int usage() {
  std::fprintf(stderr,
               "usage: rindel-server [--port N] [--ws-port N] [--bind ADDRESS] [--db FILE] [--max-rooms N] "
               "[--max-spectators N] [--match ID] [--node LETTER --public HOST:PORT]\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  rindel::server::Limits limits;
  long long port = kDefaultPort;
  long long wsPort = 0;  // no WebSocket listener unless asked for
  std::string bind;
  std::string database = defaultDatabase();
  long long replayMatch = 0;
  char node = 0;
  std::string publicAddress;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    // An option that stands last without its value matches no branch and ends in usage().
    const bool hasValue = i + 1 < argc;
    long long n = 0;
    if (arg == "--port" && hasValue) {
      if (!parseInt(argv[++i], 1, 65535, port)) return usage();
    } else if (arg == "--ws-port" && hasValue) {
      // The browser's page: the same rooms over WebSocket, on the same address.
      if (!parseInt(argv[++i], 1, 65535, wsPort)) return usage();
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
    } else if (arg == "--node" && hasValue) {
      // One of several processes sharing a PostgreSQL store: the letter its
      // rooms' codes start with, and where clients reach it.
      const std::string letter = argv[++i];
      // The length is checked first: strchr also finds the closing NUL, so an empty letter would
      // otherwise pass as part of the alphabet.
      if (letter.size() != 1 || std::strchr(rindel::server::kCodeAlphabet, letter[0]) == nullptr) return usage();
      node = letter[0];
    } else if (arg == "--public" && hasValue) {
      publicAddress = argv[++i];
      if (publicAddress.size() > 60 || publicAddress.find(':') == std::string::npos) return usage();
    } else if (arg == "--match" && hasValue) {
      // Prints a stored match as a rindel-sim script that plays it again.
      if (!parseInt(argv[++i], 1, INT64_MAX, replayMatch)) return usage();
    } else if (arg == "--reconnect-seconds" && hasValue) {
      // How long a dropped player's seat waits (30 s; shorter in tests).
      if (!parseInt(argv[++i], 1, 300, n)) return usage();
      limits.reconnectMs = static_cast<int>(n * 1000);
    } else if (arg == "--packets-per-second" && hasValue) {
      // For tests whose players run faster than the real clock.
      if (!parseInt(argv[++i], 1, 1000000, n)) return usage();
      limits.packetsPerSecond = static_cast<int>(n);
      // The bucket holds two seconds' worth: with 100 a second, a connection starts with 200
      // tokens, pays one per message and regains 100 each second.
      limits.packetBurst = static_cast<int>(2 * n);
    } else {
      return usage();
    }
  }

  // rfind with position 0 can match only at the start, so this is a prefix test.
  const bool shared = database.rfind("postgresql://", 0) == 0 || database.rfind("postgres://", 0) == 0;
  // The other processes learn this one's address through the common store, so a node needs both.
  if (node != 0 && (!shared || publicAddress.empty())) {
    std::fprintf(stderr, "rindel-server: --node needs --public HOST:PORT and a postgresql:// --db\n");
    return 2;
  }
  std::error_code ec;
  // With the error code this overload reports failure without throwing. A bare file name has an
  // empty parent, which needs no folder.
  if (!shared) std::filesystem::create_directories(std::filesystem::path(database).parent_path(), ec);
  std::string error;
  std::unique_ptr<rindel::server::Store> store =
      shared ? rindel::server::openPostgresStore(database, error) : rindel::server::openSqliteStore(database, error);
  if (!store) {
    std::fprintf(stderr, "rindel-server: %s\n", error.c_str());
    return 1;
  }
  // Match ids given on the command line start at 1, so 0 means none was asked for. This runs
  // before any port is opened, and only the script goes to stdout, so it can be redirected to a
  // file.
  if (replayMatch != 0) {
    const auto found = store->match(replayMatch);
    if (!found) {
      std::fprintf(stderr, "rindel-server: no match %lld in %s\n", replayMatch, database.c_str());
      return 1;
    }
    std::fputs(rindel::server::replayScript(found->record).c_str(), stdout);
    return 0;
  }

  struct sigaction action{};
  // The flags stay zero, without SA_RESTART, so a signal can interrupt a blocking wait and the
  // loop sees the flag sooner.
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
  // Writing to a connection the other end has closed would otherwise kill the process; now the
  // write just fails.
  std::signal(SIGPIPE, SIG_IGN);

  rindel::server::EnetLink link;
  // With 100 rooms and 50 spectators this gives 200 + 200 + 64 = 464 peers.
  const size_t peers = static_cast<size_t>(limits.maxRooms) * 2 + static_cast<size_t>(limits.maxSpectators) * 4 + 64;
  if (!link.open(bind, static_cast<uint16_t>(port), peers, error)) {
    std::fprintf(stderr, "rindel-server: %s\n", error.c_str());
    return 1;
  }
  rindel::server::WsLink ws;
  if (wsPort != 0 && !ws.open(bind, static_cast<uint16_t>(wsPort), peers, error)) {
    std::fprintf(stderr, "rindel-server: %s\n", error.c_str());
    return 1;
  }
  rindel::server::Links links(link, wsPort != 0 ? &ws : nullptr);
  // Locals are destroyed in reverse order, so the server goes before the links and the store that
  // it and its hooks refer to. Keep this order of declarations.
  rindel::server::MatchServer server(limits, links, logLine);
  // Called when a player creates or joins a room with a token. The store gets only the token's
  // hash; an empty result makes the server refuse the client with `why`.
  server.signIn = [&](const std::string& name, const std::string& token, std::string& why) -> std::optional<int64_t> {
    const auto player = store->signIn(name, rindel::server::sha256Hex(token), why);
    if (!player) return std::nullopt;
    return player->id;
  };
  // 0 stands for a player without a place on the ladder.
  server.shownRating = [&](const std::string& name) {
    const auto row = store->placeOf(name);
    return row && row->place > 0 ? row->rating : 0;
  };
  server.ladder = [&](const std::string& name) {
    rindel::net::Message answer;
    // Values are limited before they are narrowed: 70000 rated games become 65535, where a bare
    // cast would wrap to 4464.
    for (const auto& row : store->top(static_cast<int>(rindel::net::kMaxRanks))) {
      answer.ranks.push_back({static_cast<uint32_t>(row.place), row.name, static_cast<uint16_t>(std::clamp(row.rating, 0, 9999)),
                              static_cast<uint16_t>(std::min(row.rated, 65535))});
    }
    if (const auto own = store->placeOf(name)) {
      answer.own = {static_cast<uint32_t>(own->place), own->name,
                    static_cast<uint16_t>(own->place > 0 ? std::clamp(own->rating, 0, 9999) : 0),
                    static_cast<uint16_t>(std::min(own->rated, 65535))};
    }
    // The message type is left to the caller, which sets it before sending.
    return answer;
  };
  if (node != 0) {
    // Registered before the loop starts, so other nodes can look up this address by the first
    // letter of a room's code.
    store->registerNode(node, publicAddress);
    server.setNode(node);
    server.nodeAddress = [&](char letter) { return store->nodeAddress(letter); };
  }
  // Runs just before the room is closed, for void matches too. A failed store is logged and the
  // room still closes.
  server.finished = [&](const rindel::server::MatchRecord& record) {
    std::string why;
    const int64_t id = store->recordMatch(record, why);
    if (id == 0) return logLine("room " + record.code + ": the match could not be stored: " + why);
    std::string rated;
    // Read back because the record passed in carries no rating changes; they print with their
    // sign, as "+12.3, -12.3".
    if (const auto stored = store->match(id); stored && stored->rated) {
      char change[96];
      std::snprintf(change, sizeof change, ", rated: %+.1f, %+.1f", stored->change[0], stored->change[1]);
      rated = change;
    }
    logLine("room " + record.code + ": stored match " + std::to_string(id) + rated);
  };
  // For PostgreSQL the connection string stays out of the log, as it may hold a password.
  logLine("rindel-server " RINDEL_VERSION " listening on " + (bind.empty() ? std::string("*") : bind) + ":" +
          std::to_string(port) + (wsPort != 0 ? ", WebSocket on port " + std::to_string(wsPort) : std::string()) +
          ", at most " + std::to_string(limits.maxRooms) + " rooms, matches kept in " +
          (shared ? std::string("PostgreSQL") : database) + (node != 0 ? std::string(", node ") + node : std::string()));
  if (wsPort != 0) {
    // The WebSocket link has no loop of its own: it is serviced from the ENet link's, and both
    // feed the same server object, which takes no locks.
    link.run(server, stopRequested, [&] { ws.service(server); });
  } else {
    link.run(server, stopRequested);
  }
  logLine("stopping: " + std::to_string(server.rooms()) + " rooms open");
  return 0;
}
