// The turn cycle's keys and the actions it refuses.
#include <gtest/gtest.h>

#include "tests/core/sim_harness.h"

using rindel::testing::runScript;

namespace {

std::string versus(const std::string& body) {
  return std::string(rindel::testing::kVersusReady) + "stage 1\nwait 600\n" + body;
}

// A refused action changes nothing: the cursor stops at the edges, a used-up
// slot cannot be taken from, a full column takes nothing.
TEST(TurnCycle, RefusedActionsChangeNothing) {
  struct Case {
    const char* name;
    const char* body;
    const char* side;
    const char* field;
    int expected;
  };
  const Case cases[] = {
      {"slot cursor stops at 1", "key a\nkey a\nkey a\nkey A\nprint\n", "A", "slotCursor", 1},
      {"slot cursor stops at 6", "key d\nkey d\nkey D\nkey d\nkey d\nprint\n", "A", "slotCursor", 6},
      {"side B stops at 1", "key 4\nkey 4\nkey 4\nprint\n", "B", "slotCursor", 1},
      {"side B stops at 6", "key 6\nkey 6\nkey 6\nkey 6\nprint\n", "B", "slotCursor", 6},
      {"letters do not move side B", "key a\nkey d\nkey d\nprint\n", "B", "slotCursor", 3},
      {"digits do not move side A", "key 4\nkey 6\nkey 6\nprint\n", "A", "slotCursor", 3},
      {"used-up slot is not taken", "slotcount A 3 9\nwait 100\nkey s\nprint\n", "A", "phase", 1},
      {"used-up slot keeps counting", "slotcount A 3 9\nwait 100\nkey s\nwait 1000\nprint\n", "A", "whatTime", 8},
      {"column full to row 10 refuses", "key s\nwait 300\nlanding A 3 11\nkey s\nprint\n", "A", "phase", 2},
      {"strange keys are ignored", "key x\nkey S\nprint\n", "A", "heldPiece", 1},
  };
  for (const Case& c : cases) {
    auto r = runScript(versus(c.body));
    ASSERT_EQ(r.exitCode, 0) << c.name << r.errors;
    EXPECT_EQ(r.last()["versus"][c.side][c.field], c.expected) << c.name;
  }
}

// Keys between a take and the opening of the WHERE phase, and every key of
// both players while the boards are busy, are dropped.
TEST(TurnCycle, KeysAreDroppedBetweenPhasesAndWhilePaused) {
  auto between = runScript(versus("key s\nkey d\nkey s\nwait 300\nprint\n"));
  EXPECT_EQ(between.last()["versus"]["A"]["columnCursor"], 3);
  EXPECT_EQ(between.last()["versus"]["A"]["phase"], 2);

  // A MirrorDown hanging over an empty cell pauses both boards.
  auto paused = runScript(versus("put B 1 9 7\nlanding B 1 9\nwait 100\nprint\nkey d\nkey 6\nprint\n"));
  ASSERT_EQ(paused[0]["versus"]["boardsIdle"], 0) << paused[0]["versus"].dump();
  EXPECT_EQ(paused[1]["versus"]["A"]["slotCursor"], 3);
  EXPECT_EQ(paused[1]["versus"]["B"]["slotCursor"], 3);
}

// After a take the column cursor stands below the slot just used.
TEST(TurnCycle, ColumnCursorJumpsBelowTheChosenSlot) {
  auto r = runScript(versus("key a\nkey a\nkey s\nprint\n"));
  EXPECT_EQ(r.last()["versus"]["A"]["columnCursor"], 1);
  EXPECT_EQ(r.last()["versus"]["A"]["cursorPicture"], "uitem5a");  // stage 1 slot 1 starts with LeftEar
}

// Placing into row 10 ends the round at once, before any board pass runs.
TEST(TurnCycle, PlacementIntoTheOutZoneLosesAtOnce) {
  auto r = runScript(versus("key s\nwait 300\nlanding A 3 10\nkey s\nprint\n"));
  const auto& v = r.last()["versus"];
  EXPECT_EQ(v["A"]["board"][0], "001000");
  EXPECT_EQ(v["roundActive"], 0);
  EXPECT_EQ(v["B"]["winCount"], 1);
  EXPECT_EQ(v["B"]["winLabel"], "1");
  auto dialogs = rindel::testing::eventsOf(r, "dialog");
  ASSERT_EQ(dialogs.size(), 1u);
  EXPECT_EQ(dialogs[0]["form"], "Mw2Form");
}

// The sides never wait for each other: B plays while A is between phases.
TEST(TurnCycle, SidesPlayIndependently) {
  auto r = runScript(versus("key s\nkey 6\nkey 5\nprint\n"));
  EXPECT_EQ(r.last()["versus"]["A"]["phase"], 0);
  EXPECT_EQ(r.last()["versus"]["B"]["phase"], 0);
  EXPECT_EQ(r.last()["versus"]["B"]["columnCursor"], 4);
}

// Before any stage is loaded the versus screen ignores every game key.
TEST(TurnCycle, NothingMovesBeforeAStageIsChosen) {
  auto r = runScript(std::string(rindel::testing::kVersusReady) + "key a\nkey s\nkey 4\nwait 2000\nprint\n");
  const auto& v = r.last()["versus"];
  EXPECT_EQ(v["stage"], "?");
  EXPECT_EQ(v["A"]["slotCursor"], 3);
  EXPECT_EQ(v["A"]["phase"], 0);
  EXPECT_EQ(v["pause"][0], "PAUSE");
  EXPECT_EQ(v["A"]["slotPicture"][0], "uitem1xa");
}

}  // namespace
