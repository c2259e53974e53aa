#pragma once
// The pictures of the visual help and the technique screen as plain data:
// each example is a small patch of board before the mirrors have acted, an
// arrow, and the same patch after. The screens draw them from here, and the
// engine's tests run the game's own mirror pass over every "before" and
// compare it with the "after", so the help can never teach a rule the game
// does not play. Plain C++ on purpose: no Qt, so the engine tests can use it.

#include <array>
#include <cstdint>

#include "core/match/pieces.h"

namespace rindel::help {

// Board cells are 32 x 24 pixels; examples are drawn on the same grid.
constexpr int kCellWidth = 32;
constexpr int kCellHeight = 24;

enum class Arrow : int8_t {
  Right,  // 32 x 32: red arrow right on dark grey
  Down,   // 32 x 24: the play screens' slot cursor
};

constexpr int kMaxExampleCells = 27;  // the largest patch is 3 columns by 7 rows

struct Example {
  int columns;  // 1..6, as board columns from the left
  int rows;     // 1..9, as board rows; the patch stands on the bottom row
  int beforeLeft, beforeTop;
  int afterLeft, afterTop;
  Arrow arrow;
  int arrowLeft, arrowTop;
  // Row by row, the top row first, each row from the left.
  std::array<PieceCode, kMaxExampleCells> before{};
  std::array<PieceCode, kMaxExampleCells> after{};

