#include "tests/core/board_fixture.h"

namespace rindel::board_test {
namespace {

using BoardRuns = BoardFixture;

struct Step {
  int32_t score;  // the side's score after the pass
  Rows board;     // the board after the pass
};

struct RunCase {
  const char* name;
  void (*pass)(Side&);
  Rows before;
  std::vector<Step> afterEachPass;
};

// Four to nine equal face parts in an unbroken line score; the detection takes
// the first matching window (longest first, then the uppermost or rightmost),
// holds a run back while a mirror below it or beside it faces it, never looks
// at row 10, and pauses the game while the run is cleared.
TEST_F(BoardRuns, WhichRunScores) {
  const std::vector<RunCase> cases = {
      {"a full column of Nose",
       columnRunPass,
       {"200000", "200000", "200000", "200000", "200000", "200000", "200000", "200000", "200000"},
       {{660, {}}}},
      {"four LeftEar on top of a mixed column",
       columnRunPass,
       {"500000", "500000", "500000", "500000", "200000", "100000", "300000", "200000", "100000"},
       {{160, {"200000", "100000", "300000", "200000", "100000"}}}},
      {"a MirrorUp below a column run holds it back",
       columnRunPass,
       {"500000", "500000", "500000", "500000", "200000", "100000", "600000", "200000", "100000"},
       {{0, {"500000", "500000", "500000", "500000", "200000", "100000", "600000", "200000",
             "100000"}}}},
      {"a MirrorDown above a column run does not hold it back",
       columnRunPass,
       {"070000", "010000", "010000", "010000", "010000"},
       {{100, {"070000", "000000", "000000", "000000", "000000"}}}},
      {"a MirrorUp above a column run does not hold it back",
       columnRunPass,
       {"060000", "040000", "040000", "040000", "040000"},
       {{150, {"060000", "000000", "000000", "000000", "000000"}}}},
      {"only the window's own cells count",
       columnRunPass,
       {"002000", "001000", "001000", "001000", "001000", "001000"},
       {{200, {"002000", "000000", "000000", "000000", "000000", "000000"}}}},
      {"the longer run wins even below a shorter one",
       columnRunPass,
       {"000300", "000300", "000300", "000300", "000100", "000100", "000100", "000100", "000100"},
       {{200, {"000300", "000300", "000300", "000300", "000000", "000000", "000000", "000000",
               "000000"}},
        {320, {}}}},
      {"of two runs of four the upper one scores first, the other a pass later",
       columnRunPass,
       {"000003", "000003", "000003", "000003", "000002", "000001", "000001", "000001", "000001"},
       {{120, {"000000", "000000", "000000", "000000", "000002", "000001", "000001", "000001",
               "000001"}},
        {220, {"000002", "000000", "000000", "000000", "000000"}}}},
      {"row 10 never counts in a column",
       columnRunPass,
       {"100000", "100000", "100000", "100000", "000000", "000000", "000000", "000000", "000000",
        "000000"},
       {{0, {"100000", "100000", "100000", "100000", "000000", "000000", "000000", "000000",
             "000000", "000000"}}}},
      {"mirrors and mixed ears never form a run",
       columnRunPass,
       {"770000", "740000", "750000", "740000", "750000"},
       {{0, {"770000", "740000", "750000", "740000", "750000"}}}},
      {"a row of RightEar", rowRunPass, {"444444"}, {{450, {"000000"}}}},
      {"a row run of five beats the four inside it", rowRunPass, {"111112"}, {{200, {"000002"}}}},
      {"a MirrorRight left of a row run holds it back", rowRunPass, {"811110"}, {{0, {"811110"}}}},
      {"a MirrorLeft right of a row run holds it back", rowRunPass, {"111190"}, {{0, {"111190"}}}},
      {"mirrors beside a row run facing away do not",
       rowRunPass,
       {"911118"},
       {{100, {"900008"}}}},
      {"row 10 never counts in a row",
       rowRunPass,
       {"111111", "000000", "000000", "000000", "000000", "000000", "000000", "000000", "000000",
        "000000"},
       {{0, {"111111", "000000", "000000", "000000", "000000", "000000", "000000", "000000",
             "000000", "000000"}}}},
      {"mirrors in a row never form a run", rowRunPass, {"999900"}, {{0, {"999900"}}}},
      {"every row is examined in the same pass",
       rowRunPass,
       {"222200", "111100"},
       {{210, {"000000", "000000"}}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    loadBoard(a(), tc.before);
    a().score = 0;
    int32_t scoreBefore = 0;
    for (size_t pass = 0; pass < tc.afterEachPass.size(); ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass + 1));
      const Step& step = tc.afterEachPass[pass];
      game.match.boardsSettled = 1;
      Side side = A();
      tc.pass(side);
      EXPECT_EQ(a().score, step.score);
      EXPECT_EQ(boardRows(a()), fullRows(step.board));
      EXPECT_EQ(game.match.boardsSettled, step.score > scoreBefore ? 0 : 1);
      scoreBefore = step.score;
    }
  }
}

// 100 points for each part beyond the third, times the part's weight: eye 1.0,
// nose 1.1, mouth 1.2, right ear 1.5, left ear 1.6; columns and rows alike.
TEST_F(BoardRuns, PointsTable) {
  const int32_t table[6][5] = {
      {100, 110, 120, 150, 160}, {200, 220, 240, 300, 320}, {300, 330, 360, 450, 480},
      {400, 440, 480, 600, 640}, {500, 550, 600, 750, 800}, {600, 660, 720, 900, 960},
  };
  for (int length = 4; length <= 9; ++length) {
    for (int part = Eye; part <= LeftEar; ++part) {
      const int32_t points = table[length - 4][part - 1];
      SCOPED_TRACE("length " + std::to_string(length) + ", part " + std::to_string(part));
      EXPECT_EQ(runPoints(length, part), points);

      a().board.clear();
      a().score = 0;
      for (int r = 1; r <= length; ++r) a().board.at(2, r) = part;
      Side side = A();
      columnRunPass(side);
      EXPECT_EQ(a().score, points);

      if (length > kColumns) continue;
      a().board.clear();
      a().score = 0;
      for (int c = 1; c <= length; ++c) a().board.at(c, 3) = part;
      rowRunPass(side);
      EXPECT_EQ(a().score, points);
    }
  }
}

// A cell on both a column run and a row run counts for whichever pass finds it
// first; the other line is judged afresh as the clearing left it.
TEST_F(BoardRuns, SharedCellCountsForTheRunFoundFirst) {
  const Rows board = {"100000", "100000", "100000", "111110"};
  {
    SCOPED_TRACE("columns first: the column of four, then the rest of the row");
    loadBoard(a(), board);
    a().score = 0;
    Side side = A();
    columnRunPass(side);
    EXPECT_EQ(a().score, 100);
    rowRunPass(side);
    EXPECT_EQ(a().score, 200);
    EXPECT_EQ(boardRows(a()), fullRows({"000000"}));
  }
  {
    SCOPED_TRACE("rows first: the row of five, and the column is too short");
    loadBoard(a(), board);
    a().score = 0;
    Side side = A();
    rowRunPass(side);
    EXPECT_EQ(a().score, 200);
    columnRunPass(side);
    EXPECT_EQ(a().score, 200);
    EXPECT_EQ(boardRows(a()), fullRows({"100000", "100000", "100000", "000000"}));
  }
}

// A MirrorUp in the middle of a column holds the run above it until it has
// copied the piece over it; the copy lengthens nothing here, then the run scores.
TEST_F(BoardRuns, BlockingMirrorUpReleasesTheRunOnceItHasCopied) {
  loadBoard(a(), {"500000", "500000", "500000", "500000", "200000", "100000", "600000", "200000",
                  "100000"});
  Side side = A();
  columnRunPass(side);
  EXPECT_EQ(a().score, 0);
  mirrorPass(side);
  EXPECT_EQ(a().board.at(1, 3), Eye);
  columnRunPass(side);
  EXPECT_EQ(a().score, 160);
}

}  // namespace
}  // namespace rindel::board_test
