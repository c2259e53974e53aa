#include "core/board/board.h"

namespace rindel {

// Called with the receiving side. Only the start of the pass checks the round:
// when an overflow ends it, the columns after the overflowing one are still
// served in the same tick, but no second loss can follow.
void dropPass(Side& target) {
  if (!isSet(target.mode.roundActive)) return;
  for (int c = 1; c <= kColumns; ++c) deliverDrop(target, c);
}

// The receiver of a drop into the OUT ZONE loses the round.
void deliverDrop(Side& target, int c) {
  int32_t& owed = target.st.drops(c);
  const bool last = owed == 1;
  switch (position::deliver(positionOf(target), owed, c)) {
    case position::Drop::Overflow:
      target.renderBoard();
      if (isSet(target.mode.roundActive)) {
        target.st.lost = 1;
        target.view.roundEnd = RoundEnd::Overflow;
        target.endRound();
      }
      break;
    case position::Drop::Delivered:
      target.renderBoard();
      if (last) resumeIfNoDrops(target);
      break;
    case position::Drop::Nothing:
      break;
  }
}

// The attack pauses both players until every drop of both directions is in.
void resumeIfNoDrops(Side& side) {
  for (const SideState* s : {&side.st, side.opponent}) {
    if (s == nullptr) continue;
    for (int32_t n : s->pendingDrops)
      if (n != 0) return;
  }
  side.mode.boardsSettled = 1;
}

}  // namespace rindel
