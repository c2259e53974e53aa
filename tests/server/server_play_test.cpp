// A real rindel-server process and rindel-sim players on 127.0.0.1: rooms
// found by their code, random rounds relayed and checked, a forged hash
// named, and every wrong request refused while the rest goes on.
#include <enet/enet.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <random>
#include <sstream>

#include "server/store.h"
#include "tests/net/net_process.h"
#include "tests/server/server_process.h"

namespace rindel::testing {
namespace {

using nlohmann::json;

const std::string kSim = RINDEL_SIM_PATH;
const std::string kServer = RINDEL_SERVER_PATH;
const std::string kVersion = RINDEL_TEST_VERSION;
const std::string kCutter = RINDEL_CUTTER_PATH;

// A player's script after the room is open: random keys at random moments
// (the owner also picks stages), a print every 5 s.
std::string randomPlay(bool owner, uint32_t seed, int64_t durationMs) {
  std::mt19937 random(seed);
  std::vector<std::pair<int64_t, std::string>> lines;
  const char* keys = owner ? "adsads" : "465465";
  for (int64_t t = 0;;) {
    t += std::uniform_int_distribution<int64_t>(1, 700)(random);
    // Now and then a player looks away for longer than a countdown lasts.
    if (std::uniform_int_distribution<int>(0, 59)(random) == 0) t += 12000;
    if (t >= durationMs) break;
    lines.push_back({t, std::string("key ") + keys[std::uniform_int_distribution<int>(0, 5)(random)]});
  }
  if (owner) {
    for (int64_t t = 50; t < durationMs; t += std::uniform_int_distribution<int64_t>(15000, 40000)(random)) {
      lines.push_back({t, "stage " + std::to_string(std::uniform_int_distribution<int>(1, 14)(random))});
    }
  }
  for (int64_t t = 5000; t <= durationMs; t += 5000) lines.push_back({t, "print"});
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::string script = "dialogs " + std::to_string(owner ? 400 : 1500) + "\n";
  int64_t now = 0;
  for (const auto& [t, line] : lines) {
    if (t > now) script += "wait " + std::to_string(t - now) + "\n";
    now = t;
    script += line + "\n";
  }
  return script;
}

// The same keys at the same moments, with a print every second instead.
std::string everySecond(const std::string& script, int64_t durationMs) {
  std::string out;
  std::istringstream lines(script);
  std::string line;
  int64_t now = 0, nextPrint = 1000;
  while (std::getline(lines, line)) {
    if (line == "print") continue;
    if (line.rfind("wait ", 0) != 0) {
      out += line + "\n";
      continue;
    }
    const int64_t until = now + std::stoll(line.substr(5));
    for (; nextPrint <= until; nextPrint += 1000) {
      if (nextPrint > now) out += "wait " + std::to_string(nextPrint - now) + "\n";
      now = nextPrint;
      out += "print\n";
    }
    if (until > now) out += "wait " + std::to_string(until - now) + "\n";
    now = until;
  }
  for (; nextPrint <= durationMs; nextPrint += 1000) {
    out += "wait " + std::to_string(nextPrint - now) + "\nprint\n";
    now = nextPrint;
  }
  return out;
}

std::string opening(int port, const std::string& name) {
  return "wait 500\nmode versus\nserver 127.0.0.1:" + std::to_string(port) + "\nnet name " + name + "\nnet token " +
         name + "-token-0123456789\n";
}

// Starts the owner's script and reads the room's code from its first print.
std::string createRoom(const TempDir& dir, const std::string& who, const std::string& script,
                       std::unique_ptr<Process>& process) {
  std::ofstream(dir.file(who + ".txt")) << script;
  process = std::make_unique<Process>(std::vector<std::string>{kSim, dir.file(who + ".txt")}, dir.path.string(),
                                      dir.file(who + ".out"), dir.file(who + ".err"));
  for (int i = 0; i < 1000; ++i) {
    const std::string out = readFile(dir.file(who + ".out"));
    if (out.find('\n') != std::string::npos) {
      const json first = json::parse(out.substr(0, out.find('\n')));
      return first["net"]["room"].is_string() ? first["net"]["room"].get<std::string>() : "";
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return "";
}

int runSim(const TempDir& dir, const std::string& who, const std::string& script, int limitMs = 60000) {
  std::ofstream(dir.file(who + ".txt")) << script;
  Process p({kSim, dir.file(who + ".txt")}, dir.path.string(), dir.file(who + ".out"), dir.file(who + ".err"));
  return p.wait(limitMs);
}

std::vector<json> messagesOf(const std::vector<json>& prints) {
  std::vector<json> found;
  for (const json& p : prints) {
    for (const json& e : p["events"]) {
      if (e["event"] == "message") found.push_back(e);
    }
  }
  return found;
}

TEST(ServerPlay, ARoomFoundByItsCodePlaysRandomRoundsCheckedByTheServerWhichRecordsTheResult) {
  TempDir dir("server-play");
  const int port = testPort(1);
  Server server(dir, port, {"--packets-per-second", "1000000"});
  const int64_t duration = 120000;
  std::unique_ptr<Process> owner;
  const std::string code = createRoom(
      dir, "alice", opening(port, "alice") + "room create\nprint\n" + randomPlay(true, 3, duration) + "title\nwait 500\nprint\n",
      owner);
  ASSERT_EQ(code.size(), 6u) << readFile(dir.file("alice.err"));
  const int guestExit = runSim(dir, "bob", opening(port, "bob") + "room join " + code + "\n" +
                                               randomPlay(false, 4, duration) + "wait 2000\nprint\n", 120000);
  ASSERT_EQ(owner->wait(60000), 0) << readFile(dir.file("alice.err"));
  ASSERT_EQ(guestExit, 0) << readFile(dir.file("bob.err"));
  const std::vector<json> a = readPrints(dir.file("alice.out")), b = readPrints(dir.file("bob.out"));
  // The owner's first print shows the code before the guest came; then
  // both print the same game at the same moments.
  ASSERT_EQ(a.size(), 2u + duration / 5000);
  ASSERT_EQ(b.size(), 1u + duration / 5000);
  EXPECT_EQ(a[0]["net"]["state"], "connecting");
  for (size_t i = 0; i + 1 < b.size(); ++i) {
    ASSERT_EQ(a[i + 1]["t"], b[i]["t"]) << i;
    ASSERT_EQ(a[i + 1]["versus"], b[i]["versus"]) << "print " << i;
    EXPECT_EQ(a[i + 1]["net"]["room"], code);
    EXPECT_EQ(b[i]["net"]["room"], code);
  }
  const json& final = a[a.size() - 2]["versus"];
  const int winsA = final["A"]["winCount"], winsB = final["B"]["winCount"];
  EXPECT_GE(winsA + winsB, 1) << "a round ended";
  // Nothing was refused or found out of step; the guest was told the owner left.
  EXPECT_TRUE(messagesOf(a).empty()) << messagesOf(a).front().dump();
  EXPECT_EQ(b.back()["net"]["state"], "ended");
  const std::string log = server.waitFor("result:");
  const std::string result = "room " + code + " result: alice (A) " + std::to_string(winsA) + ", bob (B) " +
                             std::to_string(winsB);
  EXPECT_NE(log.find(result), std::string::npos) << log;
  EXPECT_NE(log.find("(left)"), std::string::npos) << log;
  EXPECT_EQ(log.find("void"), std::string::npos) << log;

  // The match is stored, rated, and plays again from the store at one
  // keyboard to the same result.
  EXPECT_NE(server.waitFor("stored match 1").find("room " + code + ": stored match 1, rated: "), std::string::npos) << log;
  Process fetch({kServer, "--db", dir.file("server.db"), "--match", "1"}, dir.path.string(), dir.file("replay.txt"),
                dir.file("fetch.err"));
  ASSERT_EQ(fetch.wait(10000), 0) << readFile(dir.file("fetch.err"));
  Process replay({kSim, dir.file("replay.txt")}, dir.path.string(), dir.file("replay.out"), dir.file("replay.err"));
  ASSERT_EQ(replay.wait(30000), 0) << readFile(dir.file("replay.err"));
  const std::vector<json> replayed = readPrints(dir.file("replay.out"));
  ASSERT_EQ(replayed.size(), 1u);
  EXPECT_EQ(replayed[0]["versus"]["A"]["winCount"], winsA);
  EXPECT_EQ(replayed[0]["versus"]["B"]["winCount"], winsB);
}

TEST(ServerPlay, AClientForgingItsHashIsNamedToBothAndTheMatchIsVoid) {
  TempDir dir("server-forged");
  const int port = testPort(2);
  Server server(dir, port, {"--packets-per-second", "1000000"});
  std::unique_ptr<Process> owner;
  const std::string code = createRoom(
      dir, "alice", opening(port, "alice") + "room create\nprint\nstage 1\nwait 1000\nkey s\nwait 20\nnet forgehash\nwait 15000\nprint\n",
      owner);
  ASSERT_EQ(code.size(), 6u) << readFile(dir.file("alice.err"));
  ASSERT_EQ(runSim(dir, "bob", opening(port, "bob") + "room join " + code + "\nwait 1000\nkey 5\nwait 15020\nprint\n"), 0)
      << readFile(dir.file("bob.err"));
  ASSERT_EQ(owner->wait(30000), 0) << readFile(dir.file("alice.err"));
  for (const char* who : {"alice", "bob"}) {
    SCOPED_TRACE(who);
    const std::vector<json> prints = readPrints(dir.file(std::string(who) + ".out"));
    const std::vector<json> told = messagesOf(prints);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0]["text"], "サーバーの対戦と状態が食い違ったため、この対戦は無効です。食い違った側: A (alice)");
    EXPECT_EQ(prints.back()["net"]["state"], "desync");
    EXPECT_EQ(prints.back()["front"], "title");
  }
  const std::string log = server.waitFor("void");
  EXPECT_NE(log.find("room " + code + " void: A (alice) parted from the server's game at tick 20"), std::string::npos)
      << log;
}

// Two players on the real clock; a spectator comes in the middle of the
// round, catches up on the inputs so far and prints the same boards at the
// same moments as the players, from the start.
TEST(ServerPlay, ASpectatorComingMidRoundShowsTheSameBoardsAsThePlayersAtTheSameTicks) {
  TempDir dir("server-watch");
  const int port = testPort(4);
  Server server(dir, port);
  const int64_t duration = 14000;
  std::unique_ptr<Process> owner;
  const std::string code =
      createRoom(dir, "alice", opening(port, "alice") + "net pace on\nroom create\nprint\n" + everySecond(randomPlay(true, 5, duration), duration), owner);
  ASSERT_EQ(code.size(), 6u) << readFile(dir.file("alice.err"));
  std::ofstream(dir.file("bob.txt")) << opening(port, "bob") + "net pace on\nroom join " + code + "\n" + everySecond(randomPlay(false, 6, duration), duration);
  Process bob({kSim, dir.file("bob.txt")}, dir.path.string(), dir.file("bob.out"), dir.file("bob.err"));
  server.waitFor("joined by bob");
  std::this_thread::sleep_for(std::chrono::milliseconds(6000));
  std::string watch = opening(port, "eve") + "room watch " + code + "\nkey a\nstage 3\n";
  for (int64_t t = 1000; t <= duration; t += 1000) watch += "wait 1000\nprint\n";
  ASSERT_EQ(runSim(dir, "eve", watch, 30000), 0) << readFile(dir.file("eve.err"));
  ASSERT_EQ(bob.wait(30000), 0) << readFile(dir.file("bob.err"));
  ASSERT_EQ(owner->wait(30000), 0) << readFile(dir.file("alice.err"));
  const std::vector<json> a = readPrints(dir.file("alice.out")), b = readPrints(dir.file("bob.out")),
                          e = readPrints(dir.file("eve.out"));
  ASSERT_EQ(e.size(), static_cast<size_t>(duration / 1000));
  ASSERT_EQ(a.size(), e.size() + 1);
  ASSERT_EQ(b.size(), e.size());
  for (size_t i = 0; i < e.size(); ++i) {
    ASSERT_EQ(e[i]["t"], b[i]["t"]) << i;
    ASSERT_EQ(e[i]["versus"], b[i]["versus"]) << "print " << i << " at " << e[i]["t"];
    ASSERT_EQ(e[i]["versus"], a[i + 1]["versus"]) << "print " << i;
    EXPECT_EQ(e[i]["net"]["role"], "watcher");
  }
  // The spectator's key and stage were refused; the players were told it watched.
  EXPECT_NE(readFile(dir.file("eve.out")).find("\"refused\""), std::string::npos);
  EXPECT_TRUE(std::any_of(a.begin(), a.end(), [](const json& p) { return p["net"]["spectators"] == 1; }));
  EXPECT_NE(server.waitFor("watched by eve").find("room " + code + " watched by eve"), std::string::npos);
}

// The guest's line to the server goes dead until the server has seen it
// go: with the seat kept 30 s it comes back by itself and the round goes on,
// both games the same; kept only 4 s, and the line given back only once the
// seat was given up, the round ends on both without a winner.
TEST(ServerPlay, APlayerWhoseLineIsCutComesBackOrTheRoundEndsWithoutAWinner) {
  struct Case {
    const char* what;
    std::vector<std::string> serverArgs;
    bool comesBack;
    // What the server's log says before the line comes back. (How soon the
    // server notices a dead line depends on how busy the machine is, so the
    // cut lasts until it did rather than for a guessed time.)
    const char* lineBackAfter;
  };
  const Case cases[] = {{"seat kept 30 s", {}, true, "B (bob) lost the line"},
                        {"seat kept 4 s", {"--reconnect-seconds", "4"}, false, "nobody came back within 4 s"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("server-cut");
    const int port = testPort(5), cutterPort = testPort(6);
    Server server(dir, port, c.serverArgs);
    Process cutter({kCutter, std::to_string(cutterPort), std::to_string(port), "3000", "80000", "90"}, dir.path.string(),
                   dir.file("cutter.out"), dir.file("cutter.err"));
    // Paced, a game waiting for the other's ticks stands still, so neither
    // script runs out while the line is down.
    const int64_t duration = 12000;
    std::unique_ptr<Process> owner;
    const std::string code = createRoom(
        dir, "alice",
        opening(port, "alice") + "net pace on\nroom create\nprint\nstage 1\n" +
            everySecond(randomPlay(true, 8, duration), duration) + "title\nwait 500\nprint\n",
        owner);
    ASSERT_EQ(code.size(), 6u) << readFile(dir.file("alice.err"));
    std::ofstream(dir.file("bob.txt")) << opening(cutterPort, "bob") + "net pace on\nroom join " + code + "\n" +
                                              everySecond(randomPlay(false, 9, duration), duration) + "wait 1000\nprint\n";
    Process bob({kSim, dir.file("bob.txt")}, dir.path.string(), dir.file("bob.out"), dir.file("bob.err"));
    const std::string seen = server.waitFor(c.lineBackAfter, 1, 60000);
    ASSERT_NE(seen.find(c.lineBackAfter), std::string::npos) << seen;
    cutter.signal(SIGUSR1);
    ASSERT_EQ(bob.wait(90000), 0) << readFile(dir.file("bob.err"));
    ASSERT_EQ(owner->wait(60000), 0) << readFile(dir.file("alice.err"));
    const std::vector<json> a = readPrints(dir.file("alice.out")), b = readPrints(dir.file("bob.out"));
    const std::string log = server.waitFor("result:");
    EXPECT_NE(log.find("B (bob) lost the line"), std::string::npos) << log;
    std::vector<std::string> shown;
    for (const json& p : b) {
      for (const json& e : p["events"]) {
        if (e["event"] == "reconnect") shown.push_back(e["state"]);
      }
    }
    if (c.comesBack) {
      ASSERT_EQ(a.size(), b.size() + 1);
      for (size_t i = 0; i + 1 < b.size(); ++i) {
        ASSERT_EQ(a[i + 1]["t"], b[i]["t"]) << i;
        ASSERT_EQ(a[i + 1]["versus"], b[i]["versus"]) << "print " << i;
      }
      EXPECT_EQ(shown, (std::vector<std::string>{"trying", "back"}));
      EXPECT_EQ(b[b.size() - 2]["net"]["reconnects"], 1);
      EXPECT_EQ(b.back()["net"]["state"], "ended");  // alice left at the end, as planned
      EXPECT_NE(log.find("B (bob) is back"), std::string::npos) << log;
      EXPECT_NE(log.find("(left)"), std::string::npos) << log;
    } else {
      for (const char* who : {"alice", "bob"}) {
        const std::vector<json>& prints = who[0] == 'a' ? a : b;
        // Which player, what it saw and said, and what the server saw.
        std::string story = std::string(who) + "'s events:\n";
        for (const json& p : prints) {
          for (const json& e : p["events"]) story += e.dump() + "\n";
        }
        story += who + std::string("'s stderr:\n") + readFile(dir.file(std::string(who) + ".err")) + "server log:\n" + log;
        SCOPED_TRACE(story);
        EXPECT_EQ(prints.back()["net"]["state"], "lost");
        EXPECT_EQ(prints.back()["front"], "title");
        const std::vector<json> told = messagesOf(prints);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0]["text"], "通信が切れました。この対戦は勝敗なしで終わります。");
      }
      EXPECT_EQ(shown.front(), "trying");
      EXPECT_NE(log.find("nobody came back within 4 s"), std::string::npos) << log;
      EXPECT_NE(log.find("(lost)"), std::string::npos) << log;
    }
  }
}

// Nobody presses a key: side A's first countdown runs out, B wins the
// round, and A leaves. Returns the room's code.
std::string quietMatch(const TempDir& dir, int port, const std::string& tag, bool paced = false,
                       std::unique_ptr<Process>* keepOwner = nullptr, std::unique_ptr<Process>* keepGuest = nullptr,
                       int guestPort = 0) {
  std::unique_ptr<Process> owner;
  const std::string pace = paced ? "net pace on\n" : "";
  const std::string code = createRoom(dir, "alice" + tag,
                                      opening(port, "alice") + pace + "room create\nprint\nstage 1\nwait 100\nprint\nwait 15900\ntitle\nwait 500\n", owner);
  std::ofstream(dir.file("bob" + tag + ".txt")) << opening(guestPort != 0 ? guestPort : port, "bob") + pace + "room join " +
                                                     code + "\nwait 17000\n";
  auto guest = std::make_unique<Process>(std::vector<std::string>{kSim, dir.file("bob" + tag + ".txt")}, dir.path.string(),
                                         dir.file("bob" + tag + ".out"), dir.file("bob" + tag + ".err"));
  if (keepOwner != nullptr) {
    *keepOwner = std::move(owner);
    *keepGuest = std::move(guest);
    return code;
  }
  EXPECT_EQ(guest->wait(30000), 0) << readFile(dir.file("bob" + tag + ".err"));
  EXPECT_EQ(owner->wait(30000), 0) << readFile(dir.file("alice" + tag + ".err"));
  return code;
}

// The server killed at once right after a match was stored, and again in
// the middle of one: the store opens, holds every finished match with its
// rating change, nothing half written; the ladder answers from it.
TEST(ServerStore, KilledAtAnyMomentTheStoreKeepsEveryFinishedMatchWhole) {
  TempDir dir("server-kill");
  const int port = testPort(7);
  const std::vector<std::string> fast{"--packets-per-second", "1000000"};
  {
    Server first(dir, port, fast);
    quietMatch(dir, port, "1");
    first.waitFor("stored match 1");
    first.process->signal(SIGKILL);
    first.process->wait(5000);
  }
  {
    Server second(dir, port, fast);
    quietMatch(dir, port, "2");
    second.waitFor("stored match 2");
    std::unique_ptr<Process> owner, guest;
    quietMatch(dir, port, "3", true, &owner, &guest);
    second.waitFor("joined by bob", 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    second.process->signal(SIGKILL);
    second.process->wait(5000);
  }
  {
    std::string error;
    auto store = server::openSqliteStore(dir.file("server.db"), error);
    ASSERT_NE(store, nullptr) << error;
    EXPECT_EQ(store->matchCount(), 2);
    for (int64_t id : {1, 2}) {
      const auto m = store->match(id);
      ASSERT_TRUE(m.has_value()) << id;
      EXPECT_TRUE(m->rated);
      EXPECT_EQ(m->record.wins, (std::array<int, 2>{0, 1}));
      EXPECT_LT(m->change[0], 0);
      EXPECT_GT(m->change[1], 0);
    }
    EXPECT_EQ(store->placeOf("alice")->rated, 2);
    EXPECT_EQ(store->placeOf("bob")->rated, 2);
  }
  // A third match places both; the ladder shows them, bob first.
  Server third(dir, port, fast);
  quietMatch(dir, port, "4");
  third.waitFor("stored match 3");
  ASSERT_EQ(runSim(dir, "ask", opening(port, "alice") + "ladder\nprint\n"), 0) << readFile(dir.file("ask.err"));
  const json asked = readPrints(dir.file("ask.out")).at(0);
  json ladder;
  for (const json& e : asked["events"]) {
    if (e["event"] == "ladder") ladder = e;
  }
  ASSERT_EQ(ladder["top"].size(), 2u) << asked.dump();
  EXPECT_EQ(ladder["top"][0]["name"], "bob");
  EXPECT_EQ(ladder["top"][0]["rated"], 3);
  EXPECT_GT(ladder["top"][0]["rating"].get<int>(), 1500);
  EXPECT_EQ(ladder["own"]["name"], "alice");
  EXPECT_EQ(ladder["own"]["place"], 2);
  EXPECT_LT(ladder["own"]["rating"].get<int>(), 1500);
  // Placed now: the next match shows each player its rating.
  quietMatch(dir, port, "5");
  const json during = readPrints(dir.file("alice5.out")).at(1)["net"];
  EXPECT_EQ(during["rating"], ladder["own"]["rating"]) << during.dump();
  const json before = readPrints(dir.file("alice1.out")).at(1)["net"];
  EXPECT_FALSE(before.contains("rating")) << before.dump();  // not before placement
}

// A throwaway PostgreSQL cluster from Debian's package, in a folder of the
// test's own, on a port of its own on 127.0.0.1, run as `nobody` when the
// test runs as root (PostgreSQL refuses root).
struct Postgres {
  std::string bin, data, socketDir, runAs;
  int port = 0;
  bool up = false;

  bool start(const TempDir& dir, int atPort, std::string& why) {
    std::error_code ec;
    for (const auto& version : std::filesystem::directory_iterator("/usr/lib/postgresql", ec)) {
      if (std::filesystem::exists(version.path() / "bin" / "initdb")) bin = (version.path() / "bin").string();
    }
    if (bin.empty()) {
      why = "no PostgreSQL server installed (/usr/lib/postgresql/*/bin/initdb)";
      return false;
    }
    port = atPort;
    socketDir = dir.file("pg");
    data = socketDir + "/data";
    std::filesystem::create_directories(socketDir);
    if (getuid() == 0) {
      runAs = "runuser -u nobody -- ";
      if (std::system(("chown nobody " + socketDir).c_str()) != 0) {
        why = "cannot hand the cluster's folder to nobody";
        return false;
      }
    }
    if (std::system((runAs + bin + "/initdb -D " + data + " -A trust -U rindel --no-sync -E UTF8 >" + socketDir +
                     "/initdb.log 2>&1").c_str()) != 0) {
      why = "initdb failed: " + readFile(socketDir + "/initdb.log");
      return false;
    }
    const std::string options = "-p " + std::to_string(port) + " -k " + socketDir +
                                " -c listen_addresses=127.0.0.1 -c fsync=off";
    if (std::system((runAs + bin + "/pg_ctl -D " + data + " -o '" + options + "' -l " + socketDir + "/server.log -w start >/dev/null 2>&1").c_str()) != 0) {
      why = "the cluster did not start: " + readFile(socketDir + "/server.log");
      return false;
    }
    up = true;
    return true;
  }
  std::string conninfo() const { return "postgresql://rindel@127.0.0.1:" + std::to_string(port) + "/postgres"; }
  ~Postgres() {
    if (up) std::system((runAs + bin + "/pg_ctl -D " + data + " -m fast -w stop >/dev/null 2>&1").c_str());
  }
};

// Two server processes share one PostgreSQL: a room created on one is
// joined by its code through the other, which sends the guest on; both
// write one ladder.
TEST(ServerShared, TwoServersShareRoomsByCodeAndOneLadder) {
  TempDir dir("server-shared");
  Postgres pg;
  std::string why;
  if (!pg.start(dir, testPort(8) + 1, why)) GTEST_SKIP() << why;
  const int portA = testPort(8), portC = testPort(9);
  auto args = [&](char node, int port) {
    return std::vector<std::string>{"--db", pg.conninfo(), "--node", std::string(1, node), "--public",
                                    "127.0.0.1:" + std::to_string(port), "--packets-per-second", "1000000"};
  };
  TempDir dirA("server-shared-a"), dirC("server-shared-c");
  Server first(dirA, portA, args('A', portA));
  Server second(dirC, portC, args('C', portC));
  ASSERT_NE(readFile(first.log).find("node A"), std::string::npos) << readFile(first.log) << readFile(dirA.file("server.err"));

  std::unique_ptr<Process> owner, guest;
  const std::string code = quietMatch(dir, portA, "1", false, &owner, &guest, portC);
  ASSERT_EQ(code.front(), 'A') << code;
  EXPECT_EQ(guest->wait(30000), 0) << readFile(dir.file("bob1.err"));
  EXPECT_EQ(owner->wait(30000), 0) << readFile(dir.file("alice1.err"));
  EXPECT_NE(second.waitFor("sent 127.0.0.1 on to 127.0.0.1:" + std::to_string(portA) + " for the room " + code)
                .find("for the room " + code),
            std::string::npos);
  EXPECT_NE(first.waitFor("stored match").find("room " + code + ": stored match 1, rated"), std::string::npos)
      << readFile(first.log);

  // The next match on the other server goes to the same ladder.
  const std::string next = quietMatch(dir, portC, "2");
  EXPECT_EQ(next.front(), 'C') << next;
  EXPECT_NE(second.waitFor("stored match").find("stored match 2, rated"), std::string::npos) << readFile(second.log);
  ASSERT_EQ(runSim(dir, "ask", opening(portA, "alice") + "ladder\nprint\n"), 0) << readFile(dir.file("ask.err"));
  const json asked = readPrints(dir.file("ask.out")).at(0);
  bool found = false;
  for (const json& e : asked["events"]) {
    if (e["event"] != "ladder") continue;
    found = true;
    EXPECT_EQ(e["own"]["name"], "alice");
    EXPECT_EQ(e["own"]["rated"], 2);
  }
  EXPECT_TRUE(found) << asked.dump();
}

// A raw ENet client: connects, sends one request, reports the first answer.
struct RawClient {
  RawClient() {
    enet_initialize();
    host = enet_host_create(nullptr, 16, 1, 0, 0);
    host->checksum = enet_crc32;  // as the game's own
  }
  ~RawClient() {
    enet_host_destroy(host);
    enet_deinitialize();
  }
  ENetHost* host;
};

TEST(ServerPlay, WrongCodeStaleVersionAFloodAndAFullRoomAreRefusedWhileTheRoomPlaysOn) {
  TempDir dir("server-refusals");
  const int port = testPort(3);
  Server server(dir, port, {"--max-per-address", "6"});
  std::unique_ptr<Process> owner;
  const std::string code =
      createRoom(dir, "alice", opening(port, "alice") + "net pace on\nroom create\nprint\nstage 1\nwait 3000\nprint\nwait 3000\n", owner);
  ASSERT_EQ(code.size(), 6u) << readFile(dir.file("alice.err"));

  struct Case {
    const char* who;
    std::string script;
    std::string says;
  };
  std::string otherCode = code == "WXY479" ? "WXY473" : "WXY479";
  const Case refused[] = {
      {"wrongcode", opening(port, "carol") + "room join " + otherCode + "\n", "no room with the code"},
      {"stale", "wait 500\nmode versus\nnet version 0.9\nserver 127.0.0.1:" + std::to_string(port) + "\nroom join " + code + "\n",
       "update: the server runs " + kVersion + ", this game 0.9"},
      {"badname", "wait 500\nmode versus\nserver 127.0.0.1:" + std::to_string(port) + "\nnet name \x01x\nroom create\n",
       "a name of 1 to 24"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.who);
    EXPECT_EQ(runSim(dir, c.who, c.script, 20000), 3);
    const std::string said = readFile(dir.file(std::string(c.who) + ".err"));
    EXPECT_NE(said.find("net: the server refused: " + c.says), std::string::npos) << said;
  }

  // A flood of connections from one address: beyond the cap, each is told so.
  {
    RawClient raw;
    ENetAddress address{};
    enet_address_set_host_ip(&address, "127.0.0.1");
    address.port = static_cast<enet_uint16>(port);
    std::vector<ENetPeer*> peers;
    for (int i = 0; i < 12; ++i) peers.push_back(enet_host_connect(raw.host, &address, 1, 0));
    int refusals = 0, connects = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    ENetEvent ev;
    while (std::chrono::steady_clock::now() < until && refusals < 7) {
      if (enet_host_service(raw.host, &ev, 20) <= 0) continue;
      if (ev.type == ENET_EVENT_TYPE_CONNECT) ++connects;
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) {
        const std::string text(reinterpret_cast<char*>(ev.packet->data), ev.packet->dataLength);
        if (text.find("too many connections from your address") != std::string::npos) ++refusals;
        enet_packet_destroy(ev.packet);
      }
    }
    EXPECT_EQ(connects, 12);
    // The owner's line counts too: five more fit, seven are refused.
    EXPECT_EQ(refusals, 7);
    for (ENetPeer* p : peers) enet_peer_disconnect_now(p, 0);
    enet_host_flush(raw.host);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));

