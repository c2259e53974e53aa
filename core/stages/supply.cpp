#include "core/stages/supply.h"

namespace rindel {

void resetSupply(SupplyState& supply) {
  supply.masterQueue = supply.slotQueue;
  supply.slotCount.fill(1);
  supply.refillForward = 0;
}

void refreshSlotPieces(Side& side) {
  if (!isSet(side.mode.boardsSettled)) return;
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
  if (sum != kSlots * kSlotUsedUp) return;
  // Each slot hands out its sequence forwards, then backwards, and so on: the
  // first refill of a round reverses, the next one restores the order.
  if (supply.refillForward == 0) {
    for (int s = 1; s <= kSlots; ++s) {
      for (int p = 1; p <= kQueueLength; ++p) supply.queue(s, p) = supply.master(s, kQueueLength + 1 - p);
    }
    supply.refillForward = 1;
  } else if (supply.refillForward == 1) {
    supply.slotQueue = supply.masterQueue;
    supply.refillForward = 0;
  }
  supply.slotCount.fill(1);
}

bool slotUsedUp(const SupplyState& supply, int s) { return supply.count(s) == kSlotUsedUp; }

int32_t takeFromSlot(SupplyState& supply, int s) {
  // The offer on show may be up to one refresh old (a refill or a pause in
  // between); hand out what the slot really holds now, so that a take never
  // serves a used-up marker or the piece of a previous pass.
  const int32_t count = supply.count(s);
  const int32_t piece = count >= 1 && count <= kQueueLength ? supply.queue(s, count) : supply.piece(s);
  supply.count(s) = count + 1;
  return piece;
}

void showSlotPreview(Side& side, int s) {
  const int32_t v = side.st.supply.piece(s);
  if (v < Eye || v > Exhausted) return;
  side.view.slotPicture[s - 1] = pieceFrame(v);
  side.view.slotFrame[s - 1] = side.hooks.currentPieceStill(v);
}

}  // namespace rindel
