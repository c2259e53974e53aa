#pragma once
#include <cstdint>
#include <string>

namespace rindel::replay {

// Writes a session as a rindel-sim script while it is played: every input
// with the virtual time before it, so that running the script gives the
// same game. The header fixes what the window did differently from the
// simulator's defaults (its start directory, result dialogs that stay open
// until the player closes them).
class Recorder {
 public:
  // Starts a new script for a session begun at virtual time 0.
  void start(const std::string& startDir, const std::string& dateLine);
  bool active() const { return active_; }

  // An input at virtual time `t`.
  void note(int64_t t, const std::string& command);
  // Something the window learnt from outside just before the tick at `t`
  // read it (the tune reached its end, a file failed to open): in the script
  // it must stand before that tick, so it is written 1 ms earlier.
  void noteBeforeTick(int64_t t, const std::string& command);

  // Ends the script at virtual time `t` with the program's own state:
  // "# final <json>" and a `print`, which the replay must print alike.
  // Returns the whole script; the recorder is inactive afterwards.
  std::string finish(int64_t t, const std::string& finalState);

  const std::string& text() const { return text_; }

 private:
  void waitUntil(int64_t t);
  bool active_ = false;
  std::string text_;
  int64_t last_ = 0;
};

// One line of a script for a key character, an editor text and so on:
// the command language separates tokens by single spaces and ends a line
// at a newline, so a text is cut at its first line break.
std::string oneLine(const std::string& text);

}  // namespace rindel::replay
