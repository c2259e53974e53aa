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
  // A manual clock stands exactly where the game is: only advanceBy moves it.
  if (manual_) return scheduler_.now();
  return std::max(std::min<int64_t>(elapsed_.elapsed() + offset_, ceiling_), scheduler_.now());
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
  const int64_t next = wakesFor ? scheduler_.nextDue(wakesFor) : scheduler_.nextDue();
  if (next == Scheduler::kNever || next > ceiling_) {
    timer_.stop();
    return;
  }
  const int64_t wait = std::max<int64_t>(0, next - (elapsed_.elapsed() + offset_));
  timer_.start(static_cast<int>(std::min<int64_t>(wait, 24 * 3600 * 1000)));
}

void GameClock::resumeFromGameTime() {
  ceiling_ = Scheduler::kNever;
  if (!manual_) offset_ = scheduler_.now() - elapsed_.elapsed();
  rearm();
}

void GameClock::useManualTime() {
  manual_ = true;
  timer_.stop();
}

// Counted from where the game stands now: called inside a dialog that a task
// opened on the way, it moves on from that dialog's moment.
void GameClock::advanceBy(int64_t ms) {
  if (!manual_ || ms < 0) return;
  scheduler_.advanceTo(scheduler_.now() + ms);
}

}  // namespace rindel::ui
