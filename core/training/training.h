#pragma once

#include "core/match/side.h"

namespace rindel {

// The one board of the training screen with the mode's own state: the norm,
// the stage clock and the middle panel that shows them.
struct TrainingRound {
  TrainingState& state;
  PlayView& view;
  Side side;
};

// The one-player rules on top of the versus ones: a norm to reach and a
// clock that drops a mirror into every column whenever it runs out.
void checkNorm(TrainingRound& round);
void tickStageTime(TrainingRound& round);
void dropMirrors(TrainingRound& round);

}  // namespace rindel
