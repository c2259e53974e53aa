#include "core/stages/supply.h"

namespace rindel {

void resetSupply(SupplyState& supply) {
  supply.masterQueue = supply.slotQueue;
  supply.slotCount.fill(1);
  supply.refillForward = 0;
}

void refreshSlotPieces(Side& side) {
  if (!isSet(side.mode.boardsIdle)) return;
  SupplyState& supply = side.st.supply;
  for (int s = 1; s <= kSlots; ++s) {
    const int32_t c = supply.count(s);
    if (c >= 1 && c <= kQueueLength) {
      supply.piece(s) = supply.queue(s, c);
    } else if (c == kSlotUsedUp) {
      supply.piece(s) = Exhausted;
    }
  }
}

void refillQueues(Side& side) {
  SupplyState& supply = side.st.supply;
  int32_t sum = 0;
  for (int32_t c : supply.slotCount) sum += c;
  if (sum != kSlots * 9) return;
  // Each slot hands out its sequence forwards, then backwards, and so on: the
  // first refill of a round reverses, the next one restores the order.
  if (supply.refillForward == 0) {
    for (int s = 1; s <= kSlots; ++s) {
      for (int p = 1; p <= kQueueLength; ++p) supply.queue(s, p) = supply.master(s, 9 - p);
    }
    supply.refillForward = 1;
  } else if (supply.refillForward == 1) {
    supply.slotQueue = supply.masterQueue;
    supply.refillForward = 0;
  }
  supply.slotCount.fill(1);
}

void showSlotPreview(Side& side, int s) {
  const int32_t v = side.st.supply.piece(s);
  if (v < Eye || v > Exhausted) return;
  side.view.slotPicture[s - 1] = pieceFrame(v);
  side.view.slotFrame[s - 1] = side.game.shell.currentPieceStill(v);
}

}  // namespace rindel
