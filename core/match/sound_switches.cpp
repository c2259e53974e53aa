// The sound rules of a play screen: the music and the voices, each with the
// screen's own switch, so turning the music off in training leaves versus
// as it was.
#include "core/match/game.h"

namespace rindel {

void Game::restartMusic(ModeFlags& mode) {
  if (mode.bgmOff != 0) return;
  frontend.rewindPlayer(PlayerId::MediaBgm);
  frontend.playPlayer(PlayerId::MediaBgm);
}

void Game::stopMusic(ModeFlags& mode) {
  if (mode.bgmOff != 0) return;
  frontend.rewindPlayer(PlayerId::MediaBgm);
  frontend.stopPlayer(PlayerId::MediaBgm);
}

void Game::playEffect(const ModeFlags& mode, PlayerId player) {
  if (mode.seOff != 0) return;
  frontend.playPlayer(player);
}

void Game::turnMusicOn(FormId screen) {
  ModeFlags& mode = modeOf(screen);
  if (isSet(mode.bgmOff) && isSet(mode.roundActive)) {
    // Switching the music back on starts the tune afresh, never mid-phrase.
    frontend.rewindPlayer(PlayerId::MediaBgm);
    frontend.playPlayer(PlayerId::MediaBgm);
  }
  mode.bgmOff = 0;
  MenuView& menu = viewOf(screen).menu;
  menu.musicOffChecked = false;
  menu.musicOnChecked = true;
}

void Game::turnMusicOff(FormId screen) {
  ModeFlags& mode = modeOf(screen);
  if (mode.bgmOff == 0 && isSet(mode.roundActive)) {
    frontend.rewindPlayer(PlayerId::MediaBgm);
    frontend.stopPlayer(PlayerId::MediaBgm);
  }
  mode.bgmOff = 1;
  MenuView& menu = viewOf(screen).menu;
  menu.musicOnChecked = false;
  menu.musicOffChecked = true;
}

void Game::turnEffectsOn(FormId screen) {
  modeOf(screen).seOff = 0;
  MenuView& menu = viewOf(screen).menu;
  menu.effectsOnChecked = true;
  menu.effectsOffChecked = false;
}

void Game::turnEffectsOff(FormId screen) {
  modeOf(screen).seOff = 1;
  MenuView& menu = viewOf(screen).menu;
  menu.effectsOffChecked = true;
  menu.effectsOnChecked = false;
}

}  // namespace rindel
