#include "core/board/board.h"

namespace rindel {

void mirrorPass(Side& side) {
  if (!isSet(side.mode.roundActive)) return;
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kTopPlayRow; ++r) mirrorCell(side, c, r);
}

namespace {

// What a mirror shows of a piece: the piece itself, but an ear seen in a
// mirror is the other ear.
int32_t reflected(int32_t piece) {
  if (piece == RightEar) return LeftEar;
  if (piece == LeftEar) return RightEar;
  return piece;
}

void copyInto(Side& side, int c, int r, int32_t faced) {
  side.mode.boardsIdle = 0;
  side.st.board.at(c, r) = reflected(faced);
  side.renderBoard();
  side.mode.boardsIdle = 1;
}

}  // namespace

// A mirror becomes a copy of the cell it faces, so a mirror at the end of a
// line, facing it, makes the line one longer. A mirror never copies one facing
// its own way, and a MirrorUp copies neither vertical mirror. A copy is seen at
// once by the cells visited later in the pass, which is why a stack of
// MirrorDown turns in one pass while a stack of MirrorUp turns one mirror per
// pass, the top one first.
void mirrorCell(Side& side, int c, int r) {
  const int32_t m = side.st.board.at(c, r);
  if (m == MirrorUp) {
    if (r >= kTopPlayRow) return;  // the OUT ZONE above is never copied
    const int32_t f = side.st.board.at(c, r + 1);
    if (f != Empty && f != MirrorUp && f != MirrorDown) copyInto(side, c, r, f);
  } else if (m == MirrorDown) {
    if (r < 2) return;
    const int32_t f = side.st.board.at(c, r - 1);
    if (f == Empty) {
      // A dropped mirror still in the air holds the game paused until it has
      // fallen; gravity releases the pause when it moves it.
      side.mode.boardsIdle = 0;
    } else if (f != MirrorDown) {
      copyInto(side, c, r, f);
    }
  } else if (m == MirrorRight) {
    if (c > 5) return;
    const int32_t f = side.st.board.at(c + 1, r);
    if (f != Empty && f != MirrorRight) copyInto(side, c, r, f);
  } else if (m == MirrorLeft) {
    if (c < 2) return;
    const int32_t f = side.st.board.at(c - 1, r);
    if (f != Empty && f != MirrorLeft) copyInto(side, c, r, f);
  }
}

}  // namespace rindel
