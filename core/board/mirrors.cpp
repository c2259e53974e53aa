#include "core/board/board.h"

namespace rindel {

void mirrorPass(Side& side) {
  if (!side.mode.roundActive) return;
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kTopPlayRow; ++r) mirrorCell(side, c, r);
}

void mirrorCell(Side& side, int c, int r) {
  switch (position::mirror(positionOf(side), c, r)) {
    case position::Mirror::Copied:
      side.mode.boardsSettled = false;
      side.renderBoard();
      side.mode.boardsSettled = true;
      break;
    case position::Mirror::InTheAir:
      // A dropped mirror still in the air holds the game paused until it has
      // fallen; gravity releases the pause when it moves it.
      side.mode.boardsSettled = false;
      break;
    case position::Mirror::Nothing:
      break;
  }
}

}  // namespace rindel
