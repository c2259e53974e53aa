#pragma once
#include <optional>

namespace rindel::app {

// What the program answers before it opens a window: `--help`, `--version`
// and a command line it cannot use are handled here, before the window
// system is asked for anything, so they work on a terminal without a display.
// Returns the exit status when the program should stop now; nothing when it
// should go on and open its windows.
std::optional<int> answerWithoutDisplay(int argc, char** argv);

}  // namespace rindel::app
