#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/match/frontend.h"

namespace rindel::report {

// What happened since the last `print`, in order, as the JSON events of
// the simulator's output: sounds the players were told to make, dialogs
// opened and closed, message boxes, refused controls.
class EventLog {
 public:
  explicit EventLog(std::function<int64_t()> clock) : clock_(std::move(clock)) {}

  void sound(SoundPlayer player, const char* op, const std::string& file = "");
  void dialog(Screen form);
  void closed(Screen form);
  void message(const std::string& text);
  void refused(const std::string& command);
  // A refusal with its reason (\"network-pause\", ...).
  void refused(const std::string& command, const char* reason);
  // An event of another kind, already written as JSON (network play's own).
  void other(std::string json) { add(std::move(json), Kind::Network); }

  // Hands over the events and starts a new list.
  std::vector<std::string> take();
  const std::vector<std::string>& events() const { return events_; }

  // A script that never prints would let the list grow for ever; past this
  // many the oldest are dropped (a `print` shows the newest).
  static constexpr size_t kMaxEvents = 100000;

  // Where an event came from: the game, network play itself, or a
  // command that was refused.
  enum class Kind { Game, Network, Refusal };
  // Sees every event as it is added (a recording keeps its own list).
  std::function<void(const std::string& json, Kind kind)> onEvent;

 private:
  void add(std::string json, Kind kind = Kind::Game);
  std::function<int64_t()> clock_;
  std::vector<std::string> events_;
};

// A front end seen through the log: every call the game makes of the world
// outside is written to the log the same way in the window and in
// rindel-sim, then passed on. A recording's final state therefore lists the
// same events in both.
class LoggedFrontend : public Frontend {
 public:
  LoggedFrontend(Frontend& inner, EventLog& log) : inner_(inner), log_(log) {}

  void boardRendered(Screen screen, int side) override { inner_.boardRendered(screen, side); }
  void showResultDialog(Screen dialog) override;
  void showMessage(const std::string& text) override;
  bool openPlayer(SoundPlayer player, const std::string& path, std::string& error) override;
  void rewindPlayer(SoundPlayer player) override;
  void playPlayer(SoundPlayer player) override;
  void stopPlayer(SoundPlayer player) override;
  bool playerAtEnd(SoundPlayer player) override { return inner_.playerAtEnd(player); }
  bool loadHelpText(const std::string& path) override { return inner_.loadHelpText(path); }

 private:
  Frontend& inner_;
  EventLog& log_;
};

}  // namespace rindel::report
