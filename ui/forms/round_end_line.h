#pragma once
#include <QString>

#include "core/match/game.h"

namespace rindel::ui {

class GameForm;

// The line of a result dialog that tells why the round ended, taken from the
// game each time the dialog opens. It stands in the gap above the reminders.
void addRoundEndLine(GameForm* dialog, const rindel::Game& game);

// The text of that line for a dialog (empty when the game knows no reason).
QString roundEndText(Screen dialog, const rindel::Game& game);

}  // namespace rindel::ui
