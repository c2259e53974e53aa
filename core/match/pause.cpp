/*
 * Pauses and resumes the two play screens by changing the view's paused flag and the scheduler's
 * hold together. Game ignores keys while the flag is set.
 */
#include "core/match/pause.h"

#include "core/match/game.h"

namespace rindel {
namespace {

bool isPlayScreen(Screen screen) { return screen == Screen::Versus || screen == Screen::Training; }

}  // namespace

bool togglePause(Game& game, Screen screen) {
  if (!isPlayScreen(screen)) return false;
  PlayView& view = game.viewOf(screen);
  if (view.paused) {
    endPause(game, screen);
    return true;
  }
  // A pause can begin only during an active round, but the branch above ends one whatever the
  // round's state.
  if (!isSet(game.modeOf(screen).roundActive)) return false;
  view.paused = true;
  game.scheduler().hold(screen, true);
  return true;
}

bool isPaused(const Game& game, Screen screen) {
  if (screen == Screen::Versus) return game.versusView.paused;
  if (screen == Screen::Training) return game.trainingView.paused;
  return false;
}

void endPause(Game& game, Screen screen) {
  if (!isPlayScreen(screen)) return;
  PlayView& view = game.viewOf(screen);
  if (!view.paused) return;
  view.paused = false;
  game.scheduler().hold(screen, false);
}

}  // namespace rindel
