#include "ui/forms/replay_player.h"

#include <QApplication>
#include <QEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>

#include <algorithm>

#include "ui/forms/desktop_frontend.h"
#include "ui/forms/play_screen.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/window_commands.h"

namespace rindel::ui {
namespace {

// Commands that set the scene rather than being played: the moments before
// the first of the others are the title's start-up, not worth watching.
bool setsTheScene(const std::string& name) {
  return name == "wait" || name == "startdir" || name == "dialogs" || name == "mediafail" || name == "mediaok" ||
         name == "cpuseed";
}

// A jump moves on by stretches this long, so it stops soon after what it
// waits for.
constexpr int64_t kJumpStretchMs = 100;

}  // namespace

ReplayPlayer::ReplayPlayer(ScreenSet& screens, std::vector<script::Command> commands)
    : screens_(screens), commands_(std::move(commands)) {
  timer_.setSingleShot(true);
  timer_.setTimerType(Qt::PreciseTimer);
  connect(&timer_, &QTimer::timeout, this, [this] { step(); });
  for (const script::Command& c : commands_) {
    if (c.name == "wait") length_ += c.numbers[0];
  }
}

ReplayPlayer::~ReplayPlayer() {
  qApp->removeEventFilter(this);
  if (!finished_) {
    screens_.clock().afterWallMoved = nullptr;
    screens_.frontend().setReplaying(false);
    screens_.clock().setCeiling(Scheduler::kNever);
    screens_.clock().setPace(1, false);
  }
}

void ReplayPlayer::start() {
  screens_.frontend().setReplaying(true);
  qApp->installEventFilter(this);
  screens_.clock().afterWallMoved = [this] {
    // Not restarted while it waits: that would put it off for ever.
    if (!finished_ && !jumping_ && !paused_ && !timer_.isActive()) timer_.start(0);
  };
  // The folder the session was played in, where it can be found here too;
  // it must be known before the start-up step takes it.
  int64_t firstInput = 0;
  bool seenInput = false;
  for (const script::Command& c : commands_) {
    if (c.name == "startdir" && !c.text.empty() && !screens_.game().shell.buttonsEnabled) {
      screens_.game().setStartDirectory(c.text);
    }
    if (seenInput) continue;
    if (c.name == "wait") firstInput += c.numbers[0];
    if (!setsTheScene(c.name)) seenInput = true;
  }
  skipWaits();
  screens_.clock().setCeiling(at_);
  if (seenInput && firstInput > 0) {
    jump(firstInput, nullptr);
  } else {
    arm(at_);
  }
}

void ReplayPlayer::skipWaits() {
  while (next_ < commands_.size() && commands_[next_].name == "wait") at_ += commands_[next_++].numbers[0];
}

int64_t ReplayPlayer::position() const { return screens_.game().scheduler().now(); }

void ReplayPlayer::arm(int64_t at) {
  GameClock& clock = screens_.clock();
  if (jumping_) {
    timer_.start(0);
    return;
  }
  if (paused_) {
    timer_.stop();
    return;
  }
  // On virtual time the next step comes at once, or when the wall moves.
  if (clock.manual()) {
    timer_.start(0);
    return;
  }
  if (clock.virtualWall()) {
    if (clock.realDelayUntil(at) == 0) timer_.start(0);
    return;
  }
  const int64_t delay = clock.realDelayUntil(at);
  if (delay == Scheduler::kNever) {
    timer_.stop();
    return;
  }
  timer_.start(static_cast<int>(std::min<int64_t>(delay, 24 * 3600 * 1000)));
}

void ReplayPlayer::step() {
  if (finished_) return;
  GameClock& clock = screens_.clock();
  const Scheduler& scheduler = screens_.game().scheduler();
  int64_t limit = at_;
  if (jumping_) limit = std::min({at_, jumpUntil_, scheduler.now() + kJumpStretchMs});
  // The command that is due now has been played (a dialog it opened may
  // still be open around us): the clock may go on to the next one. Armed
  // first: a task may open a result dialog on the way, and the next step
  // then comes inside that dialog's own loop.
  clock.setCeiling(at_);
  arm(limit);
  if (jumping_ || (clock.manual() && !paused_)) {
    clock.jumpTo(limit);
  } else {
    clock.catchUp();
  }
  if (finished_) return;
  if (jumping_ && (scheduler.now() >= jumpUntil_ || (jumpStop_ && jumpStop_()))) endJump();
  changed();
  if (scheduler.now() < at_) return;
  if (next_ >= commands_.size()) {
    finish(true);
    return;
  }
  const script::Command command = commands_[next_++];
  skipWaits();
  // A command that opens a modal screen waits in it; the next step comes
  // inside that screen's own loop.
  arm(at_);
  apply(command);
  if (!finished_ && jumping_ && jumpStop_ && jumpStop_()) endJump();
}

// Through the same command layer as rindel-sim, with the window as its
// host: a replay plays exactly what the simulator plays from the file.
void ReplayPlayer::apply(const script::Command& c) {
  applying_ = true;
  screens_.run(c);
  applying_ = false;
}

void ReplayPlayer::setPaused(bool paused) {
  if (finished_ || paused == paused_) return;
  paused_ = paused;
  screens_.clock().setPace(speed_, paused_);
  arm(at_);
  changed();
}

void ReplayPlayer::setSpeed(int rate) {
  if (finished_) return;
  speed_ = std::clamp(rate, 1, 8);
  screens_.clock().setPace(speed_, paused_);
  arm(at_);
  changed();
}

void ReplayPlayer::jump(int64_t until, std::function<bool()> stop) {
  if (finished_) return;
  jumping_ = true;
  jumpUntil_ = until;
  jumpStop_ = std::move(stop);
  timer_.start(0);
  changed();
}

void ReplayPlayer::jumpBy(int64_t ms) { jump(position() + ms, nullptr); }

// The round under way on the screen in front, if any.
bool ReplayPlayer::roundUnderWay() const {
  const Screen front = screens_.navigation().front();
  if (front != Screen::Versus && front != Screen::Training) return false;
  return isSet(screens_.game().modeOf(front).roundActive);
}

void ReplayPlayer::jumpToNextRound() {
  // The round under way now, if any, must end first.
  auto seenBetween = std::make_shared<bool>(!roundUnderWay());
  jump(Scheduler::kNever, [this, seenBetween] {
    if (!roundUnderWay()) {
      *seenBetween = true;
      return false;
    }
    return *seenBetween;
  });
}

void ReplayPlayer::endJump() {
  jumping_ = false;
  jumpStop_ = nullptr;
  // The paced time goes on from where the jump left the game.
  screens_.clock().setPace(speed_, paused_);
  arm(at_);
}

void ReplayPlayer::stop() {
  if (!finished_) finish(false);
}

void ReplayPlayer::returnToTitle() {
  if (TPlayScreen* front = playScreenOf(screens_.navigation().front())) {
    if (!screens_.navigation().modalOpen()) front->title1Click();
    front->close();
  }
}

void ReplayPlayer::finish(bool ended) {
  finished_ = true;
  ended_ = ended;
  jumping_ = false;
  timer_.stop();
  GameClock& clock = screens_.clock();
  clock.setCeiling(Scheduler::kNever);
  clock.setPace(1, false);
  clock.rearm();
  clock.afterWallMoved = nullptr;
  screens_.frontend().setReplaying(false);
  qApp->removeEventFilter(this);
  changed();
  if (onFinished) onFinished();
}

// What the viewer may still do: its own window, and the menus that only
// change how the game is shown (the window's size). The menus open, and
// every other item is refused.
bool ReplayPlayer::mayPass(QObject* watched, QEvent* event) const {
  auto* widget = qobject_cast<QWidget*>(watched);
  if (widget == nullptr) return false;
  if (widget->window()->property("replayViewer").toBool()) return true;
  if (qobject_cast<QMenuBar*>(widget) != nullptr) return event->type() != QEvent::KeyPress;
  if (auto* menu = qobject_cast<QMenu*>(widget)) {
    if (event->type() != QEvent::MouseButtonRelease) return event->type() == QEvent::MouseButtonPress;
    const QAction* action = menu->actionAt(static_cast<QMouseEvent*>(event)->position().toPoint());
    if (action == nullptr) return true;
    const QString name = action->objectName();
    return action->menu() != nullptr || name.startsWith(QLatin1String("size")) || name == QLatin1String("fullscreen1");
  }
  return false;
}

bool ReplayPlayer::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Close:
      // The player closing a play screen's window ends the replay there;
      // the recording's own closings go on as recorded.
      if (!applying_ && event->spontaneous() && watched->isWidgetType() &&
          !static_cast<QWidget*>(watched)->property("replayViewer").toBool()) {
        QTimer::singleShot(0, this, [this] { stop(); });
        return true;
      }
      return QObject::eventFilter(watched, event);
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::ContextMenu:
      if (mayPass(watched, event)) return QObject::eventFilter(watched, event);
      return true;  // the recording plays; the player watches
    default:
      return QObject::eventFilter(watched, event);
  }
}

}  // namespace rindel::ui
