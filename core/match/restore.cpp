/*
 * Puts earlier progress back by setting the training menu's stageEnabled flags directly and by
 * passing a character choice on to Game.
 */
#include "core/match/restore.h"

#include "core/match/game.h"

namespace rindel {

bool unlockTrainingStage(Game& game, int n) {
  if (n < kFirstUnlockableStage || n > kLastUnlockableStage) return false;
  game.trainingView.menu.stageEnabled[n] = true;
  return true;
}

bool trainingStageUnlocked(const Game& game, int n) {
  // The range is tested before the array is read; stage 15 gives false although its menu item
  // starts enabled.
  return n >= 1 && n <= kLastUnlockableStage && game.trainingView.menu.stageEnabled[n];
}

void lockTrainingStages(Game& game) {
  for (int n = kFirstUnlockableStage; n <= kLastUnlockableStage; ++n) game.trainingView.menu.stageEnabled[n] = false;
}

bool restoreCharacter(Game& game, int character) {
  if (character != 1 && character != 2) return false;
  if (!game.shell.buttonsEnabled) {
    // A later call overwrites a waiting choice, so the last one counts.
    game.shell.pendingCharacter = character;
    return true;
  }
  if (character == 1) {
    game.chooseFirstCharacter();
  } else {
    game.chooseSecondCharacter();
  }
  return true;
}

}  // namespace rindel
