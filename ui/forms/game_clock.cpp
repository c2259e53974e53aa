#include "ui/forms/game_clock.h"

#include <algorithm>

namespace rindel::ui {

GameClock::GameClock(Scheduler& scheduler, QObject* parent) : QObject(parent), scheduler_(scheduler) {
  elapsed_.start();
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { fire(); });
}

int64_t GameClock::now() const {
  const int64_t t = manual_ ? manualNow_ : elapsed_.elapsed() + offset_;
  return std::max(std::min(t, ceiling_), scheduler_.now());
}

void GameClock::fire() {
  ++wakeUps_;
  catchUp();
}

void GameClock::catchUp() {
  scheduler_.advanceTo(now());
  rearm();
}

void GameClock::rearm() {
  if (manual_) return;
  const int64_t next = scheduler_.nextDue();
  if (next == Scheduler::kNever || next > ceiling_) {
    timer_.stop();
    return;
  }
  const int64_t wait = std::max<int64_t>(0, next - (elapsed_.elapsed() + offset_));
  timer_.start(static_cast<int>(std::min<int64_t>(wait, 24 * 3600 * 1000)));
}

void GameClock::resumeFromGameTime() {
  ceiling_ = Scheduler::kNever;
  if (manual_) {
    manualNow_ = scheduler_.now();
  } else {
    offset_ = scheduler_.now() - elapsed_.elapsed();
  }
  rearm();
}

void GameClock::useManualTime() {
  manual_ = true;
  manualNow_ = scheduler_.now();
  timer_.stop();
}

void GameClock::advanceBy(int64_t ms) {
  if (!manual_ || ms < 0) return;
  manualNow_ = std::max(manualNow_, scheduler_.now()) + ms;
  scheduler_.advanceTo(manualNow_);
}

}  // namespace rindel::ui
