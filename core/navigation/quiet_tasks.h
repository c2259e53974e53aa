#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/clock/scheduler.h"
#include "core/match/game.h"
#include "core/navigation/navigation.h"
#include "core/report/event_log.h"

namespace rindel {

// The tasks that changed nothing. After every task the front end asks
// afterTask(): it compares, with the last time it looked, everything of the
// game a task reads or writes but the clock (the rules' state, both play
// views, the training result, the shell, the screens in front and open,
// every task's switch and screen's hold, the event log). A task that changed
// none of it is quiet: the game is deterministic, so run again on the same
// game it changes nothing again. Its ticks pass without running it
// (Scheduler::changesNothing), and the front end is not woken for it
// (nextDue). Any change, by a task or by an input (forget), makes every task
// count again; after one, each task runs once before it counts as quiet.
//
// Attached, it sets the scheduler's changesNothing; the front end calls
// afterTask from its own afterTask hook.
class QuietTasks {
 public:
  QuietTasks(Game& game, const Navigation& navigation, const report::EventLog& log);
  ~QuietTasks();
  QuietTasks(const QuietTasks&) = delete;
  QuietTasks& operator=(const QuietTasks&) = delete;

  // After every task run: true when it changed the game (the front end then
  // shows it), false when it changed nothing.
  bool afterTask();
  // An input (a line, a key, a dialog) changed the game outside any task.
  void forget();
  // Whether quiet tasks are skipped at all now. Not while a computer player
  // plays (it reads the clock), nor while `outsideChanges` says the game
  // may change between tasks (a network game, a cue timed on the clock).
  bool counts() const;
  // When the next task falls due that may change something: among the
  // screens `seen` names while no task is quiet, otherwise among every
  // screen's tasks that are not quiet (a change of another screen's task
  // would make a quiet one do something again).
  int64_t nextDue(const std::function<bool(Screen)>& seen) const;
  // Whether `task` is known to change nothing now.
  bool quiet(const Task& task) const;

  // Set by the front end: true while the game may change between tasks.
  std::function<bool()> outsideChanges;
  // Set by the front end: a task that asks the world outside the game
  // (the desktop's real speakers) is never quiet.
  std::function<bool(const Task&)> asksOutside;

 private:
  struct Everything {
    MatchState match;
    TrainingState training;
    PlayView versusView{false};
    PlayView trainingView{true};
    TrainingResultView trainingResult;
    ShellState shell;
    Screen front = Screen::Title;
    std::vector<Screen> modal;
    uint64_t switches = 0;  // the scheduler's count of switch and hold changes
    size_t events = 0;
    std::string lastEvent;
  };
  bool sameAsKnown() const;
  bool known(const Task& task) const;  // among the quiet ones (whether they count now or not)
  void knowNow();

  Game& game_;
  const Navigation& navigation_;
  const report::EventLog& log_;
  Everything known_;
  bool knownValid_ = false;
  // Sorted: a look-up after every task due is a binary search, and
  // forgetting keeps the room for the next ones.
  std::vector<const Task*> quiet_;
};

}  // namespace rindel
