#pragma once

#include "core/match/side.h"

namespace rindel {

// The round start's part of the supply: every slot starts over from the
// stage's own sequences, and the first refill of a round always reverses.
void resetSupply(SupplyState& supply);
// Recomputes what each slot offers; frozen while the boards are busy.
void refreshSlotPieces(Side& side);
// When all six slots are used up, all six sequences start again at once.
void refillQueues(Side& side);
// A used-up slot (1..6) cannot be taken from until the next refill.
bool slotUsedUp(const SupplyState& supply, int s);
// Hands out the piece slot s holds now and moves the slot on to its next one.
int32_t takeFromSlot(SupplyState& supply, int s);
// Slot s (1..6) copies the current animation frame of the piece it offers.
void showSlotPreview(Side& side, int s);

}  // namespace rindel
