#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/match/game.h"
#include "core/match/parts.h"
#include "core/navigation/navigation.h"
#include "core/report/event_log.h"

namespace rindel {

// Every part of the game (core/match/parts.h) as it stood when last taken,
// and which parts have changed since: everything a task reads or writes but
// the clock (the rules' state, both play views, the training result, the
// shell, the screens in front and open, every task's switch and screen's
// hold, the event log).
class GameParts {
 public:
  // Takes every part as it stands now.
  void take(const Game& game, const Navigation& navigation, const report::EventLog& log);
  // Compares every part with the game, takes the ones that differ and
  // returns them (0: the game stands as it was taken).
  uint32_t update(const Game& game, const Navigation& navigation, const report::EventLog& log);
  // The parts in which two takes differ (the screens and events included).
  uint32_t differsFrom(const GameParts& other) const;
  // Writes the parts named of the Game object itself (part::kGame) into
  // `game`, the others left as they are: game states put together from
  // several, for the tests of the tasks' parts.
  void putInto(Game& game, uint32_t parts) const;

 private:
  struct Access;

  MatchState match_;
  TrainingState training_;
  PlayView versusView_{false};
  PlayView trainingView_{true};
  TrainingResultView trainingResult_;
  ShellState shell_;
  Screen front_ = Screen::Title;
  std::vector<Screen> modal_;
  uint64_t switches_ = 0;  // the scheduler's count of switch and hold changes
  size_t events_ = 0;
  std::string lastEvent_;
};

}  // namespace rindel
