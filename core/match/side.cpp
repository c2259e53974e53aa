#include "core/match/side.h"

namespace rindel {

void Side::renderBoard() {
  // Every cell is assigned anew: a piece shows its still, an empty cell its
  // column's tile, and an empty OUT ZONE cell lets the red label show through.
  for (int c = 1; c <= kColumns; ++c) {
    for (int r = 1; r <= kRows; ++r) {
      const int32_t v = st.board.at(c, r);
      if (v == Empty) {
        view.cell(c, r) = r == kOutZoneRow ? kNoPicture : emptyTile(c);
      } else if (v >= Eye && v <= MirrorLeft) {
        view.cell(c, r) = pieceStill(v, 'a');
      }
    }
  }
  hooks.boardRendered(screen, index);
}

}  // namespace rindel
