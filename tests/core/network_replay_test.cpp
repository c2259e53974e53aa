// The lines a network game leaves in a recording, replayed with no network:
// what each does to the game, and what they refuse.
#include <gtest/gtest.h>

#include "tests/core/sim_harness.h"

namespace rindel::testing {
namespace {

const std::string kNines(48, '9');

TEST(NetworkReplay, ABadLineIsRefusedWithItsNumberBeforeAnythingRuns) {
  const char* const lines[] = {
      "netstart host 0",    "netstart both 2",    "netcustom 12345",
      "netcustom 011111111111111111111111111111111111111111111111", "netcustom 1111111111111111111111111111111111111111111111111",
      "netstage 16",        "netkey x",           "netkey A",
      "netend quit",        "netend",             "record",
  };
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    const SimResult r = runScript(std::string(kVersusReady) + "print\n" + line + "\nprint\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.errors.find("line 4: "), std::string::npos) << r.errors;
    EXPECT_EQ(r.prints.size(), 1u);
  }
}

// A replayed network game starts where a live one can, and its lines do
// nothing outside one.
TEST(NetworkReplay, LinesOutsideANetworkGameAreRefusedAndChangeNothing) {
  struct Case {
    const char* what;
    std::string before, line;
  };
  const std::string started = std::string(kVersusReady) + "netstart guest 2\n";
  const Case cases[] = {
      {"a key with no game", kVersusReady, "netkey 4"},
      {"a stage with no game", kVersusReady, "netstage 2"},
      {"an end with no game", kVersusReady, "netend lost"},
      {"a start at the title", "wait 500\n", "netstart host 2"},
      {"a start during a round", std::string(kVersusReady) + "stage 1\n", "netstart host 2"},
      {"a second start", started, "netstart host 2"},
      {"a key after the end", started + "netstage 1\nnetend left\n", "netkey a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const SimResult without = runScript(c.before + "print\n");
    const SimResult with = runScript(c.before + c.line + "\nprint\n");
    ASSERT_EQ(with.exitCode, 0) << with.errors;
    const std::vector<nlohmann::json> refused = eventsOf(with, "refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["command"], c.line);
    EXPECT_EQ(with.last()["versus"], without.last()["versus"]);
    EXPECT_EQ(with.last()["front"], without.last()["front"]);
  }
}

TEST(NetworkReplay, AGameStartsFreshPlaysTheHostsStageAndLeavesTheEditorsOwn) {
  // A local round that side B wins, then the network game.
  const SimResult r = runScript(std::string(kVersusReady) + "stage 1\nwait 16000\nprint\nnetstart guest 2\nprint\n" +
                                "netcustom " + kNines + "\nnetstage 15\nnetkey 4\nnetkey a\nwait 500\nprint\n" +
                                "netend peerleft\nmode versus\nstage 15\nwait 500\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  ASSERT_EQ(r.prints.size(), 4u);
  EXPECT_EQ(r[0]["versus"]["B"]["winCount"], 1);
  EXPECT_EQ(r[1]["versus"]["B"]["winCount"], 0) << "no wins carried into the network game";
  EXPECT_EQ(r[1]["versus"]["stage"], "?");
  const nlohmann::json& played = r[2]["versus"];
  EXPECT_EQ(played["stageNumber"], 15);
  EXPECT_EQ(played["A"]["slotPiece"], nlohmann::json::array({9, 9, 9, 9, 9, 9}));
  EXPECT_EQ(played["A"]["slotCursor"], 2);  // both sides' keys reach the game
  EXPECT_EQ(played["B"]["slotCursor"], 2);
  EXPECT_EQ(r[2]["editor"]["pa11"], "1") << "the host's stage is not the editor's";
  // Afterwards this computer's own stage is the one played again.
  EXPECT_EQ(r[3]["versus"]["A"]["slotPiece"], nlohmann::json::array({1, 1, 1, 1, 1, 1}));
}

// From `netstart` to `netend` the replay keeps the live round's rules, so a
// recording that holds a line the live game refused refuses it alike; and
// since both sides' presses are the recording's own lines, whatever this
// computer would send (a key, its computer player's press) goes nowhere.
TEST(NetworkReplay, TheRoundsRulesStandBetweenTheStartAndTheEnd) {
  const std::string started = std::string(kVersusReady) + "cpu A 2\nnetstart guest 2\nnetstage 1\nwait 1000\n";
  struct Case {
    const char* line;
    const char* reason;
  };
  const Case cases[] = {
      {"pause", "network-pause"},          {"put A 1 1 1", "network-fixture"},
      {"unlock 3", "network-restore"},     {"cpu A 1", "other-side"},
      {"stage 2", "host-chooses-stage"},   {"net host 47999", nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    const SimResult r = runScript(started + c.line + "\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const std::vector<nlohmann::json> refused = eventsOf(r, "refused");
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["command"], c.line);
    if (c.reason != nullptr) {
      EXPECT_EQ(refused[0]["reason"], c.reason);
    } else {
      EXPECT_FALSE(refused[0].contains("reason"));
    }
  }

  // The other side's computer player chosen before the start does not join;
  // this side's plays, but moves nothing, nor do this computer's keys.
  const SimResult quiet = runScript(started + "wait 3000\nprint\n");
  const SimResult busy = runScript(started + "cpu B 3\nkey 4\nkey 5\nwait 3000\nprint\n");
  ASSERT_EQ(quiet.exitCode, 0) << quiet.errors;
  ASSERT_EQ(busy.exitCode, 0) << busy.errors;
  EXPECT_EQ(quiet.last()["versus"]["A"]["cpu"], 0);
  EXPECT_EQ(busy.last()["versus"]["B"]["cpu"], 3);
  nlohmann::json moved = busy.last()["versus"];
  moved["B"].erase("cpu");
  nlohmann::json still = quiet.last()["versus"];
  still["B"].erase("cpu");
  EXPECT_EQ(moved, still);
  // After the end the round's rules are gone: a pause is this computer's own again.
  const SimResult after = runScript(started + "netend left\nmode versus\nstage 1\nwait 500\npause\nprint\n");
  ASSERT_EQ(after.exitCode, 0) << after.errors;
  EXPECT_TRUE(eventsOf(after, "refused").empty());
  EXPECT_EQ(after.last()["versus"]["paused"], 1);
}

TEST(NetworkReplay, TheEndLeavesTheScreenWithTheMessageThePlayerRead) {
  struct Case {
    const char* why;
    const char* message;  // none for this computer's own leaving
  };
  const Case cases[] = {
      {"left", nullptr},
      {"peerleft", "相手が対戦をやめました。"},
      {"lost", "通信が切れました。この対戦は勝敗なしで終わります。"},
      {"desync", "二台の対戦の状態が食い違いました。この対戦を中止します。"},
      {"fault", "相手から正しくない入力が届きました。この対戦を中止します。"},
      {"refused", "相手のコンピュータがこちらの入力を受け付けませんでした。この対戦を中止します。"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const SimResult r = runScript(std::string(kVersusReady) + "netstart host 2\nnetstage 1\nwait 1000\nnetend " +
                                  c.why + "\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.last()["front"], "title");
    EXPECT_EQ(r.last()["versus"]["roundActive"], 0);
    const std::vector<nlohmann::json> messages = eventsOf(r, "message");
    if (c.message == nullptr) {
      EXPECT_TRUE(messages.empty());
    } else {
      ASSERT_EQ(messages.size(), 1u);
      EXPECT_EQ(messages[0]["text"], c.message);
    }
  }
}

}  // namespace
}  // namespace rindel::testing
