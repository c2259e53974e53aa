#pragma once
#include <QMenu>

#include "core/match/game.h"

namespace rindel::ui {

class TPlayScreen;

// The choice of who plays each side of a play screen: a person, or the
// computer at one of its three strengths. It adds, after a separator of the
// option menu, one radio group per side (player 2, then player 1, on the
// versus screen; player 1 on the training screen), and the small "CPU" marks
// that show beside a player's name while the computer plays that side.
// A choice joins at the next round, when a stage is chosen.
void addOpponentMenu(TPlayScreen& screen, QMenu* option1, Game& game);

}  // namespace rindel::ui
