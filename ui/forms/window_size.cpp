#include "ui/forms/window_size.h"

#include "ui/forms/screen_set.h"
#include "ui/settings/settings.h"

#include <QActionGroup>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QScreen>
#include <QTimer>

#include <algorithm>

#include "ui/forms/play_screen.h"
#include "ui/kit/scaling.h"

namespace rindel::ui {
namespace {

// How long a window manager may take to give the full screen.
constexpr int kNoWindowManagerMs = 400;

// Keeps a play screen's full screen: the client area as large as fits below
// the menu bar, centred, with the black of the screen around it.
class FullScreenKeeper : public QObject {
 public:
  explicit FullScreenKeeper(TPlayScreen& form) : QObject(&form), form_(form) { form.installEventFilter(this); }

  bool on() const { return on_; }

  void enter() {
    if (on_) return;
    form_.setScale(form_.scale());  // the layout's sizes are noted before anything moves
    logical_ = (QSizeF(form_.clientArea()->size()) / form_.scale()).toSize();
    QLayout* layout = form_.layout();
    layout->setSizeConstraint(QLayout::SetNoConstraint);
    layout->removeWidget(form_.clientArea());
    form_.setMinimumSize(0, 0);
    form_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    form_.holdScale(true);
    // A window manager gives the full screen to a resizable top-level
    // window only, not to a fixed-size dialog: while it lasts the screen is
    // an ordinary window, whose full screen the window manager then keeps
    // (_NET_WM_STATE_FULLSCREEN), above panels and without a title bar.
    flags_ = form_.windowFlags();
    form_.setWindowFlags((flags_ & ~Qt::WindowType_Mask) | Qt::Window | Qt::WindowMinMaxButtonsHint);
    on_ = true;  // from here on a hide of the screen ends the full screen
    form_.showFullScreen();
    // Without a window manager nobody acts on the request: the screen then
    // covers the display itself. (Placing it at once would cancel the
    // request to a window manager that is there.)
    auto cover = [this] {
      QScreen* screen = form_.screen();
      if (on_ && screen != nullptr && form_.geometry() != screen->geometry()) form_.setGeometry(screen->geometry());
    };
    // A display without windows of its own (offscreen, minimal) has no
    // window manager to wait for.
    const QString platform = QGuiApplication::platformName();
    if (platform == QLatin1String("offscreen") || platform == QLatin1String("minimal")) {
      cover();
    } else {
      QTimer::singleShot(kNoWindowManagerMs, &form_, cover);
    }
    fit();
  }

  void leave() {
    if (!on_) return;
    on_ = false;
    const bool shown = form_.isVisible();
    form_.showNormal();
    form_.setWindowFlags(flags_);
    if (shown) form_.show();
    QLayout* layout = form_.layout();
    layout->addWidget(form_.clientArea());
    layout->setSizeConstraint(QLayout::SetFixedSize);
    form_.holdScale(false);
    form_.setScale(scalePercent() / 100.0);
    layout->activate();
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
      GameForm::centre(form_, screen->availableGeometry());
    }
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    // A screen being destroyed (the program's end) is hidden by the dialog's
    // own destructor, when what made it a play screen is gone already:
    // there is nothing to give back then.
    if (watched == &form_ && on_ && dynamic_cast<TPlayScreen*>(watched) != nullptr) {
      if (event->type() == QEvent::Resize) fit();
      // Leaving the screen ends the full screen: it opens next time as a window.
      if (event->type() == QEvent::Hide) leave();
    }
    return false;
  }

 private:
  void fit() {
    const int top = form_.menuBar()->isVisible() ? form_.menuBar()->height() : 0;
    const QSize room(form_.width(), form_.height() - top);
    if (room.width() <= 0 || room.height() <= 0) return;
    const qreal scale = std::min(qreal(room.width()) / logical_.width(), qreal(room.height()) / logical_.height());
    form_.setScale(scale);
    QWidget* client = form_.clientArea();
    client->move((room.width() - client->width()) / 2, top + (room.height() - client->height()) / 2);
  }

  TPlayScreen& form_;
  QSize logical_;
  bool on_ = false;
  Qt::WindowFlags flags_;
};

FullScreenKeeper* keeperOf(const TPlayScreen& form) {
  for (QObject* child : form.children()) {
    if (auto* keeper = dynamic_cast<FullScreenKeeper*>(child)) return keeper;
  }
  return nullptr;
}

}  // namespace

void addWindowSizeItems(TPlayScreen& form, QMenu* option) {
  option->addSeparator()->setObjectName(QStringLiteral("sizeN"));
  QMenu* sizes = option->addMenu(QCoreApplication::translate("TPlayScreen", "表示サイズ"));
  sizes->setObjectName(QStringLiteral("sizesl"));
  sizes->menuAction()->setObjectName(QStringLiteral("sizesl"));
  auto* group = new QActionGroup(sizes);
  group->setExclusive(true);
  for (int percent : kScalePercents) {
    QAction* item = sizes->addAction(QCoreApplication::translate("TPlayScreen", "%1 %").arg(percent));
    item->setObjectName(QStringLiteral("size%1").arg(percent));
    item->setCheckable(true);
    item->setData(percent);
    group->addAction(item);
    QObject::connect(item, &QAction::triggered, sizes, [percent] {
      setScalePercent(percent);
      if (ScreenSet* screens = ScreenSet::instance()) screens->settings().setScalePercent(percent);
    });
  }
  sizes->addSeparator();
  QAction* full = sizes->addAction(QCoreApplication::translate("TPlayScreen", "全画面表示"));
  full->setObjectName(QStringLiteral("fullscreen1"));
  full->setCheckable(true);
  full->setShortcut(QKeySequence(Qt::Key_F11));
  full->setShortcutContext(Qt::WindowShortcut);
  QObject::connect(full, &QAction::triggered, &form, [&form] { toggleFullScreen(form); });
  // The marks follow the size chosen on either play screen.
  // Only the sizes whose window fits this screen are offered.
  QObject::connect(sizes, &QMenu::aboutToShow, sizes, [group, full, &form] {
    const std::vector<int> offered = offeredScalePercents(screenArea());
    for (QAction* item : group->actions()) {
      item->setChecked(item->data().toInt() == scalePercent());
      item->setVisible(std::find(offered.begin(), offered.end(), item->data().toInt()) != offered.end());
    }
    full->setChecked(isShownFullScreen(form));
  });
  new FullScreenKeeper(form);
}

void toggleFullScreen(TPlayScreen& form) {
  FullScreenKeeper* keeper = keeperOf(form);
  if (keeper == nullptr) return;
  if (keeper->on()) keeper->leave();
  else keeper->enter();
}

bool isShownFullScreen(const TPlayScreen& form) {
  const FullScreenKeeper* keeper = keeperOf(form);
  return keeper != nullptr && keeper->on();
}

}  // namespace rindel::ui
