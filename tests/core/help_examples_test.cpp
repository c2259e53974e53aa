// The visual help and the technique screen teach the mirror rules by
// example. Every example is played here on a real board with the game's own
// mirror pass: what the pass makes of the "before" picture must be exactly
// the "after" picture, so the help can never show a rule the game does not
// play.

#include <gtest/gtest.h>

#include <string>

#include "core/board/board.h"
#include "core/match/game.h"
#include "ui/forms/help_examples.h"

namespace rindel {
namespace {

using help::Example;

struct SilentFrontend : Frontend {};

std::string pieceName(int code) {
  static const char* names[] = {"Empty",    "Eye",        "Nose",        "Mouth",      "RightEar",
                                "LeftEar",  "MirrorUp",   "MirrorDown",  "MirrorRight", "MirrorLeft"};
  return code >= 0 && code <= 9 ? names[code] : "code " + std::to_string(code);
}

// Board cell of a patch cell: the patch stands on row 1 from column 1.
int boardRow(const Example& e, int rowFromTop) { return e.rows - rowFromTop; }

class HelpExamples : public ::testing::Test {
 protected:
  HelpExamples() {
    game.match.roundActive = 1;
    game.match.boardsSettled = 1;
  }

  // Lays the "before" picture on board A, as a settled board would hold it.
  void lay(const Example& e) {
    SideState& st = game.match.sideA;
    st.board.clear();
    st.landingRow.fill(1);
    for (int row = 0; row < e.rows; ++row)
      for (int col = 0; col < e.columns; ++col) {
        const int r = boardRow(e, row);
        st.board.at(col + 1, r) = e.beforeAt(col, row);
        if (e.beforeAt(col, row) != Empty) st.landing(col + 1) = r + 1;
      }
  }

  // Runs mirror passes until one changes nothing; returns how many changed.
  int passesUntilStill() {
    int changed = 0;
    for (int pass = 0; pass < 20; ++pass) {
      const Board was = game.match.sideA.board;
      Side side = game.versusSide(0);
      mirrorPass(side);
      if (game.match.sideA.board.cells == was.cells) return changed;
      ++changed;
    }
    ADD_FAILURE() << "the mirrors never came to rest";
    return changed;
  }

  void checkExample(const Example& e) {
    ASSERT_GE(e.columns, 1);
    ASSERT_LE(e.columns, kColumns);
    ASSERT_GE(e.rows, 1);
    ASSERT_LE(e.rows, 9);  // mirrors act on rows 1..9 only
    lay(e);
    // A picture of a board the game can show: nothing hangs above an empty
    // cell, so gravity has nothing to do and only the mirrors act.
    for (int col = 0; col < e.columns; ++col)
      for (int row = 0; row + 1 < e.rows; ++row)
        if (e.beforeAt(col, row) != Empty) {
          EXPECT_NE(e.beforeAt(col, row + 1), Empty) << "a piece hangs in the air in column " << col + 1;
        }

    EXPECT_GE(passesUntilStill(), 1) << "the example shows no change at all";
    const SideState& st = game.match.sideA;
    for (int row = 0; row < e.rows; ++row)
      for (int col = 0; col < e.columns; ++col)
        EXPECT_EQ(pieceName(st.board.at(col + 1, boardRow(e, row))), pieceName(e.afterAt(col, row)))
            << "column " << col + 1 << ", row " << row + 1 << " from the top of the picture";
    // Nothing outside the picture was touched.
    for (int c = 1; c <= kColumns; ++c)
      for (int r = 1; r <= kRows; ++r)
        if (c > e.columns || r > e.rows) {
          EXPECT_EQ(st.board.at(c, r), Empty);
        }
  }

  SilentFrontend frontend;
  Game game{frontend, "/rindel"};
};

TEST_F(HelpExamples, VisualHelpShowsWhatTheMirrorPassDoes) {
  for (size_t i = 0; i < help::kVisualHelpExamples.size(); ++i) {
    SCOPED_TRACE("visual help example " + std::to_string(i + 1));
    checkExample(help::kVisualHelpExamples[i]);
  }
}

TEST_F(HelpExamples, TechniquesShowWhatTheMirrorPassDoes) {
  for (size_t i = 0; i < help::kTechniqueExamples.size(); ++i) {
    SCOPED_TRACE("technique example " + std::to_string(i + 1));
    checkExample(help::kTechniqueExamples[i]);
  }
}

// Every piece a mirror can become from a face part is shown once per mirror
// in the visual help: the five face parts for each of the four mirrors.
TEST_F(HelpExamples, VisualHelpCoversEveryFacePartForEveryMirror) {
  for (int mirror = MirrorUp; mirror <= MirrorLeft; ++mirror)
    for (int part = Eye; part <= LeftEar; ++part) {
      int shown = 0;
      for (const Example& e : help::kVisualHelpExamples) {
        bool hasMirror = false, hasPart = false;
        for (int i = 0; i < e.columns * e.rows; ++i) {
          hasMirror |= e.before[i] == mirror;
          hasPart |= e.before[i] == part;
        }
        shown += hasMirror && hasPart;
      }
      EXPECT_EQ(shown, 1) << pieceName(mirror) << " with " << pieceName(part);
    }
}

}  // namespace
}  // namespace rindel
