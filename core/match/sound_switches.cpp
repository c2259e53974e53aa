// The sound rules of a play screen: the music and the voices, each with the
// screen's own switch, so turning the music off in training leaves versus
// as it was.
#include "core/match/game.h"

namespace rindel {

void Game::restartMusic(ModeFlags& mode) {
  if (mode.bgmOff != 0) return;
  frontend.rewindPlayer(SoundPlayer::Music);
  frontend.playPlayer(SoundPlayer::Music);
}

void Game::stopMusic(ModeFlags& mode) {
  if (mode.bgmOff != 0) return;
  frontend.rewindPlayer(SoundPlayer::Music);
  frontend.stopPlayer(SoundPlayer::Music);
}

void Game::playEffect(const ModeFlags& mode, SoundPlayer player) {
  if (mode.seOff != 0) return;
  frontend.playPlayer(player);
}

void Game::turnMusicOn(Screen screen) {
  ModeFlags& mode = modeOf(screen);
  if (isSet(mode.bgmOff) && isSet(mode.roundActive)) {
    // Switching the music back on starts the tune afresh, never mid-phrase.
    frontend.rewindPlayer(SoundPlayer::Music);
    frontend.playPlayer(SoundPlayer::Music);
  }
  mode.bgmOff = 0;
  MenuView& menu = viewOf(screen).menu;
  menu.musicOffChecked = false;
  menu.musicOnChecked = true;
}

void Game::turnMusicOff(Screen screen) {
  ModeFlags& mode = modeOf(screen);
  if (mode.bgmOff == 0 && isSet(mode.roundActive)) {
    frontend.rewindPlayer(SoundPlayer::Music);
    frontend.stopPlayer(SoundPlayer::Music);
  }
  mode.bgmOff = 1;
  MenuView& menu = viewOf(screen).menu;
  menu.musicOnChecked = false;
  menu.musicOffChecked = true;
}

void Game::turnEffectsOn(Screen screen) {
  modeOf(screen).seOff = 0;
  MenuView& menu = viewOf(screen).menu;
  menu.effectsOnChecked = true;
  menu.effectsOffChecked = false;
}

void Game::turnEffectsOff(Screen screen) {
  modeOf(screen).seOff = 1;
  MenuView& menu = viewOf(screen).menu;
  menu.effectsOffChecked = true;
  menu.effectsOnChecked = false;
}

}  // namespace rindel
