#include "core/board/board.h"

namespace rindel {

void gravityPass(Side& side) {
  if (!isSet(side.mode.roundActive)) return;
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kTopPlayRow; ++r) settleCell(side, c, r);
}

// Each move is drawn at once; the board is busy only while it moves.
void settleCell(Side& side, int c, int r) {
  if (!position::settle(positionOf(side), c, r)) return;
  side.mode.boardsSettled = 0;
  side.renderBoard();
  side.mode.boardsSettled = 1;
}

void landingRowCorrection(Side& side) {
  if (!isSet(side.mode.roundActive)) return;
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kTopPlayRow; ++r) lowerLandingRow(side, c, r);
}

void lowerLandingRow(Side& side, int c, int r) { position::lowerLanding(positionOf(side), c, r); }

}  // namespace rindel
