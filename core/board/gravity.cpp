#include "core/board/board.h"

namespace rindel {

void gravityPass(Side& side) {
  if (!isSet(side.mode.roundActive)) return;
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kTopPlayRow; ++r) settleCell(side, c, r);
}

// A piece above its column's landing row drops straight onto the stack. The
// landing row rises with every move, so the pieces above a gap, visited later
// in the same pass from the bottom up, follow it down in their order and the
// whole gap closes in one tick. Row 10 is never looked at: a piece that has
// reached the OUT ZONE stays there.
void settleCell(Side& side, int c, int r) {
  const int32_t piece = side.st.board.at(c, r);
  if (piece == Empty) return;
  const int32_t h = side.st.landing(c);
  if (h >= r) return;
  side.mode.boardsIdle = 0;
  side.st.board.at(c, h) = piece;
  side.st.board.at(c, r) = Empty;
  side.st.landing(c) = h + 1;
  side.renderBoard();
  side.mode.boardsIdle = 1;
}

void landingRowCorrection(Side& side) {
  if (!isSet(side.mode.roundActive)) return;
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kTopPlayRow; ++r) lowerLandingRow(side, c, r);
}

// A row clear sets the landing rows to its row even where a column clear lower
// down has already emptied cells beneath it; pulling the landing row back to
// the lowest hole lets gravity fill that hole on its next pass.
void lowerLandingRow(Side& side, int c, int r) {
  if (side.st.board.at(c, r) == Empty && r < side.st.landing(c)) side.st.landing(c) = r;
}

}  // namespace rindel
