#pragma once
#include "core/match/frontend.h"

namespace rindel {

class Game;

// The player's pause of a play screen (MainForm or SubForm). While paused,
// every periodic task of that screen holds on the game's clock (countdowns,
// the stage clock, gravity, drops), and the players' keys do nothing; the
// other screens go on, so the title's animation keeps moving. Resuming picks
// every task up exactly where it stopped, to the tick.
//
// Only a round in progress can be paused. Choosing a stage or leaving the
// screen ends the pause first: the new round, or the next visit, starts on a
// running clock. The music is left as it is.

// Pauses or resumes; false (nothing changes) when no round is in progress
// or the screen is not a play screen.
bool togglePause(Game& game, Screen screen);
bool isPaused(const Game& game, Screen screen);
// Resumes when paused; does nothing otherwise.
void endPause(Game& game, Screen screen);

}  // namespace rindel
