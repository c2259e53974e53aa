#pragma once

#include "core/match/side.h"

namespace rindel {

// The turn cycle of one side: its keys, the take and the placement.
void applyKey(Side& side, char key);

// The phase hand-over and the two ten-second countdowns of a side.
void startWhatPhase(Side& side);
void startWherePhase(Side& side);
void tickWhatCountdown(Side& side);
void tickWhereCountdown(Side& side);

// The shared pause shown over the slots and column strips of a screen.
void showPauseState(ModeFlags& mode, PlayView& view, bool training);

}  // namespace rindel
