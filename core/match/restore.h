#pragma once

namespace rindel {

class Game;

// What a player earned or chose in an earlier session, put back through the
// same steps the game takes when it happens in play, so a restored start
// and a script replaying it reach the same state.

constexpr int kFirstUnlockableStage = 2;   // stage 1 is always open
constexpr int kLastUnlockableStage = 14;   // winning stage 13 opens 14

// Opens training stage n (2..14) as winning stage n-1 does; false for any
// other stage.
bool unlockTrainingStage(Game& game, int n);
bool trainingStageUnlocked(const Game& game, int n);
// Closes stages 2..14 again, as at a first start (the player erased the
// record). A round under way on one of them goes on.
void lockTrainingStages(Game& game);

// Chooses the training character (1 or 2) as its menu item does. The choice
// opens the character's voices from the start directory, which is known
// only once the title's start-up step has run: until then the choice waits
// and that step makes it. False for any other character.
bool restoreCharacter(Game& game, int character);

}  // namespace rindel
