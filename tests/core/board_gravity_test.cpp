#include <algorithm>

#include "tests/core/board_fixture.h"

namespace rindel::board_test {
namespace {

using BoardGravity = BoardFixture;

void setLanding(SideState& st, const std::vector<int32_t>& landing) {
  std::copy(landing.begin(), landing.end(), st.landingRow.begin());
}

struct GravityCase {
  const char* name;
  Rows before;
  std::vector<int32_t> landing;  // as a clearing or a drop left them
  Rows after;
  std::vector<int32_t> landingAfter;
  bool moves;
};

// One gravity pass brings every piece above a gap down onto its column's
// stack, keeping their order, and raises the landing row once per piece; a
// move redraws the board and leaves the game unpaused.
TEST_F(BoardGravity, OnePassClosesEveryGap) {
  const std::vector<GravityCase> cases = {
      {"three pieces above a cleared run of four",
       {"030000", "020000", "010000", "000000", "000000", "000000", "000000"},
       {1, 1, 1, 1, 1, 1},
       {"030000", "020000", "010000"},
       {1, 4, 1, 1, 1, 1},
       true},
      {"a dropped mirror in row 9 falls onto a stack of two",
       {"000700", "000000", "000000", "000000", "000000", "000000", "000000", "000200", "000100"},
       {1, 1, 1, 3, 1, 1},
       {"000700", "000200", "000100"},
       {1, 1, 1, 4, 1, 1},
       true},
      {"every column in one pass, mirrors fall like any piece",
       {"900006", "000000", "000000", "000000", "000000", "000000", "000000", "000000", "000000"},
       {1, 1, 1, 1, 1, 1},
       {"900006"},
       {2, 1, 1, 1, 1, 2},
       true},
      {"a settled stack stays",
       {"100000", "200000"},
       {3, 1, 1, 1, 1, 1},
       {"100000", "200000"},
       {3, 1, 1, 1, 1, 1},
       false},
      {"a piece in the OUT ZONE never moves",
       {"400000", "000000", "000000", "000000", "000000", "000000", "000000", "000000", "000000",
        "000000"},
       {1, 1, 1, 1, 1, 1},
       {"400000", "000000", "000000", "000000", "000000", "000000", "000000", "000000", "000000",
        "000000"},
       {1, 1, 1, 1, 1, 1},
       false},
  };
  for (const auto& tc : cases) {
    SCOPED_TRACE(tc.name);
    loadBoard(a(), tc.before);
    setLanding(a(), tc.landing);
    game.match.boardsSettled = 0;
    frontend.renders = 0;
    Side side = A();
    gravityPass(side);
    EXPECT_EQ(boardRows(a()), fullRows(tc.after));
    EXPECT_EQ(landingRows(a()), tc.landingAfter);
    EXPECT_EQ(game.match.boardsSettled, tc.moves ? 1 : 0);
    EXPECT_EQ(frontend.renders > 0, tc.moves);
  }
}

// A gravity move ends the pause on its own, even while the opponent is still
// owed drops.
TEST_F(BoardGravity, MoveUnpausesWhileDropsArePending) {
  loadBoard(b(), {"000070", "000000"});
  b().landing(5) = 1;
  b().drops(5) = 2;
  game.match.boardsSettled = 0;
  Side side = B();
  gravityPass(side);
  EXPECT_EQ(b().board.at(5, 1), MirrorDown);
  EXPECT_EQ(game.match.boardsSettled, 1);
  EXPECT_EQ(frontend.renderedSides, std::vector<int>{1});
}

// A column whose landing row stands above a hole (a row cleared low down, then
// a column run above it cleared before gravity ran) is left alone by gravity
// until the correction lowers the landing row to the hole.
TEST_F(BoardGravity, CorrectionLowersLandingRowToTheHole) {
  loadBoard(a(), {"001000", "002000", "003000", "000000", "004000"});
  a().landing(3) = 6;
  Side side = A();

  gravityPass(side);
  EXPECT_EQ(a().board.at(3, 3), Mouth);
  EXPECT_EQ(a().landing(3), 6);
  EXPECT_EQ(frontend.renders, 0);

  landingRowCorrection(side);
  EXPECT_EQ(a().landing(3), 2);
  EXPECT_EQ(boardRows(a()), fullRows({"001000", "002000", "003000", "000000", "004000"}));
  EXPECT_EQ(frontend.renders, 0);

  gravityPass(side);
  EXPECT_EQ(boardRows(a()), fullRows({"001000", "002000", "003000", "004000"}));
  EXPECT_EQ(a().landing(3), 5);
}

// The correction only ever lowers a landing row and looks at rows 1 to 9:
// a full column keeps 10 or 11, a settled one keeps its value.
TEST_F(BoardGravity, CorrectionNeverRaisesALandingRow) {
  loadBoard(a(), {"100000", "110000", "110000", "110000", "110000", "110000", "110000", "110000",
                  "110000", "110000"});
  a().landing(1) = 11;
  a().landing(2) = 10;
  a().landing(3) = 1;
  game.match.boardsSettled = 0;
  Side side = A();
  landingRowCorrection(side);
  EXPECT_EQ(landingRows(a()), (std::vector<int32_t>{11, 10, 1, 1, 1, 1}));
  EXPECT_EQ(game.match.boardsSettled, 0);
}

// Every board pass acts only while a round is running, and only a flag of
// exactly 1 counts as running.
TEST_F(BoardGravity, NoPassActsOutsideARound) {
  using Pass = void (*)(Side&);
  const std::vector<std::pair<const char*, Pass>> passes = {
      {"gravity", gravityPass},     {"correction", landingRowCorrection}, {"mirrors", mirrorPass},
      {"columns", columnRunPass},   {"rows", rowRunPass},                 {"drops", dropPass},
  };
  // Something for every pass to do: a piece to fall in column 1, a landing
  // row to lower in column 2, a mirror to copy in row 4, a row run in row 5,
  // a column run in column 6 and a drop owed to column 2.
  const Rows board = {"111100", "000081", "000001", "000001", "000001"};
  const std::vector<int32_t> landing = {1, 6, 6, 6, 5, 5};
  for (int32_t flag : {0, 2}) {
    for (const auto& [name, pass] : passes) {
      SCOPED_TRACE(std::string(name) + " with roundActive " + std::to_string(flag));
      loadBoard(a(), board);
      setLanding(a(), landing);
      a().drops(2) = 1;
      game.match.roundActive = flag;
      game.match.boardsSettled = 1;
      frontend.renders = 0;
      Side side = A();
      pass(side);
      EXPECT_EQ(boardRows(a()), fullRows(board));
      EXPECT_EQ(landingRows(a()), landing);
      EXPECT_EQ(a().drops(2), 1);
      EXPECT_EQ(a().score, 0);
      EXPECT_EQ(game.match.boardsSettled, 1);
      EXPECT_EQ(frontend.renders, 0);
    }
  }
}

}  // namespace
}  // namespace rindel::board_test
