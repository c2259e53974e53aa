#pragma once
#include <optional>

#include "core/match/game.h"
#include "core/script/script.h"

namespace rindel::script {

// The commands of the pause and of a restored start (the parser has checked
// their arguments):
//   pause                the play screen's pause key (a toggle)
//   unlock N             training stage N (2..14) is open, as after winning N-1
//   relock               training stages 2..14 are closed again, as at a first start
//   character N          the training character 1 or 2, as restored at start
//   switch SCREEN ITEM   versus|training, bon1|boff1|won1|woff1: a sound switch
//                        of that screen, from any screen
// `front` is the screen the keys reach, or nothing while none does. False
// when the command is refused. rindel-sim and the window's replays both run
// them here.
bool runSessionCommand(Game& game, const Command& command, std::optional<FormId> front);

}  // namespace rindel::script
