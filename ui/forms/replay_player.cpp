#include "ui/forms/replay_player.h"

#include <QApplication>
#include <QEvent>

#include "ui/forms/desktop_frontend.h"
#include "ui/forms/screen_set.h"

namespace rindel::ui {

ReplayPlayer::ReplayPlayer(ScreenSet& screens, std::vector<script::Command> commands)
    : screens_(screens), commands_(std::move(commands)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { step(); });
}

ReplayPlayer::~ReplayPlayer() {
  qApp->removeEventFilter(this);
  screens_.frontend().setReplaying(false);
  screens_.clock().setCeiling(Scheduler::kNever);
}

void ReplayPlayer::start() {
  screens_.frontend().setReplaying(true);
  qApp->installEventFilter(this);
  // The folder the session was played in, where it can be found here too;
  // it must be known before the start-up step takes it.
  for (const script::Command& c : commands_) {
    if (c.name == "startdir" && !c.text.empty() && !screens_.game().shell.buttonsEnabled) {
      screens_.game().setStartDirectory(c.text);
    }
  }
  skipWaits();
  screens_.clock().setCeiling(at_);
  arm(at_);
}

void ReplayPlayer::skipWaits() {
  while (next_ < commands_.size() && commands_[next_].name == "wait") at_ += commands_[next_++].numbers[0];
}

void ReplayPlayer::arm(int64_t at) {
  GameClock& clock = screens_.clock();
  if (clock.manual()) {
    timer_.start(0);
    return;
  }
  timer_.start(static_cast<int>(std::max<int64_t>(0, at - clock.realElapsed())));
}

void ReplayPlayer::step() {
  if (finished_) return;
  GameClock& clock = screens_.clock();
  // The command that is due now has been played (a dialog it opened may
  // still be open around us): the clock may go on to the next one. Armed
  // first: a task may open a result dialog on the way, and the next step
  // then comes inside that dialog's own loop.
  clock.setCeiling(at_);
  arm(at_);
  if (clock.manual()) {
    clock.advanceBy(at_ - clock.now());
  } else {
    clock.catchUp();
  }
  if (finished_ || screens_.game().scheduler().now() < at_) return;
  if (next_ >= commands_.size()) {
    finished_ = true;
    timer_.stop();
    clock.setCeiling(Scheduler::kNever);
    clock.rearm();
    screens_.frontend().setReplaying(false);
    qApp->removeEventFilter(this);
    if (onFinished) onFinished();
    return;
  }
  const script::Command command = commands_[next_++];
  skipWaits();
  // A command that opens a modal screen waits in it; the next step comes
  // inside that screen's own loop.
  arm(at_);
  apply(command);
}

// Through the same command layer as rindel-sim, with the window as its
// host: a replay plays exactly what the simulator plays from the file.
void ReplayPlayer::apply(const script::Command& c) { screens_.run(c); }

bool ReplayPlayer::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      return true;  // the recording plays; the player watches
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace rindel::ui
