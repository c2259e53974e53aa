#pragma once

namespace rindel::app {

// SIGINT and SIGTERM end the program as its close box would: every event
// loop (a message box's too) is left, the windows close and the sound
// stops, so nothing is left half-written. A second signal while that runs
// ends the process at once.
void quitOnStopSignals();

}  // namespace rindel::app
