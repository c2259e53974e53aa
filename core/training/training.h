#pragma once

#include "core/match/game.h"

namespace rindel {

// The one-player rules on top of the versus ones: a norm to reach and a
// clock that drops a mirror into every column whenever it runs out.
void checkNorm(Game& game);
void tickStageTime(Game& game);
void dropMirrors(Game& game);

}  // namespace rindel
