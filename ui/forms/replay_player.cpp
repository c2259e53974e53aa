#include "ui/forms/replay_player.h"

#include <QApplication>
#include <QEvent>

#include "core/script/fixtures.h"
#include "ui/forms/desktop_frontend.h"
#include "ui/forms/help_screens.h"
#include "ui/forms/play_extras.h"
#include "ui/forms/result_dialogs.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/st15_form.h"
#include "ui/forms/title_form.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"

namespace rindel::ui {
namespace {

TPlayScreen* playScreen(Screen screen) {
  if (screen == Screen::Versus) return MainForm;
  if (screen == Screen::Training) return SubForm;
  return nullptr;
}

QDialog* modalScreen(FormId form) {
  switch (form) {
    case FormId::AboutBox: return AboutBox;
    case FormId::ChForm: return ChForm;
    case FormId::HelpForm: return HelpForm;
    case FormId::Mw1Form: return Mw1Form;
    case FormId::Mw2Form: return Mw2Form;
    case FormId::SlForm: return SlForm;
    case FormId::SwForm: return SwForm;
    case FormId::SousaForm: return SousaForm;
    case FormId::St15Form: return St15Form;
    case FormId::TekuForm: return TekuForm;
    case FormId::VhelpForm: return VhelpForm;
    default: return nullptr;
  }
}

}  // namespace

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

void ReplayPlayer::apply(const script::Command& c) {
  Game& game = screens_.game();
  Navigation& nav = screens_.navigation();
  TPlayScreen* front = playScreen(nav.front());
  if (c.name == "key") {
    if (nav.keysReachGame() && front != nullptr) {
      const char ch = c.args[0][0];
      screens_.input(c.line, [&game, &nav, ch] { game.playerKey(nav.frontForm(), ch); });
    }
  } else if (c.name == "mode") {
    if (MenuForm != nullptr) (c.args[0] == "versus" ? MenuForm->two1() : MenuForm->one1())->click();
  } else if (c.name == "title" || c.name == "stage" || c.name == "menu") {
    const QString item = c.name == "title"   ? QStringLiteral("title1")
                         : c.name == "stage" ? QStringLiteral("stage%1").arg(c.numbers[0])
                                             : QString::fromStdString(c.args[0]);
    if (front != nullptr && !nav.modalOpen()) {
      if (QAction* action = front->item(item)) action->trigger();
    }
  } else if (c.name == "close") {
    if (front != nullptr && !nav.modalOpen()) front->close();
  } else if (c.name == "open") {
    screens_.openModal(c.args[0]);
  } else if (c.name == "ok") {
    if (const auto top = nav.top()) {
      if (QDialog* dialog = modalScreen(*top)) dialog->done(QDialog::Accepted);
    }
  } else if (c.name == "editor") {
    screens_.input(c.line, [&game, this] {
      if (auto error = game.custom.validate()) screens_.frontend().showMessage(*error);
    });
  } else if (c.name == "edit") {
    screens_.input(c.line, [&game, &c] { game.custom.edit(c.args[0], c.text); });
    if (St15Form.built()) St15Form->refresh();  // one built later shows the inputs as they are
  } else if (c.name == "mediafail") {
    screens_.frontend().forceFailure(c.args[0], c.text);
  } else if (c.name == "mediaok") {
    screens_.frontend().clearFailure(c.args[0]);
  } else if (c.name == "musicend") {
    screens_.frontend().forceMusicEnd();
  } else if (c.name == "cpu") {
    const bool training = nav.front() == Screen::Training;
    const opponent::Seat seat = training ? opponent::Seat::Training
                                : c.args[0] == "A" ? opponent::Seat::VersusA : opponent::Seat::VersusB;
    if (nav.onPlayScreen() && !(training && c.args[0] == "B")) {
      game.opponents.setLevel(game, seat, c.args[1] == "off" ? 0 : c.args[1][0] - '0');
    }
  } else if (c.name == "cpuseed") {
    game.opponents.setSeed(static_cast<uint64_t>(c.numbers[0]));
  } else if (replaySessionCommand(screens_, c)) {
    // the pause and what a start restores (ui/forms/play_extras.h)
  } else if (script::isFixture(c)) {
    script::applyFixture(game, nav, c);
    screens_.syncScreens();
  }
  // `dialogs`, `startdir`, `print` and `end` change nothing in a replay.
}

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
