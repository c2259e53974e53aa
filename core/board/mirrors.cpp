#include "core/board/board.h"

namespace rindel {

void mirrorPass(Side& side) {
  if (!isSet(side.mode.roundActive)) return;
  for (int c = 1; c <= kColumns; ++c)
    for (int r = 1; r <= kTopPlayRow; ++r) mirrorCell(side, c, r);
}

void mirrorCell(Side& side, int c, int r) {
  switch (position::mirror(positionOf(side), c, r)) {
    case position::Mirror::Copied:
      side.mode.boardsSettled = 0;
      side.renderBoard();
      side.mode.boardsSettled = 1;
      break;
    case position::Mirror::InTheAir:
      // A dropped mirror still in the air holds the game paused until it has
      // fallen; gravity releases the pause when it moves it.
      side.mode.boardsSettled = 0;
      break;
    case position::Mirror::Nothing:
      break;
  }
}

}  // namespace rindel
