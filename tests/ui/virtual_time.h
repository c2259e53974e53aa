#pragma once
#include <cstdint>
#include <functional>

#include "core/clock/scheduler.h"
#include "ui/forms/screen_set.h"

namespace rindel::ui::testing {

// The game's clock on manual time: helpers that move it on tick by tick, so
// a test sees the screens at every moment a task ran and at no other.
class VirtualTime {
 public:
  explicit VirtualTime(ScreenSet& screens) : screens_(screens) {}

  int64_t now() { return screens_.clock().now(); }
  // Moves the clock on by `ms`, running everything that falls due.
  void advance(int64_t ms) { screens_.clock().advanceBy(ms); }
  // Moves the clock to each next due time in turn until `done` holds,
  // at most `limitMs` on; false if it never did.
  bool advanceUntil(const std::function<bool()>& done, int64_t limitMs) {
    const int64_t end = now() + limitMs;
    while (!done()) {
      const int64_t next = screens_.game().scheduler().nextDue();
      if (next == Scheduler::kNever || next > end) return false;
      advance(next - now());
    }
    return true;
  }
  // Moves the clock on by `ms`, calling `look` after every due time on the way.
  void advanceWatching(int64_t ms, const std::function<void()>& look) {
    const int64_t end = now() + ms;
    advanceUntil(
        [&] {
          look();
          return false;
        },
        ms);
    advance(end - now());
  }

 private:
  ScreenSet& screens_;
};

}  // namespace rindel::ui::testing
