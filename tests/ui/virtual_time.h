#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>

#include "core/clock/scheduler.h"
#include "ui/forms/screen_set.h"

namespace rindel::ui::testing {

// The game's clock on manual time, moved on from one due tick to the next,
// so a test sees the screens at every moment a task ran. A task that opens
// a dialog therefore finds the clock at its own moment, and a test acting
// inside the dialog moves it on from there.
class VirtualTime {
 public:
  explicit VirtualTime(ScreenSet& screens) : screens_(screens) {}

  int64_t now() { return screens_.clock().now(); }
  // Moves the clock on by `ms`, running everything that falls due.
  void advance(int64_t ms) {
    const int64_t end = now() + ms;
    while (step(end)) {
    }
    screens_.clock().advanceBy(std::max<int64_t>(0, end - now()));
  }
  // Moves the clock on tick by tick until `done` holds, at most `limitMs`
  // on; false if it never did.
  bool advanceUntil(const std::function<bool()>& done, int64_t limitMs) {
    const int64_t end = now() + limitMs;
    while (!done()) {
      if (!step(end)) return false;
    }
    return true;
  }
  // Moves the clock on by `ms`, calling `look` now and after every tick on
  // the way.
  void advanceWatching(int64_t ms, const std::function<void()>& look) {
    const int64_t end = now() + ms;
    look();
    while (step(end)) look();
    advance(end - now());
  }

 private:
  // Moves the clock to the next due tick if it comes by `end`.
  bool step(int64_t end) {
    const int64_t next = screens_.game().scheduler().nextDue();
    if (next == Scheduler::kNever || next > end) return false;
    const int64_t before = screens_.game().scheduler().runs();
    const int64_t from = now();
    screens_.clock().advanceBy(std::max<int64_t>(0, next - from));
    // A tick that neither runs anything nor moves the time (a task known to
    // change nothing passes its tick, and the time moves) would never end
    // the walk.
    return screens_.game().scheduler().runs() != before || now() != from;
  }

  ScreenSet& screens_;
};

}  // namespace rindel::ui::testing
