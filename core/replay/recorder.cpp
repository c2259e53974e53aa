/*
 * Builds the script as text, turning the absolute times of inputs into waits between commands. The
 * time the text has reached is kept in last_, which start resets and which otherwise only moves
 * forward.
 */
#include "core/replay/recorder.h"

#include <algorithm>

namespace rindel::replay {

std::string oneLine(const std::string& text) {
  const size_t end = text.find_first_of("\r\n");
  return end == std::string::npos ? text : text.substr(0, end);
}

void Recorder::start(const std::string& startDir, const std::string& dateLine) {
  active_ = true;
  last_ = 0;
  text_ = "# Rindel session " + oneLine(dateLine) + "\n";
  text_ += "startdir " + oneLine(startDir) + "\n";
  text_ += "dialogs hold\n";
}

void Recorder::waitUntil(int64_t t) {
  // Inputs noted at 100, 100 and 250 give "wait 100", both commands, then "wait 150" and the
  // third.
  if (t > last_) {
    text_ += "wait " + std::to_string(t - last_) + "\n";
    last_ = t;
  }
}

void Recorder::note(int64_t t, const std::string& command) {
  if (!active_) return;
  waitUntil(t);
  text_ += oneLine(command) + "\n";
}

void Recorder::noteBeforeTick(int64_t t, const std::string& command) { note(std::max<int64_t>(0, t - 1), command); }

std::string Recorder::finish(int64_t t, const std::string& finalState) {
  if (!active_) return text_;
  waitUntil(t);
  text_ += "# final " + oneLine(finalState) + "\nprint\n";
  active_ = false;
  return text_;
}

}  // namespace rindel::replay
