#include "core/board/board.h"

namespace rindel {

// Called with the receiving side. Only the start of the pass checks the round:
// when an overflow ends it, the columns after the overflowing one are still
// served in the same tick, but no second loss can follow.
void dropPass(Side& target) {
  if (!isSet(target.mode.roundActive)) return;
  for (int c = 1; c <= kColumns; ++c) deliverDrop(target, c);
}

// The pieces owed to a column come in through row 9 one at a time: each waits
// until the previous one has fallen out of row 9. A column already full up to
// row 9 has no room left, so the drop lands in the OUT ZONE and the receiver
// loses the round.
void deliverDrop(Side& target, int c) {
  int32_t& owed = target.st.drops(c);
  if (owed < 1) return;
  const int32_t h = target.st.landing(c);
  if (h == kOutZoneRow) {
    target.st.board.at(c, kOutZoneRow) = MirrorDown;
    target.renderBoard();
    if (isSet(target.mode.roundActive)) {
      target.st.lost = 1;
      target.view.roundEnd = RoundEnd::Overflow;
      target.endRound();
    }
    return;
  }
  if (target.st.board.at(c, kTopPlayRow) != Empty) return;
  const bool last = owed == 1;
  owed -= 1;
  target.st.board.at(c, kTopPlayRow) = MirrorDown;
  if (h == kTopPlayRow) target.st.landing(c) = kOutZoneRow;
  target.renderBoard();
  if (last) resumeIfNoDrops(target);
}

// The attack pauses both players until every drop of both directions is in.
void resumeIfNoDrops(Side& side) {
  for (const SideState* s : {&side.st, side.opponent}) {
    if (s == nullptr) continue;
    for (int32_t n : s->pendingDrops)
      if (n != 0) return;
  }
  side.mode.boardsIdle = 1;
}

}  // namespace rindel
