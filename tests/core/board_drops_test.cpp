#include "tests/core/board_fixture.h"

namespace rindel::board_test {
namespace {

using BoardDrops = BoardFixture;

// Stacks column c from row 1 up to just below `landing`, Eye and Nose in turn
// so that nothing in it ever scores.
void fillColumn(SideState& st, int c, int landing) {
  for (int r = 1; r < landing; ++r) st.board.at(c, r) = (r % 2) ? Eye : Nose;
  st.landing(c) = landing;
}

struct DeliveryCase {
  const char* name;
  int32_t landing;     // column 3's landing row
  int32_t inRow9;      // what row 9 holds before the drop
  int32_t owed;
  int32_t owedOnA;     // drops still owed to the other board
  int32_t row9After;
  int32_t owedAfter;
  int32_t landingAfter;
  int32_t idleAfter;   // the pause before the drop was on (0)
};

// A drop comes in through row 9, one per tick, only while row 9 is empty; it
// fills row 9 of a column stacked up to row 8, and the last piece owed to
// either board ends the pause once neither board is owed anything.
TEST_F(BoardDrops, DeliveryIntoOneColumn) {
  const std::vector<DeliveryCase> cases = {
      {"nothing owed", 1, Empty, 0, 0, Empty, 0, 1, 0},
      {"one of several into an empty column", 1, Empty, 3, 0, MirrorDown, 2, 1, 0},
      {"the last one ends the pause", 4, Empty, 1, 0, MirrorDown, 0, 4, 1},
      {"the last one while the other board is still owed one", 1, Empty, 1, 1, MirrorDown, 0, 1,
       0},
      {"row 9 still occupied: the drop waits", 2, MirrorDown, 2, 0, MirrorDown, 2, 2, 0},
      {"row 9 occupied, even for the last one", 2, Nose, 1, 0, Nose, 1, 2, 0},
      {"onto a stack up to row 8: the column is full", 9, Empty, 2, 0, MirrorDown, 1, 10, 0},
      {"the last one onto a stack up to row 8 resumes too", 9, Empty, 1, 0, MirrorDown, 0, 10, 1},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    b().board.clear();
    fillColumn(b(), 3, tc.landing);
    b().board.at(3, 9) = tc.inRow9;
    b().pendingDrops.fill(0);
    b().drops(3) = tc.owed;
    a().pendingDrops.fill(0);
    a().drops(6) = tc.owedOnA;
    game.match.boardsSettled = 0;
    frontend.renders = 0;
    Side target = B();
    dropPass(target);
    EXPECT_EQ(b().board.at(3, 9), tc.row9After);
    EXPECT_EQ(b().board.at(3, 10), Empty);
    EXPECT_EQ(b().drops(3), tc.owedAfter);
    EXPECT_EQ(b().landing(3), tc.landingAfter);
    EXPECT_EQ(game.match.boardsSettled, tc.idleAfter);
    EXPECT_EQ(frontend.renders > 0, tc.owedAfter != tc.owed);
    EXPECT_EQ(game.match.roundActive, 1);
  }
}

// Pieces owed to one column arrive one after the other, each once the one
// before has fallen out of row 9; the other columns are served meanwhile.
TEST_F(BoardDrops, OnePiecePerColumnPerTick) {
  b().drops(2) = 3;
  b().drops(5) = 1;
  Side target = B();

  dropPass(target);
  EXPECT_EQ(boardRows(b()), fullRows({"070070", "000000", "000000", "000000", "000000", "000000",
                                      "000000", "000000", "000000"}));
  EXPECT_EQ(pendingDrops(b()), (std::vector<int32_t>{0, 2, 0, 0, 0, 0}));

  dropPass(target);  // row 9 still taken: nothing arrives
  EXPECT_EQ(pendingDrops(b()), (std::vector<int32_t>{0, 2, 0, 0, 0, 0}));

  gravityPass(target);
  dropPass(target);
  gravityPass(target);
  EXPECT_EQ(pendingDrops(b()), (std::vector<int32_t>{0, 1, 0, 0, 0, 0}));
  EXPECT_EQ(boardRows(b()), fullRows({"070000", "070070"}));

  game.match.boardsSettled = 0;
  dropPass(target);
  EXPECT_EQ(pendingDrops(b()), (std::vector<int32_t>{0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(game.match.boardsSettled, 1);
}

// The attack from a scored run: side A clears a full column, every column of
// the empty board B receives a MirrorDown in the next drop tick, the pause ends
// with the sixth, and the mirrors fall to row 1 where nothing is below to copy.
TEST_F(BoardDrops, FullColumnRunAttacksEveryColumn) {
  loadBoard(a(), {"100000", "100000", "100000", "100000", "100000", "100000", "100000", "100000",
                  "100000"});
  Side attacker = A();
  Side target = B();
  columnRunPass(attacker);
  EXPECT_EQ(game.match.boardsSettled, 0);

  dropPass(target);
  EXPECT_EQ(boardRows(b()), fullRows({"777777", "000000", "000000", "000000", "000000", "000000",
                                      "000000", "000000", "000000"}));
  EXPECT_EQ(game.match.boardsSettled, 1);

  game.match.boardsSettled = 0;
  gravityPass(target);
  mirrorPass(target);
  EXPECT_EQ(boardRows(b()), fullRows({"777777"}));
  EXPECT_EQ(landingRows(b()), (std::vector<int32_t>{2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(game.match.boardsSettled, 1);
}

struct ResumeCase {
  std::string ownedA, ownedB;
  int32_t idleBefore, idleAfter;
};

// The players resume only when neither board is owed a single drop; the check
// never pauses the game by itself.
TEST_F(BoardDrops, ResumeOnlyWhenAllTwelveCountsAreZero) {
  const std::vector<ResumeCase> cases = {
      {"000000", "000000", 0, 1}, {"000000", "000001", 0, 0}, {"100000", "000000", 0, 0},
      {"000100", "001000", 0, 0}, {"000000", "000001", 1, 1},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE("A " + tc.ownedA + ", B " + tc.ownedB);
    for (int c = 1; c <= kColumns; ++c) {
      a().drops(c) = tc.ownedA[c - 1] - '0';
      b().drops(c) = tc.ownedB[c - 1] - '0';
    }
    // Whichever board took the last drop, both boards' counts decide.
    for (int receiver : {0, 1}) {
      game.match.boardsSettled = tc.idleBefore;
      Side side = game.versusSide(receiver);
      resumeIfNoDrops(side);
      EXPECT_EQ(game.match.boardsSettled, tc.idleAfter) << "received by side " << receiver;
    }
  }
}

struct OverflowCase {
  int target;                  // the board that overflows
  Screen dialog;               // the winner's result dialog
  SoundPlayer voice;           // the winner's voice
};

// A drop into a column full up to row 9 lands in the OUT ZONE and the
// receiving side loses on the spot. The columns to its right are still served
// in the same tick once the dialog is closed, but a second overflow in that
// tick changes no result.
TEST_F(BoardDrops, OverflowLosesTheRound) {
  const std::vector<OverflowCase> cases = {
      {1, Screen::Player1Won, SoundPlayer::Player1Voice},
      {0, Screen::Player2Won, SoundPlayer::Player2Voice},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.target == 1 ? "board B overflows" : "board A overflows");
    Side target = game.versusSide(tc.target);
    SideState& loser = target.st;
    SideState& winner = *target.opponent;
    loser.board.clear();
    loser.landingRow.fill(1);
    loser.pendingDrops.fill(0);
    fillColumn(loser, 2, 10);
    fillColumn(loser, 5, 10);
    loser.drops(2) = 2;
    loser.drops(4) = 1;
    loser.drops(5) = 1;
    game.match.roundActive = 1;
    game.match.boardsSettled = 0;
    const int32_t winsBefore = winner.winCount;
    const int32_t loserWins = loser.winCount;
    frontend.dialogs.clear();
    frontend.played.clear();
    int32_t column4WhileOpen = -1;
    frontend.whileDialogOpen = [&] { column4WhileOpen = loser.board.at(4, 9); };

    dropPass(target);

    EXPECT_EQ(frontend.dialogs, std::vector<Screen>{tc.dialog});
    EXPECT_EQ(frontend.played, std::vector<SoundPlayer>{tc.voice});
    EXPECT_EQ(winner.winCount, winsBefore + 1);
    EXPECT_EQ(loser.winCount, loserWins);
    EXPECT_EQ(loser.lost, 0);  // consumed by the round end
    EXPECT_EQ(winner.lost, 0);
    EXPECT_EQ(game.match.roundActive, 0);
    EXPECT_EQ(loser.board.at(2, 10), MirrorDown);
    EXPECT_EQ(loser.drops(2), 2);  // the overflowing drop is not counted off
    EXPECT_EQ(column4WhileOpen, Empty);
    EXPECT_EQ(loser.board.at(4, 9), MirrorDown);
    EXPECT_EQ(loser.drops(4), 0);
    EXPECT_EQ(loser.board.at(5, 10), MirrorDown);

    dropPass(target);  // the round is over: nothing more arrives
    EXPECT_EQ(loser.drops(2), 2);
    EXPECT_EQ(frontend.dialogs.size(), 1u);
  }
}

// A column stacked up to row 8 with two drops owed: the first fills row 9,
// the next tick's overflows and player 1 wins.
TEST_F(BoardDrops, SecondDropIntoAColumnFilledByTheFirstOverflows) {
  fillColumn(b(), 6, 9);
  b().drops(6) = 2;
  Side target = B();
  dropPass(target);
  EXPECT_EQ(b().board.at(6, 9), MirrorDown);
  EXPECT_EQ(b().landing(6), 10);
  EXPECT_TRUE(frontend.dialogs.empty());
  mirrorPass(target);  // the mirror in row 9 copies the piece below
  gravityPass(target);
  dropPass(target);
  EXPECT_EQ(b().board.at(6, 10), MirrorDown);
  EXPECT_EQ(frontend.dialogs, std::vector<Screen>{Screen::Player1Won});
  EXPECT_EQ(a().winCount, 1);
}

}  // namespace
}  // namespace rindel::board_test
