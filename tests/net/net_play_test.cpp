// Two rindel-sim processes play each other on 127.0.0.1, each pressing its
// own random keys at its own random moments: both must see the same game at
// the same virtual times, directly and through a relay that slows or cuts
// the line.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "tests/net/net_process.h"

namespace rindel::testing {
namespace {

using nlohmann::json;

// Writes a timed command script for a host and a guest, runs each in a simulator process of its
// own, and compares the JSON states and events the two printed. scriptFor turns a Player's seed
// and timings into text; play and runPair start the processes and gather what they left in an
// Outcome, while Pair and waitAll do so for several games at once. The tests then check the two
// sides against each other and against fixed expectations. Output is read after the waiting is
// over, and the temporary directory has to outlive the processes that write into it.
const std::string kSim = RINDEL_SIM_PATH;
const std::string kRelay = RINDEL_RELAY_PATH;
const std::string kHostile = RINDEL_HOSTILE_PATH;

// The plan for one side of a random game. The times are virtual milliseconds counted from the
// moment the script hosts or joins, so two plans with equal durationMs and printEveryMs print at
// the same virtual times.
struct Player {
  bool host = true;
  uint32_t seed = 1;
  int64_t durationMs = 60000;
  int keyGapMs = 400;      // keys come on average this often
  int okAfterMs = 500;     // when this player presses a result dialog's OK
  int printEveryMs = 5000;
  bool paced = false;
};

// The last two parameters stand in the opposite order to the fields: paced comes before
// printEveryMs. A bool and an int convert into each other silently, so a swapped pair would
// compile.
Player player(bool host, uint32_t seed, int64_t durationMs, int keyGapMs, int okAfterMs, bool paced = false,
              int printEveryMs = 5000) {
  Player p;
  p.host = host;
  p.seed = seed;
  p.durationMs = durationMs;
  p.keyGapMs = keyGapMs;
  p.okAfterMs = okAfterMs;
  p.paced = paced;
  p.printEveryMs = printEveryMs;
  return p;
}

// Builds the script in two passes: it collects commands with absolute times, then sorts them and
// writes the gaps as waits. Everything random comes from the one generator seeded by p.seed, so a
// failing game can be run again with the same keys at the same times.
std::string scriptFor(const Player& p, int port) {
  std::mt19937 random(p.seed);
  std::vector<std::pair<int64_t, std::string>> lines;
  const char* keys = "adsADS465x";
  for (int64_t t = 0;;) {
    // Uniform from 1 to twice the gap, so the mean is about the gap itself: keyGapMs 300 draws 1
    // to 600, on average 300.5. The lower bound of 1 makes t grow on each pass, which is what ends
    // the loop.
    t += std::uniform_int_distribution<int64_t>(1, 2 * p.keyGapMs)(random);
    // Now and then a player looks away for longer than a countdown lasts.
    if (std::uniform_int_distribution<int>(0, 99)(random) == 0) t += 12000;
    if (t >= p.durationMs) break;
    // The indexes 0 to 9 cover the ten characters of keys exactly; a change to that string needs a
    // change to this range.
    lines.push_back({t, std::string("key ") + keys[std::uniform_int_distribution<int>(0, 9)(random)]});
  }
  if (p.host) {
    // The host picks a stage now and then: a new round after a result, or
    // one started afresh.
    for (int64_t t = 50; t < p.durationMs; t += std::uniform_int_distribution<int64_t>(8000, 40000)(random)) {
      // The first stage falls at 50 ms, so a round starts almost at once. These draws follow the
      // key draws on the same generator: changing how many keys are drawn also changes the host's
      // stages.
      lines.push_back({t, "stage " + std::to_string(std::uniform_int_distribution<int>(1, 14)(random))});
    }
  }
  // The end itself is included, so the last print shows the state at durationMs. With 15000 ms and
  // a print each 1000 ms this adds 15 prints.
  for (int64_t t = p.printEveryMs; t <= p.durationMs; t += p.printEveryMs) lines.push_back({t, "print"});
  // Stable, so commands with equal times keep the order they were added in: key, stage, print. A
  // print thus comes after the input given at its own moment.
  std::stable_sort(lines.begin(), lines.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

  std::string script = "wait 500\nmode versus\n";
  if (p.host) {
    script += "net host " + std::to_string(port) + "\n";
  } else {
    script += "net join 127.0.0.1:" + std::to_string(port) + "\n";
  }
  script += "dialogs " + std::to_string(p.okAfterMs) + "\n";
  if (p.paced) script += "net pace on\n";
  // This print at time 0 comes on top of the periodic ones, hence the "1 +" wherever a test counts
  // prints.
  script += "print\n";
  int64_t now = 0;
  for (const auto& [t, line] : lines) {
    // Waits are relative to the command before. Commands at 50, 350 and 350 become "wait 50",
    // "wait 300" and no third wait.
    if (t > now) script += "wait " + std::to_string(t - now) + "\n";
    now = t;
    script += line + "\n";
  }
  return script;
}

// What both processes left behind: exit statuses, one JSON value for each printed line, the error
// texts for failure messages, and the real time taken. From runPair, an exit of -1 means that the
// process was killed at its time limit.
struct Outcome {
  int hostExit = 0, guestExit = 0;
  std::vector<json> host, guest;
  std::string hostErrors, guestErrors;
  double seconds = 0;
};

// Runs the host's and the guest's script in `dir` (the guest after the relay
// when `relayArgs` names one) and waits for both, at most `limitMs` of real
// time.
Outcome runPair(const TempDir& dir, const std::string& hostScript, const std::string& guestScript, int limitMs,
                const std::vector<std::string>& relayArgs = {}) {
  std::ofstream(dir.file("host.txt")) << hostScript;
  std::ofstream(dir.file("guest.txt")) << guestScript;
  const auto started = std::chrono::steady_clock::now();
  // Host, relay and guest start one after another with no pause, so the guest's join must cope
  // with a host that is not listening yet.
  Process host({kSim, dir.file("host.txt")}, dir.path, dir.file("host.out"), dir.file("host.err"));
  std::unique_ptr<Process> relayProcess;
  if (!relayArgs.empty()) {
    relayProcess = std::make_unique<Process>(relayArgs, dir.path, dir.file("relay.out"), dir.file("relay.err"));
  }
  Process guest({kSim, dir.file("guest.txt")}, dir.path, dir.file("guest.out"), dir.file("guest.err"));
  Outcome o;
  // A process that hangs is killed here and reports -1, which the tests' check for exit 0 then
  // catches.
  o.guestExit = guest.wait(limitMs);
  o.hostExit = host.wait(limitMs);
  o.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  // Read only after both waits, when neither player can still be writing.
  o.host = readPrints(dir.file("host.out"));
  o.guest = readPrints(dir.file("guest.out"));
  o.hostErrors = readFile(dir.file("host.err"));
  o.guestErrors = readFile(dir.file("guest.err"));
  return o;
}

// The two players of a random game (the guest through a relay when `relay`
// gives its arguments).
Outcome play(const std::string& name, const Player& hostPlan, const Player& guestPlan, int limitMs,
             const std::vector<std::string>& relay = {}) {
  TempDir dir(name);
  const int port = testPort(5);
  // With a relay the guest gets a port of its own to join, and the relay stands between that port
  // and the host's. Without one both scripts name the same port.
  const int guestPort = relay.empty() ? port : testPort(6);
  std::vector<std::string> relayArgs;
  if (!relay.empty()) {
    relayArgs = {kRelay, std::to_string(guestPort), std::to_string(port)};
    relayArgs.insert(relayArgs.end(), relay.begin(), relay.end());
  }
  return runPair(dir, scriptFor(hostPlan, port), scriptFor(guestPlan, guestPort), limitMs, relayArgs);
}

// Picks the events of the given kinds out of one print, in the order they were printed. The print
// is const, so operator[] cannot add a missing key: it must have an "events" list, and each event
// an "event" name.
std::vector<json> eventsOf(const json& print, const std::vector<std::string>& kinds) {
  std::vector<json> found;
  for (const json& e : print["events"]) {
    if (std::find(kinds.begin(), kinds.end(), e["event"]) != kinds.end()) found.push_back(e);
  }
  return found;
}

// Both players printed the same versus game at the same moments.
void expectSameGame(const Outcome& o) {
  // The sizes must agree before the loop, which indexes both lists by the same i. A failed ASSERT
  // leaves only this function; the calling test runs on.
  ASSERT_EQ(o.host.size(), o.guest.size()) << o.hostErrors << o.guestErrors;
  for (size_t i = 0; i < o.host.size(); ++i) {
    const json& h = o.host[i];
    const json& g = o.guest[i];
    ASSERT_EQ(h["t"], g["t"]) << "print " << i;
    // The whole versus object is compared, not chosen fields. The loop stops at the first print
    // that differs, since later ones would mostly repeat the same divergence.
    ASSERT_EQ(h["versus"], g["versus"]) << "print " << i << " at " << h["t"] << "\nhost:  " << h["versus"].dump()
                                        << "\nguest: " << g["versus"].dump();
    EXPECT_EQ(h["net"]["tick"], g["net"]["tick"]) << "print " << i;
    // Only these kinds have to match. Others, such as "waiting" and "refused", are left out and
    // may differ between the two computers.
    EXPECT_EQ(eventsOf(h, {"dialog", "closed", "sound", "message"}),
              eventsOf(g, {"dialog", "closed", "sound", "message"}))
        << "print " << i;
  }
}

// Each side's own keys moved it at some time (a cursor left the middle).
void expectBothSidesPlayed(const std::vector<json>& prints) {
  // One print with either cursor off 3 is enough for a side. The tests pass only the host's
  // prints, because expectSameGame has compared the guest's with them before.
  for (const char* side : {"A", "B"}) {
    const bool moved = std::any_of(prints.begin(), prints.end(), [&](const json& p) {
      const json& s = p["versus"][side];
      return s["slotCursor"] != 3 || s["columnCursor"] != 3;
    });
    EXPECT_TRUE(moved) << "side " << side << " never moved";
  }
}

TEST(NetPlay, TwoSimulatorsSeeTheSameTenMinutesOfRandomPlay) {
  const Player host = player(true, 11, 600000, 350, 300);
  const Player guest = player(false, 29, 600000, 450, 1800);
  // Not paced: 600 virtual seconds have to fit into a limit of 180 real ones, so the simulators
  // must run well over three times faster than the clock.
  const Outcome o = play("ten-minutes", host, guest, 180000);
  ASSERT_EQ(o.hostExit, 0) << o.hostErrors;
  ASSERT_EQ(o.guestExit, 0) << o.guestErrors;
  // 600000 / 5000 gives 120 periodic prints, and the one at time 0 makes 121.
  ASSERT_EQ(o.host.size(), 1u + 600000 / 5000);
  expectSameGame(o);
  expectBothSidesPlayed(o.host);
  const json& last = o.host.back()["versus"];
  EXPECT_GE(last["A"]["winCount"].get<int>() + last["B"]["winCount"].get<int>(), 3) << "several rounds";
  EXPECT_EQ(o.host.back()["net"]["state"], "connected");
  EXPECT_EQ(o.guest.back()["net"]["role"], "guest");
  // 6000 ticks in 600000 ms make one tick 100 ms long.
  EXPECT_EQ(o.host.back()["net"]["tick"], 6000);
  std::cout << "ten virtual minutes took " << o.seconds << " s\n";
}

TEST(NetPlay, ADelayOf80msIsHiddenByTheInputDelay) {
  const Player host = player(true, 5, 15000, 300, 300, true, 1000);
  const Player guest = player(false, 6, 15000, 300, 300, true, 1000);
  const Outcome o = play("relay80", host, guest, 60000, {"80"});
  ASSERT_EQ(o.hostExit, 0) << o.hostErrors;
  ASSERT_EQ(o.guestExit, 0) << o.guestErrors;
  expectSameGame(o);
  expectBothSidesPlayed(o.host);
  for (const auto* prints : {&o.host, &o.guest}) {
    const json& net = prints->back()["net"];
    // No stall at all is allowed here, on either side, and no print may hold a "waiting" event:
    // the delay has to stay unnoticed by the players.
    EXPECT_EQ(net["stalls"], 0) << net.dump();
    EXPECT_LT(net["longestStallMs"].get<int>(), 400) << net.dump();
    for (const json& p : *prints) EXPECT_TRUE(eventsOf(p, {"waiting"}).empty());
    std::cout << "80 ms relay: " << net.dump() << "\n";
  }
  // The script is 15 s of paced play; the other 10 s leave room for starting the processes and
  // connecting.
  EXPECT_LT(o.seconds, 25.0);  // it kept pace with the real clock
}

TEST(NetPlay, ADelayOf400msStallsVisiblyButBothGamesStillAgree) {
  const Player host = player(true, 7, 6000, 300, 300, true, 1000);
  const Player guest = player(false, 8, 6000, 300, 300, true, 1000);
  const Outcome o = play("relay400", host, guest, 90000, {"400"});
  ASSERT_EQ(o.hostExit, 0) << o.hostErrors;
  ASSERT_EQ(o.guestExit, 0) << o.guestErrors;
  // Stalls cost real time only. The prints are compared by virtual time, so they must match
  // however long either side had to wait.
  expectSameGame(o);
  for (const auto* prints : {&o.host, &o.guest}) {
    const json& net = prints->back()["net"];
    EXPECT_GT(net["stalls"].get<int>(), 0) << net.dump();
    std::vector<json> waiting;
    for (const json& p : *prints) {
      for (const json& e : eventsOf(p, {"waiting"})) waiting.push_back(e);
    }
    ASSERT_FALSE(waiting.empty());
    // The first event must be the notice appearing (shown is 1), not one that goes away. The list
    // is checked for being empty before, since front() needs an element.
    EXPECT_EQ(waiting.front()["shown"], 1);
    EXPECT_EQ(waiting.front()["text"], "通信待ち");
    std::cout << "400 ms relay: " << net.dump() << ", " << o.seconds << " s for 6 virtual s\n";
  }
}

// The line goes dead in the middle of a round: both players are told once,
// the round ends without a winner, both are back at the title, nobody hangs.
TEST(NetPlay, ACutLineEndsTheRoundOnBothWithoutAWinner) {
  const Player host = player(true, 3, 20000, 300, 300, true, 1000);
  const Player guest = player(false, 4, 20000, 300, 300, true, 1000);
  // The scripts plan 20 s of play, so the cut at 4000 ms falls well inside it. The prints of the
  // two sides are not compared with each other here, only each side's last state and its messages.
  const Outcome o = play("cut", host, guest, 60000, {"0", "4000"});
  ASSERT_EQ(o.hostExit, 0) << o.hostErrors;
  ASSERT_EQ(o.guestExit, 0) << o.guestErrors;
  EXPECT_LT(o.seconds, 35.0);
  for (const auto* prints : {&o.host, &o.guest}) {
    const json& last = prints->back();
    EXPECT_EQ(last["net"]["state"], "lost");
    EXPECT_EQ(last["front"], "title");
    EXPECT_EQ(last["versus"]["roundActive"], 0);
    int messages = 0;
    for (const json& p : *prints) {
      for (const json& e : eventsOf(p, {"message"})) {
        ++messages;
        EXPECT_EQ(e["text"], "通信が切れました。この対戦は勝敗なしで終わります。");
      }
    }
    // Counted over all prints of one side, so a notice repeated in a later print would fail as
    // well.
    EXPECT_EQ(messages, 1);
  }
}

TEST(NetPlay, AForgedStateHashStopsTheRoundOnBothAndKeepsTheEvidence) {
  TempDir dir("forged");
  const std::string port = std::to_string(testPort(7));
  // Both scripts print at the same virtual time: the host after 1000 + 20 + 3000 = 4020 ms, the
  // guest after 1000 + 3020 = 4020 ms. A change to one sum needs the same change to the other.
  const std::string hostScript =
      "wait 500\nmode versus\nnet host " + port + "\nstage 1\nwait 1000\nkey s\nwait 20\nnet forgehash\nwait 3000\nprint\n";
  const std::string guestScript = "wait 500\nmode versus\nnet join 127.0.0.1:" + port + "\nwait 1000\nkey 5\nwait 3020\nprint\n";
  const Outcome o = runPair(dir, hostScript, guestScript, 30000);
  ASSERT_EQ(o.guestExit, 0) << o.guestErrors;
  ASSERT_EQ(o.hostExit, 0) << o.hostErrors;
  for (const char* role : {"host", "guest"}) {
    SCOPED_TRACE(role);
    const std::vector<json>& prints = std::string(role) == "host" ? o.host : o.guest;
    ASSERT_EQ(prints.size(), 1u);
    EXPECT_EQ(prints[0]["net"]["state"], "desync");
    EXPECT_EQ(prints[0]["versus"]["roundActive"], 0);
    const std::vector<json> messages = eventsOf(prints[0], {"message"});
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0]["text"], "二台の対戦の状態が食い違いました。この対戦を中止します。");
    // Both processes run with dir as their working directory, where their evidence files are
    // looked for; the role in the name keeps the two apart. At 100 ms a tick, tick 20 lies at 2000
    // ms, after the forging at 1020 ms and before the print.
    const std::string saved = readFile(dir.file(std::string("rindel-desync-") + role + ".txt"));
    EXPECT_NE(saved.find("# tick 20"), std::string::npos) << saved;
    EXPECT_NE(saved.find("host stage 1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("guest key 5"), std::string::npos) << saved;
    // The evidence is itself a script: on its own it plays this computer's
    // game again, to the boards and scores it had when the games parted.
    std::ofstream(dir.file(std::string(role) + ".replay.txt")) << saved;
    // The replay runs alone, with neither a relay nor the other player. Its files carry ".replay"
    // in their names, so they do not overwrite the output of the live game.
    Process replay({kSim, dir.file(std::string(role) + ".replay.txt")}, dir.path,
                   dir.file(std::string(role) + ".replay.out"), dir.file(std::string(role) + ".replay.err"));
    ASSERT_EQ(replay.wait(30000), 0) << readFile(dir.file(std::string(role) + ".replay.err"));
    const std::vector<json> replayed = readPrints(dir.file(std::string(role) + ".replay.out"));
    ASSERT_EQ(replayed.size(), 1u);
    for (const char* side : {"A", "B"}) {
      for (const char* field : {"board", "score", "landingRow", "slotCount"}) {
        // The live print was taken after the round had been stopped, so this also relies on
        // stopping a round leaving its boards and scores as they were.
        EXPECT_EQ(replayed[0]["versus"][side][field], prints[0]["versus"][side][field]) << side << " " << field;
      }
    }
    EXPECT_EQ(replayed[0]["versus"]["stageNumber"], 1);
  }
}

TEST(NetPlay, LeavingTheScreenTakesBothToTheTitleAndOnlyTheHostChoosesStages) {
  TempDir dir("leave");
  const std::string port = std::to_string(testPort(8));
  // Counted from the connection, the host prints at 500, 1000 and 1500 ms and gives "title" at
  // 1000; the guest prints at 500 and 1500 ms. So h[2] and g[1] show the same moment, after the
  // leaving took effect.
  const std::string hostScript =
      "wait 500\nmode versus\nnet host " + port + "\nstage 2\nwait 500\nprint\nwait 500\ntitle\nprint\nwait 500\nprint\n";
  const std::string guestScript =
      "wait 500\nmode versus\nnet join 127.0.0.1:" + port + "\nstage 4\nwait 500\nprint\nwait 1000\nprint\n";
  const Outcome o = runPair(dir, hostScript, guestScript, 30000);
  ASSERT_EQ(o.guestExit, 0) << o.guestErrors;
  ASSERT_EQ(o.hostExit, 0) << o.hostErrors;
  const std::vector<json>& h = o.host;
  const std::vector<json>& g = o.guest;
  ASSERT_EQ(h.size(), 3u);
  ASSERT_EQ(g.size(), 2u);
  // The guest's "stage 4" must be refused, and the stage shown must be the host's 2. at(0) throws
  // when there is no such event, which fails the test instead of reading past the end.
  EXPECT_EQ(eventsOf(g[0], {"refused"}).at(0)["command"], "stage 4");
  EXPECT_EQ(g[0]["versus"]["stageNumber"], 2);
  EXPECT_EQ(g[0]["versus"]["roundActive"], 1);
  EXPECT_EQ(h[1]["front"], "versus");  // leaving is an input too: it waits for its tick
  for (const json& last : {h[2], g[1]}) {
    EXPECT_EQ(last["front"], "title");
    EXPECT_EQ(last["net"]["state"], "ended");
    EXPECT_EQ(last["versus"]["roundActive"], 0);
  }
  const std::vector<json> told = eventsOf(g[1], {"message"});
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0]["text"], "相手が対戦をやめました。");
  // The side that left is not told about its own leaving.
  EXPECT_TRUE(eventsOf(h[2], {"message"}).empty());
}

// Nobody presses a key: side A loses when its first countdown runs out. The
// result dialog closes on both at the same tick, once both players pressed
// OK (plus the input delay), or after 10 s when one of them never does.
TEST(NetPlay, AResultDialogClosesOnBothWhenBothPressedOkOrAfterTenSeconds) {
  struct Case {
    int hostOkMs, guestOkMs;
    int64_t openFor;
  };
  // The dialog stays open until the later OK plus 200 ms, which is two ticks: 1800 + 200 = 2000
  // and 2500 + 200 = 2700. In the third case the guest's OK would come after 60 s, so the limit of
  // 10000 applies.
  const Case cases[] = {{300, 1800, 2000}, {2500, 100, 2700}, {300, 60000, 10000}};
  for (const Case& c : cases) {
    SCOPED_TRACE("host OK after " + std::to_string(c.hostOkMs) + " ms, guest after " + std::to_string(c.guestOkMs));
    TempDir dir("dialog");
    const std::string port = std::to_string(testPort(8));
    // The 25 s have to cover side A's first countdown and then up to 10 s of open dialog, because
    // the single print at the end must hold both events.
    const std::string rest = "\nwait 25000\nprint\n";
    const Outcome o = runPair(
        dir, "wait 500\nmode versus\nnet host " + port + "\ndialogs " + std::to_string(c.hostOkMs) + "\nstage 1" + rest,
        "wait 500\nmode versus\nnet join 127.0.0.1:" + port + "\ndialogs " + std::to_string(c.guestOkMs) + rest, 30000);
    ASSERT_EQ(o.guestExit, 0) << o.guestErrors;
    ASSERT_EQ(o.hostExit, 0) << o.hostErrors;
    for (const char* role : {"host", "guest"}) {
      const std::vector<json>& prints = std::string(role) == "host" ? o.host : o.guest;
      ASSERT_EQ(prints.size(), 1u) << role;
      const std::vector<json> dialog = eventsOf(prints[0], {"dialog", "closed"});
      ASSERT_EQ(dialog.size(), 2u) << role;
      EXPECT_EQ(dialog[0]["form"], "Mw2Form") << role;
      // Only the difference of the two event times is checked, so the length of the countdown
      // before the dialog does not matter.
      EXPECT_EQ(dialog[1]["t"].get<int64_t>() - dialog[0]["t"].get<int64_t>(), c.openFor) << role;
    }
  }
}

// How long the bad-line games last, in seconds of play: short in the
// suite, RINDEL_NET_LINE_SECONDS=300 for the full five minutes by hand.
int64_t lineSeconds() {
  const char* given = getenv("RINDEL_NET_LINE_SECONDS");
  // atoi gives 0 for text that is not a number, so such a value falls back to 45 like an unset,
  // zero or negative one.
  return given != nullptr && std::atoi(given) > 0 ? std::atoi(given) : 45;
}

// One pair of players through a relay, started but not waited for.
struct Pair {
  // Declared first and so destroyed last: the Process members are stopped before the directory
  // they write into is removed.
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<Process> host, relay, guest;
  std::chrono::steady_clock::time_point started;
  Outcome o;
  // Real seconds from the start to the poll that found the player ended; -1 means that no poll has
  // found it ended yet.
  double hostSeconds = -1, guestSeconds = -1;

