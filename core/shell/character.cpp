// The training character: her voices, face, name and colours, on the
// training screen and in both of its result dialogs.
#include "core/match/game.h"
#include "core/shell/shell.h"

namespace rindel {

// Moves the menu's check mark and records both voice files, opens them, and only then changes the
// face, name and colours. A value other than 1 gets the second character's mark, files and
// colours, while shell.character and faceStill receive it as passed.
void Game::chooseCharacter(int character) {
  MenuView& menu = trainingView.menu;
  if (character == 1) {
    menu.secondCharacterChecked = false;
    menu.firstCharacterChecked = true;
  } else {
    menu.firstCharacterChecked = false;
    menu.secondCharacterChecked = true;
  }
  shell.character = character;
  const bool first = character == 1;
  shell.playerFile[static_cast<int>(SoundPlayer::TrainingVoice)] =
      joinPath(shell.startDir, first ? "TOVA2.wav" : "LIRRA2.wav");
  shell.playerFile[static_cast<int>(SoundPlayer::TrainingLostVoice)] =
      joinPath(shell.startDir, first ? "TOVA3.wav" : "LIRRA3.wav");
  for (SoundPlayer player : {SoundPlayer::TrainingVoice, SoundPlayer::TrainingLostVoice}) {
    std::string error;
    if (!frontend.openPlayer(player, shell.playerFile[static_cast<int>(player)], error)) {
      frontend.showMessage(error);
      // The first file that does not open ends the choice here. The check mark, shell.character
      // and both paths are already the new ones, while the face, name and colours on the screen
      // and in the dialogs stay as they were.
      return;
    }
  }
  const Color nameBg = first ? Color::Navy : Color::Purple;
  const Color nameFg = first ? Color::Aqua : Color::Fuchsia;
  const std::string name = first ? "TOVA" : "LIRRA";
  trainingView.characterFace = faceStill(character, 'b');
  trainingView.characterName = name;
  trainingView.characterNameBg = nameBg;
  trainingView.characterNameFg = nameFg;
  trainingResult.wonFace = faceStill(character, 'a');
  trainingResult.lostFace = faceStill(character, 'c');
  trainingResult.name = name;
  trainingResult.nameBg = nameBg;
  trainingResult.nameFg = nameFg;
  trainingResult.resultBg = first ? Color::Blue : Color::Red;
}

}  // namespace rindel
