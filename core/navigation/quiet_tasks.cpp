#include "core/navigation/quiet_tasks.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace rindel {

namespace {
// Room for every screen's number (the last is the training screen's); a
// later screen past it is simply asked at each of its tasks.
constexpr size_t kScreenSlots = static_cast<size_t>(Screen::Training) + 1;
}  // namespace

QuietTasks::QuietTasks(Game& game, const Navigation& navigation, const report::EventLog& log)
    : game_(game), navigation_(navigation), log_(log) {
  game_.scheduler().changesNothing = [this](Screen form, const Task& task) { return quiet(form, task); };
}

QuietTasks::~QuietTasks() { game_.scheduler().changesNothing = nullptr; }

bool QuietTasks::known(const Task& task) const {
  return std::binary_search(quiet_.begin(), quiet_.end(), &task, std::less<const Task*>());
}

bool QuietTasks::isUnchecked(Screen form) const { return unchecked && unchecked(form); }

bool QuietTasks::quiet(Screen form, const Task& task) const {
  if (isUnchecked(form)) return false;
  settle();
  return known(task) && counts();
}

void QuietTasks::settle() const {
  if (!pending_) return;
  pending_ = false;
  const uint32_t changed = learn();
  if (changed == 0) return;
  drop(changed);
  uncheckedChanged_ = true;
}

bool QuietTasks::uncheckedChanged() {
  settle();
  const bool changed = uncheckedChanged_;
  uncheckedChanged_ = false;
  return changed;
}

bool QuietTasks::counts() const {
  using opponent::Seat;
  for (Seat seat : {Seat::VersusA, Seat::VersusB, Seat::Training}) {
    if (game_.opponents.level(seat) != 0) return false;
  }
  return !(outsideChanges && outsideChanges());
}

int64_t QuietTasks::nextDue(const std::function<bool(Screen)>& seen) const {
  settle();
  const Scheduler& clock = game_.scheduler();
  if (quiet_.empty() || !counts()) return seen ? clock.nextDue(seen) : clock.nextDue();
  // Only the screens the front end wakes for, as without quiet tasks: the
  // others' tasks still run at their own due times on the next advance.
  // Nothing runs while the clock looks: what the front end says of a screen
  // holds for all its tasks, and is asked once a screen.
  if (!seen) return clock.nextDueOf([&](Screen, const Task& task) { return !known(task); });
  std::array<int8_t, kScreenSlots> wakes{};  // 0 not asked yet, 1 yes, -1 no
  return clock.nextDueOf([&](Screen form, const Task& task) {
    const auto slot = static_cast<size_t>(form);
    if (slot >= wakes.size()) return seen(form) && !known(task);
    if (wakes[slot] == 0) wakes[slot] = seen(form) ? 1 : -1;
    return wakes[slot] > 0 && !known(task);
  });
}

uint32_t QuietTasks::learn() const { return known_.update(game_, navigation_, log_); }

void QuietTasks::drop(uint32_t parts) const {
  std::erase_if(quiet_, [parts](const Task* task) { return (task->reads & parts) != 0; });
}

bool QuietTasks::afterTask() {
  const Task* task = game_.scheduler().lastRun();
  const Screen form = game_.scheduler().lastRunForm();
  lastUnchecked_ = false;
  if (!counts()) {
    forget();
    return true;
  }
  if (task != nullptr && isUnchecked(form)) {
    // Looked at together with the others, before anything relies on it.
    lastUnchecked_ = true;
    if (knownValid_) {
      pending_ = true;
    } else {
      uncheckedChanged_ = true;
    }
    return false;
  }
  if (pending_) {
    // Unchecked tasks ran before this one without a look (nothing asked
    // whether it was quiet): what each changed cannot be told apart, and
    // this one did not run on the game known.
    pending_ = false;
    drop(learn());
    uncheckedChanged_ = true;
    return true;
  }
  if (!knownValid_) {
    known_.take(game_, navigation_, log_);
    knownValid_ = true;
    quiet_.clear();
    return true;
  }
  const uint32_t changed = learn();
  if (changed == 0) {
    if (task != nullptr && !(asksOutside && asksOutside(*task))) {
      const auto at = std::lower_bound(quiet_.begin(), quiet_.end(), task, std::less<const Task*>());
      if (at == quiet_.end() || *at != task) quiet_.insert(at, task);
    }
    return false;
  }
  drop(changed);
  return true;
}

void QuietTasks::forget() {
  quiet_.clear();
  knownValid_ = false;
  pending_ = false;
  uncheckedChanged_ = true;
}

}  // namespace rindel
