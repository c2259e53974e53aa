#pragma once
#include <QPointer>
#include <QString>

class QWidget;

namespace rindel::ui {

class TPlayScreen;

// The play screen in front now (versus or training), or null on the title.
TPlayScreen* frontPlayScreen();
// The screen in front now: a play screen or the title.
QWidget* frontScreen();

// A window of the screen in front (help, keys, version, network, replay):
// it stands in front of that screen, and while it is open the round there
// holds, as by the player's own pause, and goes on when it closes. A network
// round does not hold (the other computer plays on): the window then says
// so in its caption. Nothing holds while a replay plays, whose rounds
// follow the recording.
class HeldWhileOpen {
 public:
  explicit HeldWhileOpen(QWidget* window);
  ~HeldWhileOpen();
  HeldWhileOpen(const HeldWhileOpen&) = delete;
  HeldWhileOpen& operator=(const HeldWhileOpen&) = delete;

 private:
  QPointer<QWidget> window_;
  QPointer<TPlayScreen> paused_;  // the screen this window paused
  QString caption_;               // the window's own caption, when a note was added
};

// The same for a window shown without waiting for it: the hold ends when
// the window is hidden.
void holdWhileShown(QWidget* window);

// Puts `window` in front of the screen in front, as its transient window.
void standInFront(QWidget* window);

}  // namespace rindel::ui
