#include "ui/forms/window_front.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>
#include <QWindow>

#include <optional>

#include "core/match/pause.h"
#include "ui/forms/desktop_frontend.h"
#include "ui/forms/net_play.h"
#include "ui/forms/play_extras.h"
#include "ui/forms/play_screen.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/title_form.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"

namespace rindel::ui {

TPlayScreen* frontPlayScreen() {
  ScreenSet* screens = ScreenSet::instance();
  if (screens == nullptr) return nullptr;
  switch (screens->navigation().front()) {
    case Screen::Versus: return MainForm.built() ? static_cast<TPlayScreen*>(MainForm) : nullptr;
    case Screen::Training: return SubForm.built() ? static_cast<TPlayScreen*>(SubForm) : nullptr;
    default: return nullptr;
  }
}

QWidget* frontScreen() {
  if (TPlayScreen* play = frontPlayScreen(); play != nullptr && play->isVisible()) return play;
  return MenuForm.built() ? static_cast<QWidget*>(MenuForm) : nullptr;
}

void standInFront(QWidget* window) {
  QWidget* front = frontScreen();
  if (window == nullptr || front == nullptr || front == window || !window->isWindow()) return;
  window->winId();  // the window system's windows exist from here on
  front->winId();
  if (window->windowHandle() != nullptr) window->windowHandle()->setTransientParent(front->windowHandle());
}

HeldWhileOpen::HeldWhileOpen(QWidget* window) : window_(window) {
  standInFront(window);
  ScreenSet* screens = ScreenSet::instance();
  TPlayScreen* screen = frontPlayScreen();
  if (screens == nullptr || screen == nullptr || screens->frontend().replaying()) return;
  if (netGameRuns(screen->formId())) {
    if (window != nullptr) {
      caption_ = window->windowTitle();
      window->setWindowTitle(caption_ + QCoreApplication::translate("Rindel", " (ネット対戦は止まらずに続きます)"));
    }
    return;
  }
  Game& game = screens->game();
  if (!game.modeOf(screen->formId()).roundActive || isPaused(game, screen->formId())) return;
  togglePauseOf(screen);
  if (isPaused(game, screen->formId())) paused_ = screen;
}

HeldWhileOpen::~HeldWhileOpen() {
  if (window_ != nullptr && !caption_.isEmpty()) window_->setWindowTitle(caption_);
  ScreenSet* screens = ScreenSet::instance();
  // Only the pause this window made ends here: one the player chose, or a
  // round that ended meanwhile, stays as it is.
  if (paused_ == nullptr || screens == nullptr || !isPaused(screens->game(), paused_->formId())) return;
  if (frontPlayScreen() != paused_) return;
  togglePauseOf(paused_);
}

namespace {

// Ends the hold of a window shown without waiting when it is hidden.
class HoldUntilHidden : public QObject {
 public:
  explicit HoldUntilHidden(QWidget* window) : QObject(window) {
    hold_.emplace(window);
    window->installEventFilter(this);
  }
  bool holding() const { return hold_.has_value(); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // The round goes on the moment the window goes, not at the next turn of the loop.
    if (watched == parent() && event->type() == QEvent::Hide && hold_) {
      hold_.reset();
      deleteLater();
    }
    return false;
  }

 private:
  std::optional<HeldWhileOpen> hold_;
};

}  // namespace

void holdWhileShown(QWidget* window) {
  if (window == nullptr) return;
  for (QObject* child : window->children()) {
    if (auto* hold = dynamic_cast<HoldUntilHidden*>(child); hold != nullptr && hold->holding()) return;  // already held
  }
  new HoldUntilHidden(window);
}

}  // namespace rindel::ui
