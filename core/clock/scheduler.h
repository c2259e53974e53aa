#pragma once
#include <cstdint>
#include <functional>
#include <limits>
#include <vector>

#include "core/match/frontend.h"

namespace rindel {

// One periodic task of a screen: its timer number, its period and what it
// does. Every task runs from the creation of its screen to the end of the
// program and checks its own guards.
struct Task {
  int timer;
  int periodMs;
  bool enabled;
  std::function<void()> run;
  // The parts of the game (core/match/parts.h) that decide whether a run
  // changes anything: those it looks at, and those it writes (writing the
  // value already there is no change, so that value decides it too) unless
  // it writes them only on a path that surely changes something else.
  // Every part unless named. While only other parts change, a task known to
  // change nothing stays so; tests/core/task_parts_test.cpp checks every
  // task's parts.
  uint32_t reads = ~0u;
};

// The game's one clock. It owns no time source: a front end says how far
// time has come (`advanceTo`) and the scheduler runs every periodic task
// that fell due on the way, at its own due time, so the same inputs at the
// same moments always give the same game, in the window and in rindel-sim.
//
// Tasks that fall due together run by screen in creation order, then by
// timer number. A task whose handler is still running (it opened a result
// dialog and waits in it) is never run again until it returns; it then goes
// on from its next due tick without catching up the ones it missed. A
// front end that shows a modal dialog from inside a task keeps calling
// `advanceTo` meanwhile, so the other tasks go on.
class Scheduler {
 public:
  static constexpr int64_t kNever = std::numeric_limits<int64_t>::max();

  // Adds the tasks of one screen; screens are added in creation order.
  // The tasks stay owned by the caller and must outlive the scheduler.
  void addScreen(Screen form, std::vector<Task>& tasks);

  int64_t now() const { return now_; }
  // The earliest due time of a task that may run now, or kNever.
  int64_t nextDue() const;
  // The same among the screens `counts` names. A front end that only needs
  // to be awake when something can be seen or heard asks this; the tasks of
  // the other screens still run at their own due times, on the next advance.
  int64_t nextDue(const std::function<bool(Screen)>& counts) const;
  // The same among the tasks `counts` names.
  int64_t nextDueOf(const std::function<bool(Screen, const Task&)>& counts) const;
  // Runs, in order, every task due at or before `ms`; afterwards now() is
  // `ms` (time never goes back: an earlier `ms` only runs nothing).
  void advanceTo(int64_t ms);
  // Advances to `ms` but stops early once `stop` says so after a task ran;
  // returns true when it stopped early. The simulator's dialogs close this way.
  bool advanceUntil(int64_t ms, const std::function<bool()>& stop);

  // A task switched on ticks one period later; switched off it never runs.
  void setEnabled(Screen form, int timer, bool enabled);
  bool enabled(Screen form, int timer) const;

  // Holds every task of a screen (the player's pause): nothing of it runs
  // while held, and on release each task's next tick comes as long after
  // the release as it was due after the hold, so the screen goes on
  // exactly where it stopped.
  void hold(Screen form, bool held);
  bool held(Screen form) const;
  // Counts every change of a task's switch or a screen's hold: the same
  // count means every switch and hold stands as it did.
  uint64_t switchChanges() const { return switchChanges_; }

  // Called after every task run, and once more when an advance has run
  // everything due (the desktop notes which screens changed, then shows
  // them once).
  std::function<void(Screen)> afterTask;
  std::function<void()> afterAdvance;
  // Runs a task's handler; the desktop puts its error policy here, so a
  // task that throws ends only that tick. Without it the handler is called
  // directly.
  std::function<void(const std::function<void()>&)> taskGuard;
  // Asked before a task's handler runs: true when the front end knows that
  // it would change nothing (the page: the same task ran on the same game
  // and changed nothing). Its tick then passes without the handler, as if
  // it had run, and afterTask is not called. Without it every task runs.
  std::function<bool(Screen, const Task&)> changesNothing;

  // How many task runs so far (for benchmarks and wake-up counts).
  int64_t runs() const { return runs_; }
  // The task whose run has just ended, for afterTask (nullptr before any),
  // and its screen.
  const Task* lastRun() const { return lastRun_; }
  Screen lastRunForm() const { return lastRunForm_; }

 private:
  struct Entry {
    Screen form;
    Task* task;
    int64_t due;
    bool running = false;
  };
  struct Hold {
    Screen form;
    int64_t since;
  };
  bool runnable(const Entry& e) const;
  void runEntry(Entry& e);

  std::vector<Entry> entries_;  // in run order for equal due times
  std::vector<Hold> holds_;
  int64_t now_ = 0;
  int64_t runs_ = 0;
  uint64_t switchChanges_ = 0;
  const Task* lastRun_ = nullptr;
  Screen lastRunForm_ = Screen::Title;
};

}  // namespace rindel
