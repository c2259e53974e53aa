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
  const int64_t paced = held_ ? gameBase_ : gameBase_ + (realElapsed() - realBase_) * rate_;
  return std::max(std::min<int64_t>(paced, ceiling_), scheduler_.now());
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
  if (manual_ || virtualWall_) return;
  const int64_t next = wakesFor ? scheduler_.nextDue(wakesFor) : scheduler_.nextDue();
  if (next == Scheduler::kNever || next > ceiling_) {
    timer_.stop();
    return;
  }
  const int64_t wait = realDelayUntil(next);
  if (wait == Scheduler::kNever) {
    timer_.stop();
    return;
  }
  timer_.start(static_cast<int>(std::min<int64_t>(wait, 24 * 3600 * 1000)));
}

int64_t GameClock::realDelayUntil(int64_t ms) const {
  if (held_) return Scheduler::kNever;
  const int64_t paced = gameBase_ + (realElapsed() - realBase_) * rate_;
  // Rounded up: woken a little late the game time has surely come.
  return ms <= paced ? 0 : (ms - paced + rate_ - 1) / rate_;
}

void GameClock::resumeFromGameTime() {
  ceiling_ = Scheduler::kNever;
  if (!manual_) {
    gameBase_ = scheduler_.now();
    realBase_ = realElapsed();
  }
  rearm();
}

void GameClock::setPace(int rate, bool held) {
  // The game time stands where it is seen now, and goes on from there.
  gameBase_ = now();
  realBase_ = realElapsed();
  rate_ = std::max(1, rate);
  held_ = held;
  rearm();
}

void GameClock::jumpTo(int64_t ms) {
  scheduler_.advanceTo(std::min(ms, ceiling_));
  gameBase_ = scheduler_.now();
  realBase_ = realElapsed();
  rearm();
}

void GameClock::useVirtualWall() {
  manual_ = false;
  virtualWall_ = true;
  timer_.stop();
  gameBase_ = scheduler_.now();
  realBase_ = wall_;
}

void GameClock::advanceWall(int64_t ms) {
  if (!virtualWall_ || ms < 0) return;
  wall_ += ms;
  if (afterWallMoved) {
    afterWallMoved();
  } else {
    catchUp();
  }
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
