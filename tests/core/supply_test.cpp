// The supply slots, their refills, and the stage data.
#include <gtest/gtest.h>

#include <array>

#include "core/stages/stages.h"
#include "tests/core/sim_harness.h"

using rindel::testing::runScript;

namespace {

// Stage 3: both players get the same slots; slot 1 hands out its sequence,
// then the sequence reversed after the first refill.
TEST(Supply, Stage3Slot1ForwardsThenBackwards) {
  std::string script = std::string(rindel::testing::kVersusReady) + "stage 3\nwait 600\nkey a\nkey a\n";
  // The other five slots are used up so that slot 1's eight takes trigger
  // the refill.
  for (int s = 2; s <= 6; ++s) script += "slotcount A " + std::to_string(s) + " 9\n";
  script += "wait 100\n";
  for (int i = 0; i < 16; ++i) {
    // Player 2 keeps playing too, or its countdown would end the round.
    script += "key s\nkey 5\nprint\nwait 300\nlanding A 1 1\nlanding B 3 1\nkey s\nkey 5\nwait 300\n";
    if (i == 7) {
      for (int s = 2; s <= 6; ++s) script += "slotcount A " + std::to_string(s) + " 9\n";
      script += "wait 100\n";
    }
  }
  auto r = runScript(script);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  std::vector<int> held;
  for (const auto& p : r.prints) held.push_back(p["versus"]["A"]["heldPiece"]);
  EXPECT_EQ(held, (std::vector<int>{1, 3, 2, 2, 4, 4, 9, 5, 5, 9, 4, 4, 2, 2, 3, 1}));
}

// A used-up slot offers the marker and shows the pulsing cross.
TEST(Supply, UsedUpSlotShowsTheCross) {
  auto r = runScript(std::string(rindel::testing::kVersusReady) + "stage 1\nwait 600\nslotcount B 4 9\nwait 500\nprint\n");
  EXPECT_EQ(r.last()["versus"]["B"]["slotPiece"][3], 10);
  EXPECT_EQ(r.last()["versus"]["B"]["slotPicture"][3], "uitem1x");
  EXPECT_EQ(r.last()["versus"]["A"]["slotPiece"][3], 3);
}

// The refill alternates per side: reversed, then forward; each side keeps
// its own direction, and every round starts reversed again.
TEST(Supply, RefillAlternatesPerSide) {
  std::string used;
  for (int s = 1; s <= 6; ++s) used += "slotcount A " + std::to_string(s) + " 9\n";
  auto r = runScript(std::string(rindel::testing::kVersusReady) + "stage 1\nwait 600\n" + used + "wait 100\nprint\n" +
                     used + "wait 100\nprint\n" + used + "refillforward B 1\nstage 1\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const auto& first = r[0]["versus"];
  EXPECT_EQ(first["A"]["refillForward"], 1);
  EXPECT_EQ(first["A"]["slotCount"], nlohmann::json({1, 1, 1, 1, 1, 1}));
  EXPECT_EQ(first["A"]["slotPiece"][0], 8);  // stage 1 slot 1 ends with MirrorRight
  EXPECT_EQ(first["B"]["refillForward"], 0);
  EXPECT_EQ(first["B"]["slotPiece"][0], 5);
  EXPECT_EQ(r[1]["versus"]["A"]["refillForward"], 0);
  EXPECT_EQ(r[1]["versus"]["A"]["slotPiece"][0], 5);
  EXPECT_EQ(r[2]["versus"]["B"]["refillForward"], 0);
}

// Every built-in stage holds 48 pieces in 1..9, in the stated counts, with
// its training norm and stage time.
TEST(Stages, PieceCountsOfAllFourteen) {
  const std::array<std::array<int, 9>, 14> expected = {{
      {6, 6, 6, 6, 6, 3, 3, 6, 6}, {6, 6, 6, 6, 6, 4, 4, 5, 5}, {6, 6, 6, 6, 6, 6, 6, 3, 3},
      {6, 6, 6, 5, 5, 5, 5, 5, 5}, {5, 5, 6, 5, 5, 6, 6, 5, 5}, {4, 4, 4, 7, 7, 4, 4, 7, 7},
      {5, 5, 5, 6, 6, 4, 3, 7, 7}, {4, 4, 4, 6, 6, 6, 6, 6, 6}, {7, 7, 7, 7, 7, 4, 3, 3, 3},
      {5, 5, 5, 5, 8, 5, 5, 5, 5}, {4, 4, 4, 4, 8, 6, 6, 6, 6}, {6, 6, 6, 6, 8, 4, 4, 4, 4},
      {4, 4, 4, 4, 12, 5, 5, 5, 5}, {5, 5, 5, 5, 12, 4, 4, 4, 4},
  }};
  for (int n = 1; n <= 14; ++n) {
    std::array<int, 9> counts{};
    for (const auto& slot : rindel::builtInStage(n).queues) {
      for (int piece : slot) {
        ASSERT_GE(piece, 1) << "stage " << n;
        ASSERT_LE(piece, 9) << "stage " << n;
        ++counts[piece - 1];
      }
    }
    EXPECT_EQ(counts, expected[n - 1]) << "stage " << n;
    EXPECT_EQ(rindel::builtInStage(n).normScore, 1200 + 300 * n);
    EXPECT_EQ(rindel::builtInStage(n).stageTime, 100 - 5 * n);
  }
}

// The stage label reads the number, or ORIGINAL for the custom stage.
TEST(Stages, LabelAndCheckMarks) {
  auto r = runScript(std::string(rindel::testing::kVersusReady) + "stage 14\nprint\nstage 15\nprint\n");
  EXPECT_EQ(r[0]["versus"]["stage"], "14");
  EXPECT_EQ(r[1]["versus"]["stage"], "ORIGINAL");
  EXPECT_EQ(r[1]["versus"]["stageNumber"], 15);
  EXPECT_EQ(r[1]["versus"]["checked"][0], "stage15");
  EXPECT_EQ(r[1]["versus"]["checked"].size(), 3u);
}

}  // namespace
