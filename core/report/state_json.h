#pragma once
#include <string>
#include <vector>

#include "core/match/game.h"

namespace rindel {
class Navigation;
}

namespace rindel::report {

// A JSON string. Text that is not valid UTF-8 (an editor input can hold
// any bytes) has each bad byte replaced by U+FFFD, so the output stays
// valid JSON whatever was typed.
std::string quote(const std::string& text);

// The state of both play screens, the editor and the title screen as
// `print` writes it (without the clock, front screen, modal list and events).
std::string versusJson(const Game& game);
std::string trainingJson(const Game& game);
std::string editorJson(const Game& game);

// The whole `print` line: time, front screen, buttons, modal screens, both
// play screens, the editor and the events since the last print. Both front
// ends write it, so a replay in rindel-sim prints what the window had.
// `extra` holds further top-level fields (", \"net\": {...}"), written before the events.
std::string stateJson(const Game& game, const Navigation& navigation, const std::vector<std::string>& events,
                      const std::string& extra = "");

}  // namespace rindel::report