  // The room is still there for its guest, and full once it came.
  std::ofstream(dir.file("bob.txt")) << opening(port, "bob") + "net pace on\nroom join " + code + "\nwait 3000\nprint\n";
  Process bob({kSim, dir.file("bob.txt")}, dir.path.string(), dir.file("bob.out"), dir.file("bob.err"));
  server.waitFor("joined by bob");
  EXPECT_EQ(runSim(dir, "dave", opening(port, "dave") + "room join " + code + "\n", 20000), 3);
  EXPECT_NE(readFile(dir.file("dave.err")).find("the server refused: the room " + code + " is full"), std::string::npos)
      << readFile(dir.file("dave.err"));
  ASSERT_EQ(bob.wait(30000), 0) << readFile(dir.file("bob.err"));
  EXPECT_EQ(readPrints(dir.file("bob.out")).at(0)["versus"]["stageNumber"], 1);
  ASSERT_EQ(owner->wait(30000), 0) << readFile(dir.file("alice.err"));
  const std::string log = server.waitFor("result:");
  EXPECT_NE(log.find("refused 127.0.0.1: too many connections from your address"), std::string::npos) << log;
  EXPECT_NE(log.find("room " + code + " result:"), std::string::npos) << log;

  // SIGTERM stops the server cleanly.
  server.process->signal(SIGTERM);
  EXPECT_EQ(server.process->wait(5000), 0);
  EXPECT_NE(readFile(server.log).find("stopping: 0 rooms open"), std::string::npos) << readFile(server.log);
}

}  // namespace
}  // namespace rindel::testing
