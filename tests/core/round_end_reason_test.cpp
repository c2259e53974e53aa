// Why a round ended, as the result dialogs tell it, and the clears and
// refused keys the screens show: recorded for drawing, never changing play.
#include <gtest/gtest.h>

#include "tests/core/board_fixture.h"
#include "tests/core/sim_harness.h"

using rindel::testing::runScript;

namespace {

std::string versus(const std::string& body) {
  return std::string(rindel::testing::kVersusReady) + "stage 1\nwait 600\n" + body;
}
std::string training(const std::string& body) {
  return std::string(rindel::testing::kTrainingReady) + body;
}

// Column 4 stacked up to row 9 with eyes and noses in turn: no run, no room.
std::string fullColumnFour() {
  std::string script;
  for (int r = 1; r <= 9; ++r) script += "put A 4 " + std::to_string(r) + (r % 2 ? " 1\n" : " 2\n");
  return script + "landing A 4 10\n";
}

// Every way a round ends names its own reason on the side it ended for; the
// other side of a versus round keeps none.
TEST(RoundEndReason, EachWayOfEndingNamesItsReason) {
  struct Case {
    const char* name;
    std::string script;
    const char* screen;
    const char* side;
    const char* reason;
  };
  const Case cases[] = {
      {"WHAT countdown runs out", versus("wait 10000\nprint\n"), "versus", "A", "whatTimeUp"},
      {"WHERE countdown runs out", versus("key s\nkey 5\nwait 10500\nprint\n"), "versus",
       "A", "whereTimeUp"},
      {"player 2 places into the OUT ZONE", versus("key 5\nwait 300\nlanding B 3 10\nkey 5\nprint\n"), "versus", "B",
       "outZone"},
      {"an attack overflows a full column", versus("drops A 2 1\nlanding A 2 10\nwait 100\nprint\n"), "versus", "A",
       "overflow"},
      {"training WHAT countdown runs out", training("stage 1\nwait 600\nwait 10000\nprint\n"), "training", "A",
       "whatTimeUp"},
      {"training piece into the OUT ZONE",
       training("stage 1\nwait 600\nkey s\nwait 300\nlanding A 3 10\nkey s\nprint\n"), "training", "A", "outZone"},
      {"stage clock drops a mirror on a full column",
       training("edit ptm 1\nstage 15\n" + fullColumnFour() + "wait 1000\nprint\n"), "training", "A", "overflow"},
      {"norm reached", training("stage 1\nwait 600\nsetscore A 1500\nwait 100\nprint\n"), "training", "A",
       "normReached"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = runScript(c.script);
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const auto& screen = r.last()[c.screen];
    EXPECT_EQ(screen["roundActive"], 0) << screen.dump();
    EXPECT_EQ(screen[c.side]["lossReason"], c.reason);
    if (std::string(c.screen) == "versus") {
      EXPECT_EQ(screen[std::string(c.side) == "A" ? "B" : "A"]["lossReason"], "none");
    }
  }
}

// The next round starts without a reason.
TEST(RoundEndReason, ANewRoundForgetsTheLastReason) {
  auto r = runScript(versus("wait 10000\nprint\nstage 1\nprint\n"));
  EXPECT_EQ(r[0]["versus"]["A"]["lossReason"], "whatTimeUp");
  EXPECT_EQ(r[1]["versus"]["A"]["lossReason"], "none");
}

// A refused key is counted for the screen's cue, and nothing else of the game
// differs from the same script without that key.
TEST(RefusedKeys, AreCountedAndChangeNothingElse) {
  struct Case {
    const char* name;
    const char* before;
    const char* key;
  };
  const Case cases[] = {
      {"a used-up slot", "slotcount A 3 9\nwait 100\n", "key s\n"},
      {"a column full to the OUT ZONE", "key s\nwait 300\nlanding A 3 11\n", "key s\n"},
      {"player 2's used-up slot", "slotcount B 3 9\nwait 100\n", "key 5\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto with = runScript(versus(std::string(c.before) + c.key + "wait 1000\nprint\n"));
    auto without = runScript(versus(std::string(c.before) + "wait 1000\nprint\n"));
    ASSERT_EQ(with.exitCode, 0) << with.errors;
    auto state = with.last()["versus"];
    auto expected = without.last()["versus"];
    const char* side = std::string(c.key) == "key 5\n" ? "B" : "A";
    EXPECT_EQ(state[side]["refusedKeys"], 1);
    EXPECT_EQ(expected[side]["refusedKeys"], 0);
    state[side]["refusedKeys"] = 0;
    EXPECT_EQ(state, expected);
  }
}

}  // namespace

namespace rindel::board_test {

// A clear numbers itself, marks exactly the cells it emptied and keeps its
// points, which are what the score gained.
TEST_F(BoardFixture, AClearRecordsItsCellsAndPoints) {
  struct Case {
    const char* name;
    Rows rows;
    bool column;
    std::vector<std::pair<int, int>> cells;
  };
  const Case cases[] = {
      {"column of four eyes", {"010000", "010000", "010000", "010000"}, true, {{2, 1}, {2, 2}, {2, 3}, {2, 4}}},
      {"row of five left ears", {"555550"}, false, {{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    loadBoard(a(), c.rows);
    const uint32_t before = game.versusView.A.clears.count;
    const int32_t score = a().score;
    Side side = A();
    if (c.column) columnRunPass(side);
    else rowRunPass(side);
    const ClearRecord& record = game.versusView.A.clears;
    ASSERT_EQ(record.count, before + 1);
    EXPECT_EQ(record.points, a().score - score);
    int marked = 0;
    for (int col = 1; col <= kColumns; ++col)
      for (int row = 1; row <= kRows; ++row)
        if (record.clearedBy[(col - 1) * kRows + (row - 1)] == record.count) ++marked;
    EXPECT_EQ(marked, static_cast<int>(c.cells.size()));
    for (auto [col, row] : c.cells) EXPECT_EQ(record.clearedBy[(col - 1) * kRows + (row - 1)], record.count);
    game.match.boardsSettled = 1;
  }
  EXPECT_EQ(game.versusView.A.clears.pointsTotal, 100 + 2 * 160);
}

}  // namespace rindel::board_test
