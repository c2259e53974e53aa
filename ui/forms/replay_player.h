#pragma once
#include <QObject>
#include <QTimer>

#include <functional>
#include <vector>

#include "core/script/script.h"

namespace rindel::ui {

class ScreenSet;

// Plays a recording back in the window: each command happens at its own
// virtual time, through the same controls a player would use, while the
// game's clock is never let past the next command. With a manual clock
// (tests) the replay runs as fast as the event loop allows; otherwise in
// real time. The player's own keys and clicks are ignored meanwhile.
class ReplayPlayer : public QObject {
 public:
  ReplayPlayer(ScreenSet& screens, std::vector<script::Command> commands);
  ~ReplayPlayer() override;

  void start();
  bool finished() const { return finished_; }
  // Called once the last command has been played.
  std::function<void()> onFinished;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void step();
  void arm(int64_t at);
  void skipWaits();
  void apply(const script::Command& command);

  ScreenSet& screens_;
  std::vector<script::Command> commands_;
  size_t next_ = 0;
  int64_t at_ = 0;  // virtual time of commands_[next_]
  QTimer timer_;
  bool finished_ = false;
};

}  // namespace rindel::ui
