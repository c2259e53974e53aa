#include "ui/forms/game_clock.h"

#include <algorithm>

namespace rindel::ui {

namespace {

constexpr int64_t kDayMs = 24 * 3600 * 1000;

}  // namespace

WallTimer::WallTimer(GameClock& clock, std::function<void()> onTimeout) : clock_(clock) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  QObject::connect(&timer_, &QTimer::timeout, [this, onTimeout = std::move(onTimeout)] {
    dueWall_ = kIdle;
    onTimeout();
  });
  clock_.wallTimers_.push_back(this);
}

WallTimer::~WallTimer() { std::erase(clock_.wallTimers_, this); }

void WallTimer::start(int64_t ms) {
  ms = std::clamp<int64_t>(ms, 0, kDayMs);
  if (!clock_.virtualWall_) {
    dueWall_ = kIdle;
    timer_.start(static_cast<int>(ms));
    return;
  }
  dueWall_ = clock_.wall_ + ms;
  if (ms == 0) {
    timer_.start(0);
  } else {
    timer_.stop();
  }
}

void WallTimer::stop() {
  timer_.stop();
  dueWall_ = kIdle;
}

void WallTimer::wallMoved() {
  if (dueWall_ != kIdle && dueWall_ <= clock_.wall_ && !timer_.isActive()) timer_.start(0);
}

GameClock::GameClock(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler), timer_(*this, [this] { fire(); }) {
  elapsed_.start();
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
  // The task in the dialog that closed goes on first; whatever runs it
  // arms the timer again afterwards.
  if (dialogReturning()) return;
  scheduler_.advanceTo(now());
  rearm();
}

void GameClock::rearm() {
  if (manual_) return;
  const int64_t next = quiet != nullptr ? quiet->nextDue(wakesFor)
                       : wakesFor       ? scheduler_.nextDue(wakesFor)
                                        : scheduler_.nextDue();
  if (next == Scheduler::kNever || next > ceiling_) {
    timer_.stop();
    return;
  }
  const int64_t wait = realDelayUntil(next);
  if (wait == Scheduler::kNever) {
    timer_.stop();
    return;
  }
  timer_.start(wait);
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
  if (dialogReturning()) return;
  scheduler_.advanceTo(std::min(ms, ceiling_));
  gameBase_ = scheduler_.now();
  realBase_ = realElapsed();
  rearm();
}

void GameClock::useVirtualWall() {
  manual_ = false;
  virtualWall_ = true;
  for (WallTimer* t : wallTimers_) t->stop();
  gameBase_ = scheduler_.now();
  realBase_ = wall_;
  rearm();
}

void GameClock::advanceWall(int64_t ms) {
  if (!virtualWall_ || ms < 0) return;
  wall_ += ms;
  for (WallTimer* t : wallTimers_) t->wallMoved();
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
