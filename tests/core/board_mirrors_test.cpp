#include "tests/core/board_fixture.h"

namespace rindel::board_test {
namespace {

using BoardMirrors = BoardFixture;

struct MirrorCase {
  const char* name;
  Rows before;
  std::vector<Rows> afterEachPass;  // the board after pass 1, 2, ...
};

// A mirror becomes a copy of the cell it faces (an ear becomes the other ear);
// each copy is seen by the cells visited later in the same pass, columns left
// to right and rows bottom up. A copy redraws and unpauses; a pass with
// nothing to copy leaves the board, the redraws and the pause alone.
TEST_F(BoardMirrors, CopyRulesAndVisitingOrder) {
  const std::vector<MirrorCase> cases = {
      {"MirrorUp copies the part above", {"100000", "600000"}, {{"100000", "100000"}}},
      {"MirrorDown copies the part below", {"070000", "030000"}, {{"030000", "030000"}}},
      {"MirrorRight copies the right ear as a left ear", {"084000"}, {{"054000"}}},
      {"MirrorLeft copies the left ear as a right ear", {"005900"}, {{"005400"}}},
      {"MirrorUp copies a sideways mirror above", {"800000", "600000"}, {{"800000", "800000"}}},
      {"MirrorUp does not copy MirrorUp", {"600000", "600000"}, {{"600000", "600000"}}},
      {"MirrorUp in row 9 never looks at the OUT ZONE",
       {"100000", "600000", "100000", "100000", "100000", "100000", "100000", "100000", "100000",
        "100000"},
       {{"100000", "600000", "100000", "100000", "100000", "100000", "100000", "100000", "100000",
         "100000"}}},
      {"MirrorUp under MirrorDown: the upper one turns", {"700000", "600000"},
       {{"600000", "600000"}}},
      {"MirrorDown does not copy MirrorDown", {"700000", "700000"}, {{"700000", "700000"}}},
      {"a sideways mirror does not copy one facing its own way", {"880990"}, {{"880990"}}},
      {"MirrorDown in row 1 never changes", {"700000"}, {{"700000"}}},
      {"MirrorRight next to MirrorLeft: both end facing left", {"890000"}, {{"990000"}}},
      {"MirrorLeft copies MirrorUp to its left", {"690000"}, {{"660000"}}},
      {"a mirror that copied MirrorDown faces down from the next pass on", {"870000", "120000"},
       {{"720000", "120000"}, {"120000", "120000"}}},
      {"mirrors at the edges face off the board", {"910018"}, {{"910018"}}},
      {"a stack of MirrorDown on a part turns in one pass", {"700000", "700000", "700000", "200000"},
       {{"200000", "200000", "200000", "200000"}}},
      {"a stack of MirrorUp under a part turns top first, one per pass",
       {"300000", "600000", "600000", "600000"},
       {{"300000", "300000", "600000", "600000"},
        {"300000", "300000", "300000", "600000"},
        {"300000", "300000", "300000", "300000"}}},
      {"a chain of MirrorLeft right of a part turns in one pass", {"199900"}, {{"111100"}}},
      {"a chain of MirrorRight left of a part turns rightmost first", {"888200"},
       {{"882200"}, {"822200"}, {"222200"}}},
      {"ears alternate along a chain", {"499900"}, {{"454500"}}},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    loadBoard(a(), tc.before);
    Rows previous = fullRows(tc.before);
    for (size_t pass = 0; pass < tc.afterEachPass.size(); ++pass) {
      SCOPED_TRACE("pass " + std::to_string(pass + 1));
      game.match.boardsSettled = 0;
      frontend.renders = 0;
      Side side = A();
      mirrorPass(side);
      const Rows expected = fullRows(tc.afterEachPass[pass]);
      const bool copied = expected != previous;
      EXPECT_EQ(boardRows(a()), expected);
      EXPECT_EQ(game.match.boardsSettled, copied ? 1 : 0);
      EXPECT_EQ(frontend.renders > 0, copied);
      previous = expected;
    }
  }
}

// A dropped MirrorDown above an empty cell pauses the game without changing
// anything; the pause lasts until gravity has moved it, and only then does it
// copy what it landed on.
TEST_F(BoardMirrors, MirrorDownInTheAirPausesUntilItHasFallen) {
  loadBoard(a(), {"070000", "000000", "000000", "000000", "000000", "000000", "000000", "000000",
                  "040000"});
  a().landing(2) = 2;
  Side side = A();

  mirrorPass(side);
  EXPECT_EQ(game.match.boardsSettled, 0);
  EXPECT_EQ(a().board.at(2, 9), MirrorDown);
  EXPECT_EQ(frontend.renders, 0);

  game.match.boardsSettled = 1;  // even if something else had released the pause
  mirrorPass(side);
  EXPECT_EQ(game.match.boardsSettled, 0);

  gravityPass(side);
  EXPECT_EQ(boardRows(a()), fullRows({"070000", "040000"}));
  EXPECT_EQ(game.match.boardsSettled, 1);

  mirrorPass(side);
  EXPECT_EQ(boardRows(a()), fullRows({"050000", "040000"}));
  EXPECT_EQ(game.match.boardsSettled, 1);
}

// The training board follows the same copying rules under its own pause flag.
TEST_F(BoardMirrors, TrainingBoardUsesItsOwnFlags) {
  loadBoard(t(), {"700000", "000000", "400000"});
  game.training.boardsSettled = 1;
  Side side = T();
  mirrorPass(side);
  EXPECT_EQ(game.training.boardsSettled, 0);
  EXPECT_EQ(game.match.boardsSettled, 1);
  t().board.at(1, 2) = MirrorDown;
  t().board.at(1, 3) = Empty;
  mirrorPass(side);
  EXPECT_EQ(boardRows(t()), fullRows({"500000", "400000"}));
  EXPECT_EQ(game.training.boardsSettled, 1);
}

}  // namespace
}  // namespace rindel::board_test
