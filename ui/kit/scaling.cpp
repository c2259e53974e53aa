#include "ui/kit/scaling.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFrame>
#include <QGuiApplication>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

#include "ui/kit/kit.h"
#include "ui/pictures/picture_set.h"

namespace rindel::ui {
namespace {

int chosenPercent = 0;  // 0: nothing chosen yet, the default for the screen applies
QSize testedArea;       // empty: the real screen

// The versus window, the widest screen, decides what fits: its client area,
// a menu bar and a window frame, which stay at the desktop's size.
constexpr QSize kVersusClient(657, 394);
constexpr int kMenuBarHeight = 24;
constexpr QSize kFrame(8, 32);

// The drawing of a picture that is not one of the set's, kept on its label.
class ScaledDrawing : public QObject {
 public:
  ScaledDrawing(QLabel* label, std::function<QPixmap(qreal)> draw) : QObject(label), draw(std::move(draw)) {}
  std::function<QPixmap(qreal)> draw;
};

ScaledDrawing* drawingOf(const QWidget* widget) {
  for (QObject* child : widget->children()) {
    if (auto* drawing = dynamic_cast<ScaledDrawing*>(child)) return drawing;
  }
  return nullptr;
}

QRect unscaledRect(const QRect& shown, qreal scale) {
  const int left = qRound(shown.x() / scale), top = qRound(shown.y() / scale);
  return QRect(QPoint(left, top), QPoint(qRound((shown.x() + shown.width()) / scale) - 1,
                                         qRound((shown.y() + shown.height()) / scale) - 1));
}

QFont scaledFont(const QFont& font, qreal scale) {
  QFont scaled = font;
  if (font.pixelSize() > 0) scaled.setPixelSize(std::max(1, qRound(font.pixelSize() * scale)));
  else if (font.pointSizeF() > 0) scaled.setPointSizeF(font.pointSizeF() * scale);
  if (font.letterSpacingType() == QFont::AbsoluteSpacing && font.letterSpacing() != 0) {
    scaled.setLetterSpacing(QFont::AbsoluteSpacing, font.letterSpacing() * scale);
  }
  return scaled;
}

QMargins scaledMargins(const QMargins& m, qreal scale) {
  return QMargins(qRound(m.left() * scale), qRound(m.top() * scale), qRound(m.right() * scale),
                  qRound(m.bottom() * scale));
}

// Elements whose children are the screen's own elements, not the inner parts
// of a composite control (a combo box's edit line, a memo's scroll bars).
bool holdsElements(const QWidget* widget) {
  const char* kind = widget->metaObject()->className();
  return qstrcmp(kind, "QWidget") == 0 || qstrcmp(kind, "QFrame") == 0;
}

}  // namespace

// One element as the layout placed it, and what was last made of it.
struct Noted {
  QPointer<QWidget> widget;
  QRect logical;
  QRect applied;
  bool inLayout = false;    // placed by a layout: only its fixed size is ours
  std::optional<QSize> fixedSize;
  std::optional<QFont> font;
  QMargins margins;
  std::optional<PictureSet::Which> picture;  // a plain label showing a picture of the set
  std::optional<QSize> iconSize;
  std::optional<PictureSet::Which> icon;
};

struct GameForm::ScaleMemory {
  std::vector<Noted> elements;
  std::optional<QFont> formFont;
};

QRect scaledRect(const QRect& logical, qreal scale) {
  if (scale == 1.0) return logical;
  const int left = qRound(logical.x() * scale), top = qRound(logical.y() * scale);
  const int right = qRound((logical.x() + logical.width()) * scale);
  const int bottom = qRound((logical.y() + logical.height()) * scale);
  return QRect(left, top, right - left, bottom - top);
}

qreal scaleOf(const QWidget* widget) {
  const auto* form = widget != nullptr ? dynamic_cast<const GameForm*>(widget->window()) : nullptr;
  return form != nullptr ? form->scale() : 1.0;
}

void drawAtEveryScale(QLabel* label, std::function<QPixmap(qreal scale)> draw) {
  label->setPixmap(draw(scaleOf(label)));
  redrawAtEveryScale(label, std::move(draw));
}

void redrawAtEveryScale(QLabel* label, std::function<QPixmap(qreal scale)> draw) {
  if (ScaledDrawing* old = drawingOf(label)) delete old;
  new ScaledDrawing(label, std::move(draw));
}

int fittingScalePercent(QSize available) {
  for (auto it = kScalePercents.rbegin(); it != kScalePercents.rend(); ++it) {
    const int p = *it;
    const int width = kVersusClient.width() * p / 100 + kFrame.width();
    const int height = kVersusClient.height() * p / 100 + kMenuBarHeight + kFrame.height();
    if (width <= available.width() * 0.9 && height <= available.height() * 0.9) return p;
  }
  return kScalePercents.front();
}

int defaultScalePercent() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? fittingScalePercent(screen->availableGeometry().size()) : kScalePercents.front();
}

QSize screenArea() {
  if (!testedArea.isEmpty()) return testedArea;
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen != nullptr ? screen->availableGeometry().size() : QSize();
}

void setScreenAreaForTesting(QSize area) { testedArea = area; }

std::vector<int> offeredScalePercents(QSize available) {
  const int largest = fittingScalePercent(available);
  std::vector<int> offered;
  for (int p : kScalePercents) {
    if (p <= largest) offered.push_back(p);
  }
  return offered;
}

int fittedScalePercent(int saved, QSize available) { return std::min(saved, fittingScalePercent(available)); }

qreal fittingScale(QSize client, QSize available, qreal chosen) {
  if (client.isEmpty() || available.isEmpty() || chosen <= 1.0) return chosen;
  // Room for a window frame and a menu bar, which keep the desktop's size.
  const qreal across = qreal(available.width() - kFrame.width()) / client.width();
  const qreal down = qreal(available.height() - kFrame.height() - kMenuBarHeight) / client.height();
  return std::max(1.0, std::min({chosen, across, down}));
}

