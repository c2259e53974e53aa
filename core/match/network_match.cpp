/*
 * Checks a custom stage received as text, and puts the versus match and its view into a common
 * starting state around a borrowed copy of that stage. The stage must pass takeHostStage before it
 * is given to startNetworkMatch; endNetworkMatch drops the copy.
 */
#include "core/match/network_match.h"

namespace rindel {

std::optional<Message> takeHostStage(CustomStage& stage, const std::array<std::string, 48>& grid,
                                     const std::string& psc, const std::string& ptm) {
  stage = CustomStage();
  stage.normEnabled = true;  // the norm inputs are checked even while greyed out
  auto type = [&stage](const std::string& name, const std::string& text) {
    // A text the editor would cut is not one it could have held.
    return stage.edit(name, text) && *stage.input(name) == text;
  };
  // Cells run row by row, eight to a row, numbered from 1: i = 13 gives "pa26".
  for (size_t i = 0; i < grid.size(); ++i) {
    if (!type("pa" + std::to_string(i / 8 + 1) + std::to_string(i % 8 + 1), grid[i]))
      return Message{MessageId::OutOfRange, {}};
  }
  if (!type("psc", psc) || !type("ptm", ptm)) return Message{MessageId::OutOfRange, {}};
  return stage.validate();
}

void startNetworkMatch(Game& game, const CustomStage& stage) {
  MatchState fresh;
  fresh.bgmOff = game.match.bgmOff;
  fresh.seOff = game.match.seOff;
  game.match = fresh;
  // Replacing the match leaves the view's texts as they were, so they are reset by hand.
  for (SideView* view : {&game.versusView.A, &game.versusView.B}) {
    view->whatTimeLabel = view->whereTimeLabel = "10";
    view->score = view->win = "0";
  }
  game.versusView.stage = "?";
  game.versusView.menu.stageChecked.fill(false);
  game.versusSide(0).renderBoard();
  game.versusSide(1).renderBoard();
  game.networkStage_ = stage;
  game.networkStage_->normEnabled = false;
}

void endNetworkMatch(Game& game) { game.networkStage_.reset(); }

}  // namespace rindel
