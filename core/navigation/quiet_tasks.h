#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/clock/scheduler.h"
#include "core/match/game.h"
#include "core/navigation/game_parts.h"
#include "core/navigation/navigation.h"
#include "core/report/event_log.h"

namespace rindel {

// The tasks that changed nothing. After every task the front end asks
// afterTask(): it compares, part by part (core/navigation/game_parts.h),
// everything of the game a task reads or writes but the clock with the last
// time it looked. A task that changed none of it is quiet: the game is
// deterministic, so run again on the same game it changes nothing again.
// Its ticks pass without running it (Scheduler::changesNothing), and the
// front end is not woken for it (nextDue).
//
// A task depends only on the parts it names (Task::reads, core/match/
// parts.h): a change of other parts cannot make its run change anything, so
// a quiet task stays quiet through it. A change of a part it names makes it
// count again: it runs at its next tick, on the new game, before it counts
// as quiet again. An input (forget) makes every task count again.
//
// The tasks of a screen the front end names `unchecked` (the desktop: the
// screens that do not wake it) are never quiet and not compared one by one:
// such a task costs less to run than to compare. What they change is looked
// for once, before the next task that is compared or skipped, and when the
// next due task is asked for; a change found then makes the tasks that
// depend on what changed count again, as a compared task's change does. So
// a quiet task is only ever skipped on a game that differs from the one it
// was found quiet on in none of the parts it depends on, as without them.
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
  // Compares the game with what was known, takes what changed; returns the
  // parts that did.
  uint32_t learn() const;
  // The quiet tasks that depend on one of `parts` count again.
  void drop(uint32_t parts) const;
  bool known(const Task& task) const;  // among the quiet ones (whether they count now or not)
  bool isUnchecked(Screen form) const;
  // Looks for what the unchecked tasks run since the last look changed.
  void settle() const;

  Game& game_;
  const Navigation& navigation_;
  const report::EventLog& log_;
  // What was known is brought up to date lazily (settle), also from the
  // const questions: hence mutable.
  mutable GameParts known_;
  mutable bool knownValid_ = false;
  // Sorted: a look-up after every task due is a binary search, and
  // forgetting (or dropping the ones a change reaches) keeps the room for
  // the next ones.
  mutable std::vector<const Task*> quiet_;
  mutable bool pending_ = false;           // unchecked tasks ran since the last look
  mutable bool uncheckedChanged_ = false;  // a look found a change (or an input came)
  bool lastUnchecked_ = false;
};

}  // namespace rindel
