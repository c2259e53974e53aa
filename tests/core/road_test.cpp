// One key press from the take to the next offer, as a player meets it.
#include <gtest/gtest.h>

#include "tests/core/sim_harness.h"

using rindel::testing::runScript;

namespace {

// Player 1 takes with "s", places with "s": the WHERE phase opens within
// 300 ms of the take, the next WHAT phase within 300 ms of the placement, the
// slot offers its next piece within 100 ms and shows it within 500 ms
// (tests/data/scenarios/take_then_place.txt, one print after each step).
TEST(RoadOfOneKeyPress, TakeThenPlaceWithinTheirPeriods) {
  auto r = runScript(rindel::testing::dataScript("scenarios/take_then_place.txt"));
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const auto& before = r[0]["versus"]["A"];
  EXPECT_EQ(before["slotPiece"][2], 1);
  EXPECT_EQ(before["slotPicture"][2], "uitem1");

  const auto& taken = r[1]["versus"]["A"];
  EXPECT_EQ(taken["heldPiece"], 1);
  EXPECT_EQ(taken["phase"], 0);
  EXPECT_EQ(taken["whatRunning"], 0);
  EXPECT_EQ(taken["columnCursor"], 3);
  EXPECT_EQ(taken["cursorPicture"], "uitem1a");
  EXPECT_EQ(taken["slotCount"][2], 2);

  const auto& where = r[2]["versus"]["A"];
  EXPECT_EQ(where["phase"], 2);
  EXPECT_EQ(where["whereRunning"], 1);
  EXPECT_EQ(where["whatColor"], "green");
  EXPECT_EQ(where["whereColor"], "red");
  EXPECT_EQ(where["itime"], "10");

  const auto& placed = r[3]["versus"]["A"];
  EXPECT_EQ(placed["board"][9], "001000");
  EXPECT_EQ(placed["landingRow"][2], 2);
  EXPECT_EQ(placed["cursorPicture"], "toumei");
  EXPECT_EQ(placed["heldPiece"], 0);

  const auto& next = r[4]["versus"]["A"];
  EXPECT_EQ(next["phase"], 1);
  EXPECT_EQ(next["whatColor"], "red");
  EXPECT_EQ(next["slotPiece"][2], 2);  // offered within 100 ms
}

// The offer changes within 100 ms of the take and its picture within 500 ms.
TEST(RoadOfOneKeyPress, SlotShowsItsNextPieceWithinHalfASecond) {
  std::string script = rindel::testing::kVersusReady;
  script += "stage 1\nwait 600\nkey s\nwait 100\nprint\nwait 400\nprint\n";
  auto r = runScript(script);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["versus"]["A"]["slotPiece"][2], 2);
  EXPECT_EQ(r[1]["versus"]["A"]["slotPicture"][2], "uitem2");
}

}  // namespace
