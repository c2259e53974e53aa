#pragma once
#include <QObject>

#include <functional>

class QEvent;
class QWidget;

namespace rindel::ui {

// Lets a test (or anything else driving the program from inside) act in a
// modal screen while it is open. A result dialog, a message box, a help
// screen or the editor runs its own event loop inside the handler that
// opened it; with the game's clock on manual time nothing moves there until
// someone acts. While a hook exists, every window shown modally is handed to
// `onShown` once, from the first turn of that window's own event loop, so
// the caller can move the clock on, look at the screen and press its
// buttons, all before the handler beneath goes on. The program itself never
// makes one: without a hook nothing changes.
class ModalHook : public QObject {
 public:
  explicit ModalHook(std::function<void(QWidget*)> onShown);
  ~ModalHook() override;
  ModalHook(const ModalHook&) = delete;
  ModalHook& operator=(const ModalHook&) = delete;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::function<void(QWidget*)> onShown_;
};

}  // namespace rindel::ui
