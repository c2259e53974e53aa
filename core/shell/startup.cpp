// The title screen's start-up step: the five players and the help text
// from the start directory; a file that is missing stops it, to be tried
// again at the next tick.
#include "core/match/game.h"
#include "core/shell/shell.h"

namespace rindel {

namespace {

// The files of the five players at start, in the order they are opened.
constexpr const char* kStartFiles[kSoundPlayerCount] = {"Velmo.mid", "TOVA1.wav", "LIRRA1.wav", "TOVA2.wav",
                                                        "TOVA3.wav"};

}  // namespace

void Game::startupStep() {
  shell.startDir = initialStartDir_;
  for (int p = 0; p < kSoundPlayerCount; ++p) shell.playerFile[p] = joinPath(shell.startDir, kStartFiles[p]);
  // A file that cannot be opened stops the step; it is tried again at the
  // next tick, so putting the file in place is enough to go on.
  for (int p = 0; p < kSoundPlayerCount; ++p) {
    std::string error;
    if (!frontend.openPlayer(static_cast<SoundPlayer>(p), shell.playerFile[p], error)) {
      shell.startupFailed = true;
      frontend.showMessage(error);
      return;
    }
  }
  const std::string helpFile = joinPath(shell.startDir, "Velmo.txt");
  if (!frontend.loadHelpText(helpFile)) {
    shell.startupFailed = true;
    frontend.showMessage("ﾌｧｲﾙ " + helpFile + " は開けません");
    return;
  }
  shell.buttonsEnabled = true;
  shell.hintsOn = true;
  setTaskEnabled(Screen::Pictures, 2, true);
  setTaskEnabled(Screen::Title, 2, true);
  setTaskEnabled(Screen::Title, 1, false);
  // A character restored from an earlier session takes its voices from the
  // start directory just found.
  if (const int32_t character = shell.pendingCharacter; character != 0) {
    shell.pendingCharacter = 0;
    chooseCharacter(character);
  }
}

}  // namespace rindel