  constexpr PieceCode beforeAt(int col, int rowFromTop) const { return before[rowFromTop * columns + col]; }
  constexpr PieceCode afterAt(int col, int rowFromTop) const { return after[rowFromTop * columns + col]; }
};

namespace detail {

// Two cells side by side, drawn on one line; the arrow sits 8 pixels higher
// because it is 32 pixels tall against the cells' 24.
constexpr Example sideBySide(int top, int beforeLeft, int arrowLeft, int afterLeft, PieceCode b1, PieceCode b2,
                             PieceCode a1, PieceCode a2) {
  Example e{2, 1, beforeLeft, top, afterLeft, top, Arrow::Right, arrowLeft, top - 8};
  e.before[0] = b1;
  e.before[1] = b2;
  e.after[0] = a1;
  e.after[1] = a2;
  return e;
}

// Two cells one above the other (top cell first); the arrow is centred on
// the pair.
constexpr Example stacked(int top, int beforeLeft, int arrowLeft, int afterLeft, PieceCode bTop, PieceCode bBottom,
                          PieceCode aTop, PieceCode aBottom) {
  Example e{1, 2, beforeLeft, top, afterLeft, top, Arrow::Right, arrowLeft, top + 8};
  e.before[0] = bTop;
  e.before[1] = bBottom;
  e.after[0] = aTop;
  e.after[1] = aBottom;
  return e;
}

// A nine-high column: the part on top, five MirrorUp under it and three of
// the part at the bottom. The mirrors copy one per pass, top first, until
// the column is a nine-high run.
constexpr Example columnChain(int left, PieceCode part) {
  Example e{1, 9, left, 8, left + 64, 8, Arrow::Right, left + 32, 104};
  for (int r = 0; r < 9; ++r) {
    e.before[r] = (r >= 1 && r <= 5) ? MirrorUp : part;
    e.after[r] = part;
  }
  return e;
}

// A six-wide row, drawn again 48 pixels lower with the down arrow between.
// With the part on the left, MirrorLeft follow it; with the part on the
// right, MirrorRight lead up to it.
constexpr Example rowChain(int left, int top, PieceCode part, bool partOnLeft) {
  Example e{6, 1, left, top, left, top + 48, Arrow::Down, left + 80, top + 24};
  for (int c = 0; c < 6; ++c) {
    const bool isPart = partOnLeft ? c == 0 : c == 5;
    e.before[c] = isPart ? part : (partOnLeft ? MirrorLeft : MirrorRight);
    e.after[c] = part;
  }
  return e;
}

// Three columns, seven rows: two pairs of mirrors facing right in the middle
// row complete two seven-high columns. `first` and `second` fill the first
// two columns, `third` the lower part of the third column. The mirror in
// the second column copies the third column's piece; the first then copies
// that copy, so with ears the two swap back and forth and each column stays
// one ear all the way up.
constexpr Example sevenHighBlock(int top, int arrowTop, PieceCode first, PieceCode second, PieceCode third) {
  Example e{3, 7, 440, top, 568, top, Arrow::Right, 536, arrowTop};
  for (int r = 0; r < 7; ++r) {
    const int i = r * 3;
    if (r < 3) {
      e.before[i] = first;
      e.before[i + 1] = second;
      e.before[i + 2] = Empty;
    } else if (r == 3) {
      e.before[i] = MirrorRight;
      e.before[i + 1] = MirrorRight;
      e.before[i + 2] = third;
    } else {
      e.before[i] = first;
      e.before[i + 1] = second;
      e.before[i + 2] = third;
    }
    e.after[i] = first;
    e.after[i + 1] = second;
    e.after[i + 2] = e.before[i + 2];
  }
  return e;
}

}  // namespace detail

// The visual help: what each of the four mirrors makes of its neighbour.
constexpr std::array<Example, 22> kVisualHelpExamples = {
    // A piece with a MirrorLeft to its right.
    detail::sideBySide(8, 8, 72, 104, RightEar, MirrorLeft, RightEar, LeftEar),
    detail::sideBySide(56, 8, 72, 104, LeftEar, MirrorLeft, LeftEar, RightEar),
    detail::sideBySide(104, 8, 72, 104, Mouth, MirrorLeft, Mouth, Mouth),
    detail::sideBySide(152, 8, 72, 104, Nose, MirrorLeft, Nose, Nose),
    detail::sideBySide(200, 8, 72, 104, Eye, MirrorLeft, Eye, Eye),
    // A MirrorRight with something to its right.
    detail::sideBySide(8, 192, 256, 288, MirrorRight, RightEar, LeftEar, RightEar),
    detail::sideBySide(56, 192, 256, 288, MirrorRight, LeftEar, RightEar, LeftEar),
    detail::sideBySide(104, 192, 256, 288, MirrorRight, Mouth, Mouth, Mouth),
    detail::sideBySide(152, 192, 256, 288, MirrorRight, Nose, Nose, Nose),
    detail::sideBySide(200, 192, 256, 288, MirrorRight, Eye, Eye, Eye),
    detail::sideBySide(248, 192, 256, 288, MirrorRight, MirrorLeft, MirrorLeft, MirrorLeft),
    // A piece above a MirrorUp.
    detail::stacked(8, 376, 408, 440, RightEar, MirrorUp, RightEar, LeftEar),
    detail::stacked(80, 376, 408, 440, LeftEar, MirrorUp, LeftEar, RightEar),
    detail::stacked(152, 376, 408, 440, Mouth, MirrorUp, Mouth, Mouth),
    detail::stacked(224, 376, 408, 440, Nose, MirrorUp, Nose, Nose),
    detail::stacked(296, 376, 408, 440, Eye, MirrorUp, Eye, Eye),
    // A MirrorDown above something.
    detail::stacked(8, 496, 528, 560, MirrorDown, RightEar, LeftEar, RightEar),
    detail::stacked(80, 496, 528, 560, MirrorDown, LeftEar, RightEar, LeftEar),
    detail::stacked(152, 496, 528, 560, MirrorDown, Mouth, Mouth, Mouth),
    detail::stacked(224, 496, 528, 560, MirrorDown, Nose, Nose, Nose),
    detail::stacked(296, 496, 528, 560, MirrorDown, Eye, Eye, Eye),
    detail::stacked(368, 496, 528, 560, MirrorDown, MirrorUp, MirrorUp, MirrorUp),
};

// The technique screen: mirror chains that build long runs.
constexpr std::array<Example, 11> kTechniqueExamples = {
    detail::columnChain(8, Eye),
    detail::columnChain(128, Nose),
    detail::columnChain(248, Mouth),
    detail::rowChain(8, 248, Eye, true),
    detail::rowChain(224, 248, Eye, false),
    detail::rowChain(8, 344, Nose, true),
    detail::rowChain(224, 344, Nose, false),
    detail::rowChain(8, 440, Mouth, true),
    detail::rowChain(224, 440, Mouth, false),
    detail::sevenHighBlock(8, 80, RightEar, LeftEar, RightEar),
    detail::sevenHighBlock(200, 272, Eye, Eye, Eye),
};

}  // namespace rindel::help
