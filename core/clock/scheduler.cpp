#include "core/clock/scheduler.h"

#include <algorithm>

namespace rindel {

void Scheduler::addScreen(Screen form, std::vector<Task>& tasks) {
  std::vector<Task*> ordered;
  for (Task& t : tasks) ordered.push_back(&t);
  std::stable_sort(ordered.begin(), ordered.end(), [](Task* a, Task* b) { return a->timer < b->timer; });
  for (Task* t : ordered) entries_.push_back({form, t, t->enabled ? now_ + t->periodMs : kNever});
}

// Asked of every task at every due moment (well over a hundred tasks, a few
// dozen moments a wake-up): no screen is held but while the player pauses.
bool Scheduler::runnable(const Entry& e) const {
  return !e.running && e.task->enabled && (holds_.empty() || !held(e.form));
}

int64_t Scheduler::nextDue() const {
  int64_t next = kNever;
  for (const Entry& e : entries_) {
    if (runnable(e) && e.due < next) next = e.due;
  }
  return next;
}

int64_t Scheduler::nextDue(const std::function<bool(Screen)>& counts) const {
  int64_t next = kNever;
  for (const Entry& e : entries_) {
    if (runnable(e) && e.due < next && counts(e.form)) next = e.due;
  }
  return next;
}

int64_t Scheduler::nextDueOf(const std::function<bool(Screen, const Task&)>& counts) const {
  int64_t next = kNever;
  for (const Entry& e : entries_) {
    if (runnable(e) && e.due < next && counts(e.form, *e.task)) next = e.due;
  }
  return next;
}

void Scheduler::runEntry(Entry& e) {
  const int64_t period = e.task->periodMs;
  if (changesNothing && changesNothing(e.form, *e.task)) {
    e.due = now_ + period;
    return;
  }
  e.running = true;
  e.due = now_ + period;
  ++runs_;
  struct Done {
    bool& running;
    ~Done() { running = false; }
  } done{e.running};
  if (taskGuard) {
    taskGuard(e.task->run);
  } else {
    e.task->run();
  }
  // A handler that waited in a dialog does not catch up on the ticks it
  // missed: its timer goes on from the next one due.
  if (e.task->enabled && e.due != kNever && period > 0) {
    if (e.due < now_) e.due += ((now_ - e.due + period - 1) / period) * period;
  }
  lastRun_ = e.task;
  lastRunForm_ = e.form;
  if (afterTask) afterTask(e.form);
}

void Scheduler::advanceTo(int64_t ms) { advanceUntil(ms, nullptr); }

bool Scheduler::advanceUntil(int64_t ms, const std::function<bool()>& stop) {
  struct Advanced {
    const std::function<void()>& hook;
    ~Advanced() {
      if (hook) hook();
    }
  } advanced{afterAdvance};
  for (;;) {
    const int64_t next = nextDue();
    if (next == kNever || next > ms) break;
    now_ = std::max(now_, next);
    // Every task due at this moment, in order. A task may open a dialog and
    // advance the clock from inside; the ones it ran meanwhile are due later
    // by then and are skipped here.
    for (size_t i = 0; i < entries_.size(); ++i) {
      Entry& e = entries_[i];
      if (runnable(e) && e.due == next) {
        runEntry(e);
        if (stop && stop()) return true;
      }
    }
  }
  now_ = std::max(now_, ms);
  return false;
}

void Scheduler::setEnabled(Screen form, int timer, bool enabled) {
  for (Entry& e : entries_) {
    if (e.form == form && e.task->timer == timer) {
      if (e.task->enabled != enabled) ++switchChanges_;
      e.task->enabled = enabled;
      e.due = enabled ? now_ + e.task->periodMs : kNever;
    }
  }
}

bool Scheduler::enabled(Screen form, int timer) const {
  for (const Entry& e : entries_) {
    if (e.form == form && e.task->timer == timer) return e.task->enabled;
  }
  return false;
}

void Scheduler::hold(Screen form, bool held) {
  const auto it = std::find_if(holds_.begin(), holds_.end(), [form](const Hold& h) { return h.form == form; });
  if (held) {
    if (it == holds_.end()) {
      holds_.push_back({form, now_});
      ++switchChanges_;
    }
    return;
  }
  if (it == holds_.end()) return;
  ++switchChanges_;
  const int64_t pausedFor = now_ - it->since;
  holds_.erase(it);
  for (Entry& e : entries_) {
    if (e.form == form && e.due != kNever) e.due += pausedFor;
  }
}

bool Scheduler::held(Screen form) const {
  return std::any_of(holds_.begin(), holds_.end(), [form](const Hold& h) { return h.form == form; });
}

}  // namespace rindel
