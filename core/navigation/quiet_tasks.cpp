#include "core/navigation/quiet_tasks.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace rindel {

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
  if (sameAsKnown()) return;
  knowNow();
  quiet_.clear();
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
  return clock.nextDueOf([&](Screen form, const Task& task) { return (!seen || seen(form)) && !known(task); });
}

bool QuietTasks::sameAsKnown() const {
  const Everything& k = known_;
  const auto& events = log_.events();
  // The rules' state is plain numbers: its bytes are compared (a difference
  // in padding only ever counts as a change).
  static_assert(std::is_trivially_copyable_v<MatchState> && std::is_trivially_copyable_v<TrainingState>);
  // What a task changes most often comes first (the animation's frames,
  // the screens' pictures), so a change is found after few comparisons.
  return game_.scheduler().switchChanges() == k.switches && navigation_.front() == k.front &&
         navigation_.modal() == k.modal && events.size() == k.events &&
         (events.empty() || events.back() == k.lastEvent) && game_.shell == k.shell &&
         game_.versusView == k.versusView && game_.trainingView == k.trainingView &&
         game_.trainingResult == k.trainingResult && std::memcmp(&game_.match, &k.match, sizeof k.match) == 0 &&
         std::memcmp(&game_.training, &k.training, sizeof k.training) == 0;
}

void QuietTasks::knowNow() const {
  Everything& k = known_;
  std::memcpy(&k.match, &game_.match, sizeof k.match);
  std::memcpy(&k.training, &game_.training, sizeof k.training);
  k.versusView = game_.versusView;
  k.trainingView = game_.trainingView;
  k.trainingResult = game_.trainingResult;
  k.shell = game_.shell;
  k.front = navigation_.front();
  k.modal = navigation_.modal();
  k.switches = game_.scheduler().switchChanges();
  k.events = log_.events().size();
  k.lastEvent = log_.events().empty() ? std::string() : log_.events().back();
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
    // whether it was quiet): what changed cannot be told apart.
    pending_ = false;
    knowNow();
    quiet_.clear();
    uncheckedChanged_ = true;
    return true;
  }
  if (!knownValid_) {
    knowNow();
    knownValid_ = true;
    quiet_.clear();
    return true;
  }
  if (sameAsKnown()) {
    if (task != nullptr && !(asksOutside && asksOutside(*task))) {
      const auto at = std::lower_bound(quiet_.begin(), quiet_.end(), task, std::less<const Task*>());
      if (at == quiet_.end() || *at != task) quiet_.insert(at, task);
    }
    return false;
  }
  knowNow();
  quiet_.clear();
  return true;
}

void QuietTasks::forget() {
  quiet_.clear();
  knownValid_ = false;
  pending_ = false;
  uncheckedChanged_ = true;
}

}  // namespace rindel
