#pragma once
#include <optional>
#include <string>
#include <vector>

#include "core/match/game.h"

namespace rindel::sim {

// What a command of the computer player's family did.
struct OpponentCommandResult {
  bool refused = false;              // a control that is not there now
  std::optional<std::string> error;  // a bad line, with why
};

// `cpu SIDE LEVEL` and `cpuseed N`. `screen` is the play screen in front, or
// nothing on the title screen.
OpponentCommandResult runOpponentCommand(Game& game, std::optional<FormId> screen,
                                         const std::vector<std::string>& tokens);

}  // namespace rindel::sim
