#pragma once
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

#include "core/script/script.h"
#include "ui/forms/game_clock.h"

namespace rindel::ui {

class ScreenSet;

// Plays a recording back in the window: each command happens at its own
// virtual time, through the same controls a player would use, while the
// game's clock is never let past the next command: once a command has been
// played the clock runs on at the pace chosen up to the next one, and the
// round moves meanwhile as it did for the player. With a manual clock
// (tests) the replay runs as fast as the event loop allows; otherwise at the
// pace the viewer chose. The player's own keys and clicks are ignored
// meanwhile, except in the menus that only change how the game is shown.
//
// Pausing, the speed and the jumps change only when each moment is shown:
// a jump plays every moment on the way at engine speed, so the game reached
// is the recording's whatever the viewer did.
class ReplayPlayer : public QObject {
 public:
  ReplayPlayer(ScreenSet& screens, std::vector<script::Command> commands);
  ~ReplayPlayer() override;

  // Starts at engine speed up to the recording's first input: the title's
  // start-up and the moments before the first click are not waited through.
  void start();
  bool finished() const { return finished_; }
  // The last command was played (not stopped before).
  bool ended() const { return ended_; }
  // Called once, when the last command has been played or on stop().
  std::function<void()> onFinished;
  // Called whenever what a viewer shows may have changed.
  std::function<void()> onChanged;

  void setPaused(bool paused);
  bool paused() const { return paused_; }
  void setSpeed(int rate);  // 1, 2, 4 or 8
  int speed() const { return speed_; }
  // Plays on at engine speed for `ms` of game time.
  void jumpBy(int64_t ms);
  // Plays on at engine speed until the next round is under way.
  void jumpToNextRound();
  bool jumping() const { return jumping_; }
  // Ends the replay where it stands; the game is the player's again.
  void stop();
  // After the replay: the title screen, taking clicks at once.
  void returnToTitle();

  // Game time now (as the clock sees it, between the screens' ticks too)
  // and at the last command.
  int64_t position() const;
  int64_t length() const { return length_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void step();
  void runOnToNext();
  void arm(int64_t at);
  void skipWaits();
  void apply(const script::Command& command);
  void jump(int64_t until, std::function<bool()> stop);
  void endJump();
  void finish(bool ended);
  bool roundUnderWay() const;
  bool mayPass(QObject* watched, QEvent* event) const;
  void changed() const {
    if (onChanged) onChanged();
  }

  ScreenSet& screens_;
  std::vector<script::Command> commands_;
  size_t next_ = 0;
  int64_t at_ = 0;  // virtual time of commands_[next_]
  int64_t length_ = 0;
  WallTimer timer_;
  bool finished_ = false;
  bool ended_ = false;
  bool paused_ = false;
  int speed_ = 1;
  bool jumping_ = false;
  int64_t jumpUntil_ = 0;
  std::function<bool()> jumpStop_;
  bool applying_ = false;
};

}  // namespace rindel::ui
