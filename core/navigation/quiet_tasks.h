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
// The tasks of a screen the front end names `unchecked` (the desktop: the
// screens that do not wake it) are never quiet and not compared one by one:
// such a task costs less to run than to compare. What they change is looked
// for once, before the next task that is compared or skipped, and when the
// next due task is asked for; a change found then makes every task count
// again, as a compared task's change does. So a quiet task is only ever
// skipped on the very game it was found quiet on, as without them.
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
  // shows it), false when it changed nothing or was not compared (an
  // unchecked task: see lastUnchecked and uncheckedChanged).
  bool afterTask();
  // Whether the task afterTask was last called for was unchecked.
  bool lastUnchecked() const { return lastUnchecked_; }
  // Whether the unchecked tasks run since the last call changed the game
  // (or might have: after an input); looks now.
  bool uncheckedChanged();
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
  // Whether `task` (of the screen `form`) is known to change nothing now.
  bool quiet(Screen form, const Task& task) const;

  // Set by the front end: true while the game may change between tasks.
  std::function<bool()> outsideChanges;
  // Set by the front end: a task that asks the world outside the game
  // (the desktop's real speakers) is never quiet.
  std::function<bool(const Task&)> asksOutside;
  // Set by the front end: the screens whose tasks are unchecked now.
  std::function<bool(Screen)> unchecked;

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
  bool isUnchecked(Screen form) const;
  void knowNow() const;
  // Looks for what the unchecked tasks run since the last look changed.
  void settle() const;

  Game& game_;
  const Navigation& navigation_;
  const report::EventLog& log_;
  // What was known is brought up to date lazily (settle), also from the
  // const questions: hence mutable.
  mutable Everything known_;
  mutable bool knownValid_ = false;
  // Sorted: a look-up after every task due is a binary search, and
  // forgetting keeps the room for the next ones.
  mutable std::vector<const Task*> quiet_;
  mutable bool pending_ = false;           // unchecked tasks ran since the last look
  mutable bool uncheckedChanged_ = false;  // a look found a change (or an input came)
  bool lastUnchecked_ = false;
};

}  // namespace rindel