int scalePercent() { return chosenPercent != 0 ? chosenPercent : defaultScalePercent(); }

bool setScalePercent(int percent) {
  if (std::find(kScalePercents.begin(), kScalePercents.end(), percent) == kScalePercents.end()) {
    std::fprintf(stderr, "rindel: window size %d %% is not offered (100, 150, 200 or 300); kept %d %%\n", percent,
                 scalePercent());
    return false;
  }
  chosenPercent = percent;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    auto* form = dynamic_cast<GameForm*>(top);
    if (form != nullptr && form->isVisible() && !form->scaleHeld()) form->setScale(percent / 100.0);
  }
  return true;
}

void GameForm::setScale(qreal scale) {
  if (scale <= 0) return;
  if (memory_ == nullptr) {
    // Noted once, at the layout's own size: every later size is made from it.
    memory_ = std::make_shared<ScaleMemory>();
    if (testAttribute(Qt::WA_SetFont)) memory_->formFont = font();
    std::vector<QWidget*> pending{this};
    while (!pending.empty()) {
      QWidget* parent = pending.back();
      pending.pop_back();
      for (QObject* object : parent->children()) {
        auto* w = qobject_cast<QWidget*>(object);
        if (w == nullptr || w->isWindow() || qobject_cast<QMenuBar*>(w) != nullptr || qobject_cast<QMenu*>(w)) continue;
        Noted noted;
        noted.widget = w;
        noted.logical = w->geometry();
        noted.applied = w->geometry();
        noted.inLayout = parent->layout() != nullptr && parent->layout()->indexOf(w) >= 0;
        if (w->minimumSize() == w->maximumSize()) noted.fixedSize = w->minimumSize();
        if (w->testAttribute(Qt::WA_SetFont)) noted.font = w->font();
        noted.margins = w->contentsMargins();
        if (auto* label = qobject_cast<QLabel*>(w); label != nullptr && dynamic_cast<PictureLabel*>(w) == nullptr) {
          noted.picture = PictureSet::identifyInAnySet(label->pixmap());
        }
        if (auto* button = qobject_cast<QAbstractButton*>(w); button != nullptr && !button->icon().isNull()) {
          noted.iconSize = button->iconSize();
          const QList<QSize> sizes = button->icon().availableSizes();
          if (!sizes.isEmpty()) {
            const QPixmap shown = button->icon().pixmap(sizes.front(), PictureSet::instance().devicePixelRatio());
            noted.icon = PictureSet::instance().identify(shown);
          }
        }
        memory_->elements.push_back(noted);
        if (holdsElements(w)) pending.push_back(w);
      }
    }
  }
  if (scale == scale_) return;
  const qreal before = scale_;
  scale_ = scale;
  const PictureSet& pictures = PictureSet::scaled(scale);
  if (memory_->formFont) setFont(scaledFont(*memory_->formFont, scale));
  // The menu bar takes the desktop's font whole, not the screen's scaled one.
  for (QMenuBar* bar : findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly)) {
    QFont desktop = QApplication::font();
    desktop.setResolveMask(QFont::AllPropertiesResolved);
    bar->setFont(desktop);
  }
  for (Noted& noted : memory_->elements) {
    QWidget* w = noted.widget;
    if (w == nullptr) continue;
    // An element the screen moved since (a cursor) keeps its new place.
    if (!noted.inLayout && w->geometry() != noted.applied) noted.logical = unscaledRect(w->geometry(), before);
    if (noted.fixedSize) w->setFixedSize((QSizeF(*noted.fixedSize) * scale).toSize());
    if (!noted.inLayout) {
      noted.applied = scaledRect(noted.logical, scale);
      w->setGeometry(noted.applied);
    }
    if (noted.font) w->setFont(scaledFont(*noted.font, scale));
    // A label sized to its caption stays so: letters do not grow exactly
    // with the scale, and at 150 % a caption can need a pixel or two more.
    if (auto* fitted = dynamic_cast<GameLabel*>(w); fitted != nullptr && fitted->property(kFitsCaption).isValid()) {
      const QString text = QString(fitted->caption()).remove(QLatin1Char('&'));
      const int needed = QFontMetrics(fitted->font()).horizontalAdvance(text) + fitted->contentsMargins().left() +
                         fitted->contentsMargins().right() + 2;
      if (needed > fitted->width()) {
        fitted->resize(needed, fitted->height());
        noted.applied = fitted->geometry();
      }
    }
    if (!noted.margins.isNull()) w->setContentsMargins(scaledMargins(noted.margins, scale));
    if (auto* picture = dynamic_cast<PictureLabel*>(w)) {
      picture->redraw();
    } else if (auto* label = qobject_cast<QLabel*>(w)) {
      if (ScaledDrawing* drawing = drawingOf(label)) label->setPixmap(drawing->draw(scale));
      else if (noted.picture) label->setPixmap(pictures.picture(*noted.picture));
    }
    if (auto* button = qobject_cast<QAbstractButton*>(w); button != nullptr && noted.iconSize) {
      button->setIconSize((QSizeF(*noted.iconSize) * scale).toSize());
      if (noted.icon) button->setIcon(QIcon(pictures.picture(*noted.icon)));
    }
  }
  if (layout() != nullptr) {
    layout()->activate();
  } else {
    setFixedSize((QSizeF(client_) * scale).toSize());
  }
  if (isVisible() && !isFullScreen()) {
    if (QScreen* screen = QGuiApplication::primaryScreen()) centre(*this, screen->availableGeometry());
  }
}

}  // namespace rindel::ui
