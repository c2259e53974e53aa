#include "core/match/pause.h"

#include "core/match/game.h"

namespace rindel {
namespace {

bool isPlayScreen(FormId screen) { return screen == FormId::MainForm || screen == FormId::SubForm; }

}  // namespace

bool togglePause(Game& game, FormId screen) {
  if (!isPlayScreen(screen)) return false;
  PlayView& view = game.viewOf(screen);
  if (view.paused) {
    endPause(game, screen);
    return true;
  }
  if (!isSet(game.modeOf(screen).roundActive)) return false;
  view.paused = true;
  game.scheduler().hold(screen, true);
  return true;
}

bool isPaused(const Game& game, FormId screen) {
  if (screen == FormId::MainForm) return game.versusView.paused;
  if (screen == FormId::SubForm) return game.trainingView.paused;
  return false;
}

void endPause(Game& game, FormId screen) {
  if (!isPlayScreen(screen)) return;
  PlayView& view = game.viewOf(screen);
  if (!view.paused) return;
  view.paused = false;
  game.scheduler().hold(screen, false);
}

}  // namespace rindel
