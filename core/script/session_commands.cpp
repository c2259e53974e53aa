/*
 * Applies the pause, the stage locks, the training character and the sound switches to the game.
 * The last block tests no name, so whatever is not one of the first four commands is read as a
 * `switch`.
 */
#include "core/script/session_commands.h"

#include "core/match/pause.h"
#include "core/match/restore.h"

namespace rindel::script {

bool runSessionCommand(Game& game, const Command& c, std::optional<FormId> front) {
  // With no front screen the line is refused and nothing is toggled.
  if (c.name == "pause") return front && togglePause(game, *front);
  if (c.name == "unlock") return unlockTrainingStage(game, static_cast<int>(c.numbers[0]));
  if (c.name == "relock") {
    lockTrainingStages(game);
    return true;
  }
  if (c.name == "character") return restoreCharacter(game, static_cast<int>(c.numbers[0]));
  // switch SCREEN ITEM
  const FormId screen = c.args[0] == "versus" ? FormId::MainForm : FormId::SubForm;
  const std::string& item = c.args[1];
  if (item == "bon1") game.turnMusicOn(screen);
  if (item == "boff1") game.turnMusicOff(screen);
  if (item == "won1") game.turnEffectsOn(screen);
  if (item == "woff1") game.turnEffectsOff(screen);
  return true;
}

}  // namespace rindel::script