  Pair(const std::string& name, int offset, const Player& hostPlan, const Player& guestPlan,
       const std::vector<std::string>& relay) {
    dir = std::make_unique<TempDir>(name);
    // Takes two neighbouring ports, offset for the host and offset + 1 for the guest's end of the
    // relay, so pairs running together need offsets at least 2 apart.
    const int port = testPort(offset), guestPort = testPort(offset + 1);
    std::ofstream(dir->file("host.txt")) << scriptFor(hostPlan, port);
    std::ofstream(dir->file("guest.txt")) << scriptFor(guestPlan, guestPort);
    std::vector<std::string> relayArgs = {kRelay, std::to_string(guestPort), std::to_string(port)};
    relayArgs.insert(relayArgs.end(), relay.begin(), relay.end());
    started = std::chrono::steady_clock::now();
    host = std::make_unique<Process>(std::vector<std::string>{kSim, dir->file("host.txt")}, dir->path.string(),
                                     dir->file("host.out"), dir->file("host.err"));
    // The constructor's parameter of the same name hides the member, hence this->.
    this->relay = std::make_unique<Process>(relayArgs, dir->path.string(), dir->file("relay.out"), dir->file("relay.err"));
    guest = std::make_unique<Process>(std::vector<std::string>{kSim, dir->file("guest.txt")}, dir->path.string(),
                                      dir->file("guest.out"), dir->file("guest.err"));
  }
  // Polls both players once; true when both have ended.
  bool poll() {
    const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    // The check for a negative time keeps the first end seen. Process::ended answers true on every
    // later call too, and without the check each poll would move the time on.
    if (hostSeconds < 0 && host->ended(o.hostExit)) hostSeconds = now;
    if (guestSeconds < 0 && guest->ended(o.guestExit)) guestSeconds = now;
    return hostSeconds >= 0 && guestSeconds >= 0;
  }
  void finish() {
    // SIGTERM rather than a kill lets the relay write its summary, and terminate waits for its
    // exit, so relay.err is complete when a test reads it.
    relay->terminate();
    o.host = readPrints(dir->file("host.out"));
    o.guest = readPrints(dir->file("guest.out"));
    o.hostErrors = readFile(dir->file("host.err"));
    o.guestErrors = readFile(dir->file("guest.err"));
  }
};

void waitAll(std::vector<std::unique_ptr<Pair>>& pairs, int64_t limitMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(limitMs);
  while (std::chrono::steady_clock::now() < until) {
    bool all = true;
    // poll() stands before && all so that it runs for each pair. The other way round, pairs after
    // the first unfinished one would be skipped and their end times noted too late.
    for (auto& p : pairs) all = p->poll() && all;
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // Runs after a timeout as well, so that the tests have outputs and error texts to look at.
  for (auto& p : pairs) p->finish();
}

// Lines that lose, delay, duplicate, reorder and damage packets, each with
// its own seeded randomness, all at once: both games stay in step and
// connected, stalling visibly at worst.
TEST(NetPlay, ABadLineStallsAtWorstAndKeepsBothGamesInStep) {
  struct Case {
    const char* what;
    std::vector<std::string> relay;
  };
  const Case cases[] = {
      {"5 % loss, 0-300 ms jitter", {"0", "0", "900", "--loss", "5", "--jitter", "300", "--seed", "5"}},
      {"20 % loss, 0-300 ms jitter", {"0", "0", "900", "--loss", "20", "--jitter", "300", "--seed", "20"}},
      {"20 % duplicated, 20 % reordered", {"30", "0", "900", "--dup", "20", "--reorder", "20", "--seed", "7"}},
      {"1 % of packets with a flipped bit", {"10", "0", "900", "--flip", "1", "--seed", "3"}},
  };
  const int64_t ms = lineSeconds() * 1000;
  std::vector<std::unique_ptr<Pair>> pairs;
  for (const Case& c : cases) {
    // The index comes from the element's address, so c must stay a reference into cases; a copy
    // would give a meaningless difference. Pair i uses the port offsets 2i and 2i + 1, here 0 to
    // 7.
    const int i = static_cast<int>(&c - cases);
    pairs.push_back(std::make_unique<Pair>("line" + std::to_string(i), 2 * i,
                                           player(true, 40 + i, ms, 300, 300, true, 1000),
                                           player(false, 50 + i, ms, 300, 300, true, 1000), c.relay));
  }
  // All pairs run side by side, so the test takes as long as its slowest line, not the sum. At the
  // default 45 s the limit is 2 * 45000 + 60000 = 150000 ms.
  waitAll(pairs, 2 * ms + 60000);
  for (size_t i = 0; i < pairs.size(); ++i) {
    SCOPED_TRACE(cases[i].what);
    const Outcome& o = pairs[i]->o;
    ASSERT_EQ(o.hostExit, 0) << o.hostErrors;
    ASSERT_EQ(o.guestExit, 0) << o.guestErrors;
    // One print each second and the one at time 0: 46 for 45 s. A game that broke off and one that
    // merely stalled are told apart by the "connected" state below.
    ASSERT_EQ(o.host.size(), 1u + static_cast<size_t>(ms / 1000));
    expectSameGame(o);
    expectBothSidesPlayed(o.host);
    for (const auto* prints : {&o.host, &o.guest}) {
      const json& net = prints->back()["net"];
      EXPECT_EQ(net["state"], "connected") << net.dump();
      std::cout << cases[i].what << ": " << net.dump() << "\n";
    }
    std::cout << cases[i].what << ": " << ms / 1000 << " s of play took " << pairs[i]->hostSeconds << " s; "
              << readFile(pairs[i]->dir->file("relay.err"));
  }
}

// Half the packets lost from 3 s on: both players are told the line is lost,
// once, within 15 s, and nobody hangs.
TEST(NetPlay, HalfThePacketsLostEndsTheGameOnBothWithinFifteenSeconds) {
  std::vector<std::unique_ptr<Pair>> pairs;
  pairs.push_back(std::make_unique<Pair>("loss50", 0, player(true, 61, 60000, 300, 300, true, 1000),
                                         player(false, 62, 60000, 300, 300, true, 1000),
                                         std::vector<std::string>{"0", "0", "120", "--loss", "50", "--jitter", "100",
                                                                  "--after", "3000", "--seed", "50"}));
  // The scripts hold 60 s of paced play, more than this limit of 40 s: the players finish in time
  // only if the loss is noticed and the rest runs unpaced.
  waitAll(pairs, 40000);
  const Pair& p = *pairs[0];
  ASSERT_EQ(p.o.hostExit, 0) << p.o.hostErrors;
  ASSERT_EQ(p.o.guestExit, 0) << p.o.guestErrors;
  for (const auto* prints : {&p.o.host, &p.o.guest}) {
    ASSERT_FALSE(prints->empty());
    EXPECT_EQ(prints->back()["net"]["state"], "lost");
    std::vector<std::string> messages;
    for (const json& print : *prints) {
      for (const json& e : eventsOf(print, {"message"})) messages.push_back(e["text"]);
    }
    EXPECT_EQ(messages, std::vector<std::string>{"通信が切れました。この対戦は勝敗なしで終わります。"});
  }
  // The rest of each script runs on alone at once: the exit is the end.
  EXPECT_LT(p.hostSeconds, 3 + 15.0);
  // Counted from the launch of the processes, so starting and connecting also have to fit into
  // these 18 s.
  EXPECT_LT(p.guestSeconds, 3 + 15.0);
  std::cout << "50 % loss from 3 s: the host ended after " << p.hostSeconds << " s, the guest after " << p.guestSeconds
            << " s\n";
}

// Random datagrams by the million and connections by the dozen at the
// host's port change nothing in a game under way.
TEST(NetPlay, JunkAndAConnectionFloodAtTheHostChangeNothing) {
  TempDir dir("junk");
  const int port = testPort(8);
  const Player hostPlan = player(true, 71, 12000, 300, 300, true, 1000);
  const Player guestPlan = player(false, 72, 12000, 300, 300, true, 1000);
  std::ofstream(dir.file("host.txt")) << scriptFor(hostPlan, port);
  std::ofstream(dir.file("guest.txt")) << scriptFor(guestPlan, port);
  Process host({kSim, dir.file("host.txt")}, dir.path, dir.file("host.out"), dir.file("host.err"));
  Process guest({kSim, dir.file("guest.txt")}, dir.path, dir.file("guest.out"), dir.file("guest.err"));
  // Gives the two players a second to connect, so that the junk and the flood meet a running game
  // and not its start. The 12 s of paced play leave time for both to act on it.
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  const std::string p = std::to_string(port);
  Process junk({kHostile, p, "junk", RINDEL_TEST_VERSION, "9"}, dir.path, dir.file("junk.out"), dir.file("junk.err"));
  Process flood({kHostile, p, "flood", RINDEL_TEST_VERSION, "9"}, dir.path, dir.file("flood.out"), dir.file("flood.err"));
  Outcome o;
  o.guestExit = guest.wait(60000);
  o.hostExit = host.wait(60000);
  // The exit statuses of these two are not checked; the waits make sure that both have ended
  // before their output is printed at the end.
  junk.wait(20000);
  flood.wait(20000);
  o.host = readPrints(dir.file("host.out"));
  o.guest = readPrints(dir.file("guest.out"));
  o.hostErrors = readFile(dir.file("host.err"));
  o.guestErrors = readFile(dir.file("guest.err"));
  ASSERT_EQ(o.hostExit, 0) << o.hostErrors;
  ASSERT_EQ(o.guestExit, 0) << o.guestErrors;
  expectSameGame(o);
  EXPECT_EQ(o.host.back()["net"]["state"], "connected");
  EXPECT_EQ(o.guest.back()["net"]["state"], "connected");
  std::cout << readFile(dir.file("junk.out")) << readFile(dir.file("flood.out"));
}

TEST(NetPlay, AFailedStartSaysWhyAndExitsWithStatus3) {
  struct Case {
    const char* what;
    std::string first, second;  // the second runs once the first is up
    const char* secondSays;
  };
  // Chosen once, before any process runs. testPort passes over ports in use, so asking again while
  // the first process listens would give another port, and the "already taken" case would not
  // collide.
  const int port = testPort(9);
  // The patience of 3 bounds both processes: it gives the lonely guest the "within 3 s" of its
  // message.
  const std::string ready = "wait 500\nmode versus\nnet patience 3\n";
  const Case cases[] = {
      {"a version the host does not run", ready + "net host " + std::to_string(port) + "\n",
       ready + "net version 0.9\nnet join 127.0.0.1:" + std::to_string(port) + "\n", "version mismatch"},
      {"a port already taken", ready + "net host " + std::to_string(port) + "\n",
       ready + "net host " + std::to_string(port) + "\n", "cannot listen on port"},
      {"nobody hosting", "", ready + "net join 127.0.0.1:" + std::to_string(port) + "\n", "within 3 s"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("fail");
    std::ofstream(dir.file("first.txt")) << c.first;
    std::ofstream(dir.file("second.txt")) << c.second;
    std::unique_ptr<Process> first;
    if (!c.first.empty()) {
      first = std::make_unique<Process>(std::vector<std::string>{kSim, dir.file("first.txt")}, dir.path.string(),
                                        dir.file("first.out"), dir.file("first.err"));
      // Real time for the first process to begin listening; otherwise the second could take the
      // port itself or find nobody there.
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    Process second({kSim, dir.file("second.txt")}, dir.path, dir.file("second.out"), dir.file("second.err"));
    // A second process that hangs is killed and gives -1, so it cannot pass for the expected
    // failure.
    EXPECT_EQ(second.wait(20000), 3);
    const std::string said = readFile(dir.file("second.err"));
    EXPECT_NE(said.find(c.secondSays), std::string::npos) << said;
    EXPECT_NE(said.find(": net: "), std::string::npos) << said;
    // Lets the first process end before the next case uses the same port. Its own exit status is
    // not part of the test.
    if (first) first->wait(20000);
  }
}

}  // namespace
}  // namespace rindel::testing
