#pragma once
#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

#include "core/clock/scheduler.h"
#include "core/navigation/quiet_tasks.h"

namespace rindel::ui {

class GameClock;

// A single-shot timer on the real time that paces the game clock: a precise
// timer of the event loop, or on a virtual wall (tests) one that the event
// loop fires once the wall has come to its moment, as late as a real timer
// is when the time moves on in steps.
class WallTimer {
 public:
  WallTimer(GameClock& clock, std::function<void()> onTimeout);
  ~WallTimer();
  WallTimer(const WallTimer&) = delete;
  WallTimer& operator=(const WallTimer&) = delete;

  // Fires once, `ms` real milliseconds from now (0: at the next turn of the
  // event loop). A start while it waits puts it off to the new moment.
  void start(int64_t ms);
  void stop();
  bool isActive() const { return timer_.isActive() || dueWall_ != kIdle; }

 private:
  friend class GameClock;
  static constexpr int64_t kIdle = -1;
  void wallMoved();

  GameClock& clock_;
  QTimer timer_;
  int64_t dueWall_ = kIdle;  // on a virtual wall: the moment it fires
};

// Drives the game's scheduler from one precise single-shot timer, armed for
// the next due time, on a monotonic clock counted from the moment the
// screens were created. The timer keeps firing inside a modal dialog's own
// event loop, so the game goes on beneath it.
//
// Tests switch it to a manual clock: time then moves only by advanceBy(),
// never by itself, so a test plays a round in virtual time and cannot flake.
class GameClock : public QObject {
 public:
  explicit GameClock(Scheduler& scheduler, QObject* parent = nullptr);

  // The game time now: real milliseconds since the start, or the manual time.
  int64_t now() const;
  // Runs every task due by now and arms the timer for the next one. Every
  // input calls this first, so it happens at its own moment.
  void catchUp();
  // Arms the timer for the next due task (after a timer was switched on).
  void rearm();

  // Tests: from now on time stands still unless moved by advanceBy().
  void useManualTime();
  bool manual() const { return manual_; }
  // Manual time only: moves the time on by `ms` and runs what falls due.
  void advanceBy(int64_t ms);
  // Replays: the game time is never let past this moment until it is raised.
  void setCeiling(int64_t ms) { ceiling_ = ms; }
  // The real clock goes on from the game time now (after a network game
  // moved the game's clock on its own).
  void resumeFromGameTime();

  // Watching a replay: the game time runs `rate` times as fast as the real
  // time, or stands still while held, going on from where it stands now.
  void setPace(int rate, bool held);
  int rate() const { return rate_; }
  bool held() const { return held_; }
  // Replays: runs at once everything due up to `ms` (never past the
  // ceiling); the paced time goes on from there.
  void jumpTo(int64_t ms);
  // How many real milliseconds from now the game time reaches `ms` at the
  // pace chosen (0 when it already has; kNever while held).
  int64_t realDelayUntil(int64_t ms) const;

  // Tests: the real clock becomes a counter moved only by advanceWall(), so
  // a replay watched at its own pace runs on virtual time as well (instead
  // of the manual time, if that was chosen). Everything else stays as on
  // the real clock: the clock's own timer and every WallTimer fire from the
  // event loop once the wall has passed their moment.
  void useVirtualWall();
  bool virtualWall() const { return virtualWall_; }
  void advanceWall(int64_t ms);

  // A result dialog has closed, and the task that waits in it has not gone
  // on yet (the dialog's own event loop ends at its next turn). Until it
  // has, the game time stands at the closing moment: a tick due meanwhile
  // runs after the task went on, as in rindel-sim, not before it.
  void dialogClosing() { ++closingDialogs_; }
  void dialogReturned() { closingDialogs_ = std::max(0, closingDialogs_ - 1); }
  bool dialogReturning() const { return closingDialogs_ > 0; }

  // Real milliseconds since the start, whatever the game time.
  int64_t realElapsed() const { return virtualWall_ ? wall_ : elapsed_.elapsed(); }

  // How often the timer woke the program (for measuring idle cost).
  int64_t wakeUps() const { return wakeUps_; }

  // The screens whose tasks wake the program at their own due time. The
  // tasks of the others run on the next wake-up or input instead, each
  // still at its own due time and in its own order, so the game is the same
  // whenever the program wakes. Unset, every screen wakes it.
  std::function<bool(Screen)> wakesFor;
  // The tasks known to change nothing (core/navigation/quiet_tasks.h): the
  // timer is armed only for the next task that may change something. Unset,
  // every task of the screens above wakes the program.
  const QuietTasks* quiet = nullptr;

 private:
  friend class WallTimer;
  void fire();

  Scheduler& scheduler_;
  QElapsedTimer elapsed_;
  std::vector<WallTimer*> wallTimers_;  // every one on this clock, its own first
  WallTimer timer_;
  bool manual_ = false;
  // The game time is gameBase_ at the real moment realBase_, and runs on
  // from there at rate_ (after a network game moved it, or a change of pace).
  int64_t gameBase_ = 0;
  int64_t realBase_ = 0;
  int rate_ = 1;
  bool held_ = false;
  bool virtualWall_ = false;
  int64_t wall_ = 0;
  int64_t ceiling_ = Scheduler::kNever;
  int64_t wakeUps_ = 0;
  int closingDialogs_ = 0;
};

}  // namespace rindel::ui
