#pragma once
#include <string>
#include <vector>

#include "core/match/game.h"

namespace rindel::sim {

std::string quote(const std::string& text);

// The state of both play screens, the editor and the title screen as one
// JSON object (without the clock, front screen, modal list and events).
std::string versusJson(Game& game);
std::string trainingJson(Game& game);
std::string editorJson(Game& game);

}  // namespace rindel::sim
