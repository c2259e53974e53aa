#include "tests/core/board_fixture.h"

namespace rindel::board_test {
namespace {

using BoardClearing = BoardFixture;

std::vector<int32_t> dropsFrom(const std::string& counts) {
  std::vector<int32_t> v;
  for (char ch : counts) v.push_back(ch - '0');
  return v;
}

// Side A's column run empties its cells at once, drops the landing row to the
// run's first row, shows the score, sounds player 1's voice and books one drop
// per stretch of four for side B; the pause stays on for the drops to come.
TEST_F(BoardClearing, ColumnRunOnSideA) {
  loadBoard(a(), {"000100", "000100", "000100", "000100", "000100", "000100", "000100", "000100",
                  "000100"});
  a().score = 40;
  Side side = A();
  columnRunPass(side);
  EXPECT_EQ(boardRows(a()), fullRows({}));
  EXPECT_EQ(a().landing(4), 1);
  EXPECT_EQ(a().score, 640);
  EXPECT_EQ(game.versusView.A.score, "640");
  EXPECT_EQ(game.versusView.B.score, "0");
  EXPECT_EQ(pendingDrops(b()), dropsFrom("111111"));
  EXPECT_EQ(pendingDrops(a()), dropsFrom("000000"));
  EXPECT_EQ(a().pendingColumnWindow[3], 0);
  EXPECT_EQ(frontend.played, std::vector<SoundPlayer>{SoundPlayer::Player1Voice});
  EXPECT_EQ(frontend.renderedSides, std::vector<int>{0});
  EXPECT_EQ(game.match.boardsSettled, 0);
}

// Side B's row run: the cleared columns' landing rows go to the row, player
// 2's voice sounds, and side A is owed the drops.
TEST_F(BoardClearing, RowRunOnSideB) {
  loadBoard(b(), {"001111", "123123", "231231", "312312"});
  Side side = B();
  rowRunPass(side);
  EXPECT_EQ(boardRows(b()), fullRows({"000000", "123123", "231231", "312312"}));
  EXPECT_EQ(landingRows(b()), (std::vector<int32_t>{4, 4, 4, 4, 4, 4}));
  EXPECT_EQ(game.versusView.B.score, "100");
  EXPECT_EQ(pendingDrops(a()), dropsFrom("001000"));
  EXPECT_EQ(b().pendingRowWindow[3], 0);
  EXPECT_EQ(frontend.played, std::vector<SoundPlayer>{SoundPlayer::Player2Voice});
  EXPECT_EQ(frontend.renderedSides, std::vector<int>{1});
}

// The pieces above a cleared column run stay in the air until gravity runs;
// the landing row already points at the hole.
TEST_F(BoardClearing, PiecesAboveWaitForGravity) {
  loadBoard(a(), {"300000", "100000", "100000", "100000", "100000", "200000", "300000", "200000",
                  "300000"});
  Side side = A();
  columnRunPass(side);
  EXPECT_EQ(a().board.at(1, 9), Mouth);
  EXPECT_EQ(a().landing(1), 5);
  gravityPass(side);
  EXPECT_EQ(boardRows(a()), fullRows({"300000", "200000", "300000", "200000", "300000"}));
  EXPECT_EQ(a().landing(1), 6);
}

// With the effects switched off a clearing is the same, only silent.
TEST_F(BoardClearing, SilentWithEffectsOff) {
  game.match.seOff = 1;
  loadBoard(a(), {"222200"});
  Side side = A();
  rowRunPass(side);
  EXPECT_EQ(boardRows(a()), fullRows({}));
  EXPECT_EQ(a().score, 110);
  EXPECT_EQ(pendingDrops(b()), dropsFrom("100000"));
  EXPECT_TRUE(frontend.played.empty());
}

struct BookingCase {
  int window;
  int first, last;      // the run's rows, or columns for a row run
  std::string drops;    // what the opponent is owed per column afterwards
};

// Each window books one drop per stretch of four inside the run, to the
// opponent's column numbered like the stretch's first cell.
TEST_F(BoardClearing, DropsBookedPerWindow) {
  const std::vector<BookingCase> columnWindows = {
      {1, 1, 9, "111111"},  {2, 2, 9, "011111"},  {3, 1, 8, "111110"},  {4, 3, 9, "001111"},
      {5, 2, 8, "011110"},  {6, 1, 7, "111100"},  {7, 4, 9, "000111"},  {8, 3, 8, "001110"},
      {9, 2, 7, "011100"},  {10, 1, 6, "111000"}, {11, 5, 9, "000011"}, {12, 4, 8, "000110"},
      {13, 3, 7, "001100"}, {14, 2, 6, "011000"}, {15, 1, 5, "110000"}, {16, 6, 9, "000001"},
      {17, 5, 8, "000010"}, {18, 4, 7, "000100"}, {19, 3, 6, "001000"}, {20, 2, 5, "010000"},
      {21, 1, 4, "100000"},
  };
  for (const auto& tc : columnWindows) {
    SCOPED_TRACE("column window " + std::to_string(tc.window));
    EXPECT_EQ(window(tc.window).first, tc.first);
    EXPECT_EQ(window(tc.window).last, tc.last);
    a().board.clear();
    a().score = 0;
    b().pendingDrops.fill(0);
    for (int r = tc.first; r <= tc.last; ++r) a().board.at(5, r) = Mouth;
    Side side = A();
    columnRunPass(side);
    EXPECT_EQ(a().score, runPoints(tc.last - tc.first + 1, Mouth));
    EXPECT_EQ(pendingDrops(b()), dropsFrom(tc.drops));
    EXPECT_EQ(a().landing(5), tc.first);
  }
  const std::vector<BookingCase> rowWindows = {
      {10, 1, 6, "111000"}, {14, 2, 6, "011000"}, {15, 1, 5, "110000"},
      {19, 3, 6, "001000"}, {20, 2, 5, "010000"}, {21, 1, 4, "100000"},
  };
  for (const auto& tc : rowWindows) {
    SCOPED_TRACE("row window " + std::to_string(tc.window));
    b().board.clear();
    a().pendingDrops.fill(0);
    for (int c = tc.first; c <= tc.last; ++c) b().board.at(c, 7) = RightEar;
    Side side = B();
    rowRunPass(side);
    EXPECT_EQ(pendingDrops(a()), dropsFrom(tc.drops));
    EXPECT_EQ(boardRows(b()), fullRows({}));
  }
}

// Bookings add up: two runs in one pass that both start at row 1 owe the
// opponent's column 1 two drops, and both voices and scores count.
TEST_F(BoardClearing, BookingsAddUp) {
  loadBoard(a(), {"120000", "120000", "120000", "120000"});
  b().drops(1) = 1;
  Side side = A();
  columnRunPass(side);
  EXPECT_EQ(pendingDrops(b()), dropsFrom("300000"));
  EXPECT_EQ(a().score, 210);
  EXPECT_EQ(game.versusView.A.score, "210");
  EXPECT_EQ(frontend.played.size(), 2u);
}

struct TrainingCase {
  const char* name;
  void (*pass)(Side&);
  Rows before;
  int32_t seOff;
  std::vector<SoundPlayer> played;
};

// In training there is no opponent: nothing is booked anywhere, the voice is
// the training character's, and the clearing itself ends the pause.
TEST_F(BoardClearing, TrainingClearing) {
  const std::vector<TrainingCase> cases = {
      {"column run",
       columnRunPass,
       {"010000", "010000", "010000", "010000", "010000"},
       0,
       {SoundPlayer::TrainingVoice}},
      {"row run", rowRunPass, {"555555"}, 0, {SoundPlayer::TrainingVoice}},
      {"silent with effects off", rowRunPass, {"555555"}, 1, {}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    loadBoard(t(), tc.before);
    t().score = 0;
    game.training.seOff = tc.seOff;
    game.training.boardsSettled = 1;
    game.match.boardsSettled = 0;
    frontend.played.clear();
    Side side = T();
    tc.pass(side);
    EXPECT_EQ(boardRows(t()), fullRows({}));
    EXPECT_GT(t().score, 0);
    EXPECT_EQ(game.trainingView.A.score, std::to_string(t().score));
    EXPECT_EQ(game.versusView.A.score, "0");
    EXPECT_EQ(game.training.boardsSettled, 1);
    EXPECT_EQ(game.match.boardsSettled, 0);
    EXPECT_EQ(frontend.played, tc.played);
    EXPECT_EQ(pendingDrops(t()), dropsFrom("000000"));
    EXPECT_EQ(pendingDrops(a()), dropsFrom("000000"));
    EXPECT_EQ(pendingDrops(b()), dropsFrom("000000"));
  }
}

}  // namespace
}  // namespace rindel::board_test
