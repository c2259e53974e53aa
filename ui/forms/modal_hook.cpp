#include "ui/forms/modal_hook.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace rindel::ui {

ModalHook::ModalHook(std::function<void(QWidget*)> onShown) : onShown_(std::move(onShown)) {
  QCoreApplication::instance()->installEventFilter(this);
}

ModalHook::~ModalHook() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

bool ModalHook::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show && watched->isWidgetType()) {
    auto* window = static_cast<QWidget*>(watched);
    if (window->isWindow() && window->isModal()) {
      // The show comes before exec() enters its loop; a call posted now is
      // the first thing that loop handles. A window gone by then is skipped.
      QPointer<QWidget> shown(window);
      QTimer::singleShot(0, this, [this, shown] {
        if (shown && shown->isVisible() && onShown_) onShown_(shown);
      });
    }
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace rindel::ui
