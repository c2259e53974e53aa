#include "ui/forms/title_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDir>
#include <QKeyEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmapCache>
#include <QPushButton>
#include <QTimer>

#include <malloc.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "ui/forms/desktop_frontend.h"
#include "ui/forms/play_screen.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"
#include "ui/kit/language.h"
#include "ui/kit/scaling.h"
#include "ui/pictures/picture_set.h"

namespace rindel::ui {
namespace {

// A ring round the button that has the keyboard's focus, drawn over the
// screen: the desktop style's own is a thin line that the black around the
// buttons swallows. Clicks go through it.
class FocusRing : public QWidget {
 public:
  explicit FocusRing(QWidget* form) : QWidget(form) {
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { follow(now); });
    form->installEventFilter(this);
  }

  void follow(QWidget* focused) {
    auto* button = qobject_cast<QPushButton*>(focused);
    if (button == nullptr || button->parentWidget() != parentWidget() || !button->isEnabled()) {
      hide();
      return;
    }
    const int width = thickness();
    setGeometry(button->geometry().adjusted(-2 * width, -2 * width, 2 * width, 2 * width));
    raise();
    show();
    update();
  }

 protected:
  // A new window size moves the buttons: the ring goes with them.
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::Show)) {
      follow(QApplication::focusWidget());
    }
    return false;
  }

  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    const int width = thickness();
    painter.setPen(QPen(QColor(255, 200, 0), width));
    painter.drawRect(rect().adjusted(width / 2, width / 2, -(width + 1) / 2, -(width + 1) / 2));
  }

 private:
  int thickness() const { return std::max(2, qRound(2 * scaleOf(this))); }
};

// The large picture. As first shown it is the drawing itself, painted in
// bands: drawn whole, the toolkit would spread the copy of so many lines
// over a pool of threads that then stay for the session; a band is copied
// at once on this thread. Once the screen has been painted it is held as
// its parts that are not black (partsOverBlack: the screen under it is
// black), a third of the memory, painted where they lie. The same pixels
// either way.
class BandedPicture : public QLabel {
 public:
  using QLabel::QLabel;

  // Holds `drawing` in its parts and lets the whole go; a drawing with a
  // see-through pixel stays whole.
  void holdInParts(const QPixmap& drawing) {
    std::optional<std::vector<PicturePart>> parts = partsOverBlack(drawing);
    if (!parts) {
      parts_.clear();
      setPixmap(drawing);
      return;
    }
    parts_ = std::move(*parts);
    setPixmap(QPixmap());
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    const QRect wanted = event->rect();
    QPainter painter(this);
    const QPixmap shown = pixmap();
    if (shown.isNull()) {
      for (const PicturePart& part : parts_) {
        const qreal ratio = part.image.devicePixelRatio();
        const QRectF target(QPointF(part.at) / ratio, QSizeF(part.image.size()) / ratio);
        if (target.intersects(wanted)) painter.drawImage(target, part.image, QRectF(part.image.rect()));
      }
      return;
    }
    constexpr int kBandLines = 64;
    const qreal ratio = shown.devicePixelRatio();
    for (int top = 0; top < shown.height(); top += kBandLines) {
      const QRect band(0, top, shown.width(), std::min(kBandLines, shown.height() - top));
      const QRectF target(QPointF(band.left() / ratio, band.top() / ratio), QSizeF(band.size()) / ratio);
      if (target.intersects(wanted)) painter.drawPixmap(target, shown, band);
    }
  }

 private:
  std::vector<PicturePart> parts_;
};

}  // namespace

TMenuForm::TMenuForm(rindel::Game& game, QWidget* parent)
    : GameForm(Screen::Title, QCoreApplication::translate("TMenuForm", "Rindel Ver1.0 - タイトル"), QSize(602, 433),
               Border::CloseBoxOnly, parent),
      game_(game) {
  const PictureSet& pictures = PictureSet::instance();
  image1_ = new BandedPicture(this);
  image1_->setObjectName(QStringLiteral("Image1"));
  image1_->setGeometry(0, 0, 600, 216);

  // The faces are given their pictures once the screen has its size (below).
  face1_ = new PictureLabel(this, QStringLiteral("face1"), QRect(72, 232, 96, 96), kNoPicture);
  face2_ = new PictureLabel(this, QStringLiteral("face2"), QRect(432, 232, 96, 96), kNoPicture);
  // The faces stand on the screen's black alone: each change repaints only them.
  face1_->setOpaqueOver(Qt::black);
  face2_->setOpaqueOver(Qt::black);
  // On an X display the X server keeps their pictures and shows each change.
  face1_->showFromServer();
  face2_->showFromServer();
  new GameLabel(this, QStringLiteral("Label2"), QRect(72, 328, 96, 21), QStringLiteral("TOVA"), Color::Aqua,
                std::nullopt, 21, true);
  new GameLabel(this, QStringLiteral("Label3"), QRect(432, 328, 96, 21), QStringLiteral("LIRRA"), Color::Fuchsia,
                std::nullopt, 21, true);

  one1_ = button(
      QStringLiteral("one1"), QRect(232, 232, 137, 33), QCoreApplication::translate("TMenuForm", "一人で特訓(&O)"),
      QCoreApplication::translate("TMenuForm", "対戦プレーではありません"), pictures.extra(Extra::ButtonOne));
  two1_ = button(
      QStringLiteral("two1"), QRect(232, 280, 137, 33), QCoreApplication::translate("TMenuForm", "二人で対戦(&B)"),
      QCoreApplication::translate("TMenuForm", "一人ではプレーできません"), pictures.extra(Extra::ButtonTwo));
  end1_ = button(QStringLiteral("end1"), QRect(256, 328, 89, 33), QCoreApplication::translate("TMenuForm", "終了(&X)"),
                 QCoreApplication::translate("TMenuForm", "ゲームを終了します"), pictures.extra(Extra::ButtonEnd));
  auto run = [](const char* line) {
    if (ScreenSet* screens = ScreenSet::instance()) screens->run(line);
  };
  connect(one1_, &QPushButton::clicked, this, [run] { run("mode training"); });
  connect(two1_, &QPushButton::clicked, this, [run] { run("mode versus"); });
  connect(end1_, &QPushButton::clicked, this, [this] { close(); });

  // The notice line tells a newcomer where the help is.
  new GameLabel(this, QStringLiteral("Label1"), QRect(200, 400, 395, 27),
                QCoreApplication::translate("TMenuForm", "F1・右クリックでヘルプ"), Color::White, std::nullopt, 27, false);

  // Holds the start directory: the working directory when the screen is made.
  auto* directory = new QLabel(QDir::currentPath(), this);
  directory->setObjectName(QStringLiteral("DirectoryListBox1"));
  directory->setGeometry(224, 56, 145, 97);
  directory->hide();

  new FocusRing(this);

  popup_ = new QMenu(this);
  popup_->setObjectName(QStringLiteral("PopupMenu1"));
  addHelpItems(popup_);
  addLanguageMenu(popup_);
  // At the size it will be shown at before its faces are drawn: they are
  // drawn once, at that size, and not first at the layout's own size too.
  setScale(showingScale());
  // The large picture too, and the label keeps its only copy (a new window
  // size draws it anew from the kept drawings). It is held in its parts
  // once the screen has been painted: cutting it up would hold the window
  // back by some milliseconds.
  image1_->setPixmap(PictureSet::scaled(scale()).drawnAlone(Extra::Title));
  redrawAtEveryScale(image1_, [picture = static_cast<BandedPicture*>(image1_)](qreal scale) {
    picture->holdInParts(PictureSet::scaled(scale).drawnAlone(Extra::Title));
    return picture->pixmap();
  });
  sync();
}

QPushButton* TMenuForm::button(const QString& name, QRect geometry, const QString& caption, const QString& hint,
                               const QPixmap& picture) {
  auto* b = new QPushButton(QIcon(picture), caption, this);
  b->setObjectName(name);
  b->setGeometry(geometry);
  b->setIconSize(QSize(24, 24));
  b->setFont(gameFont(16, true));
  b->setPalette(QApplication::palette());
  QPalette pal = b->palette();
  pal.setColor(QPalette::ButtonText, Qt::black);
  b->setPalette(pal);
  b->setProperty("hint", hint);
  b->setEnabled(false);
  // Return presses the button that has the focus, as Space does.
  b->setAutoDefault(true);
  return b;
}

void TMenuForm::sync() {
  const bool enabled = game_.shell.buttonsEnabled;
  // A start that finally found its files leaves no stale error on screen.
  if (enabled && !one1_->isEnabled()) {
    if (ScreenSet* screens = ScreenSet::instance()) screens->frontend().dismissMessage();
    // The start is over (its files opened and checked, the help read): what
    // it took and let go goes back to the system, once the screen has been
    // painted with the buttons on, instead of staying in the heap.
    // The style's kept drawings of the buttons go too: those of the
    // disabled buttons are not shown again, the others are drawn anew at
    // their next repaint.
    QTimer::singleShot(0, [] {
      QPixmapCache::clear();
      ::malloc_trim(0);
    });
  }
  for (QPushButton* b : {one1_, two1_}) {
    if (b->isEnabled() != enabled) b->setEnabled(enabled);
  }
  // The exit is there as soon as the start-up step has failed once: a
  // player whose files are missing must still be able to leave.
  if (const bool exitOn = enabled || game_.shell.startupFailed; end1_->isEnabled() != exitOn) end1_->setEnabled(exitOn);
  if (game_.shell.hintsOn != hintsShown_) {
    hintsShown_ = game_.shell.hintsOn;
    setToolTip(hintsShown_ ? QCoreApplication::translate("TMenuForm", "右クリックでヘルプメニュー") : QString());
    for (QPushButton* b : {one1_, two1_, end1_}) b->setToolTip(hintsShown_ ? b->property("hint").toString() : QString());
  }
  // Hidden behind a play screen the faces go on changing twice a second:
  // nobody sees them, and the screen takes the faces of the moment when it
  // is shown again.
  if (isVisible()) syncFaces();
}

void TMenuForm::syncFaces() {
  face1_->setPicture(game_.shell.face1);
  face2_->setPicture(game_.shell.face2);
}

void TMenuForm::startupFailed() { sync(); }

void TMenuForm::showEvent(QShowEvent* event) {
  syncFaces();
  GameForm::showEvent(event);
  stillsDue_ = true;
}

void TMenuForm::paintEvent(QPaintEvent* event) {
  GameForm::paintEvent(event);
  if (!stillsDue_) return;
  stillsDue_ = false;
  // The faces' stills at this size are drawn just after the screen has
  // first been painted, not before (the window is on the screen sooner) and
  // not at the moment the animation first needs each of them.
  QTimer::singleShot(0, this, [this] {
    if (!image1_->pixmap().isNull()) static_cast<BandedPicture*>(image1_)->holdInParts(image1_->pixmap());
    const PictureSet& pictures = PictureSet::scaled(scale());
    for (int character = 1; character <= 2; ++character) {
      for (char variant : {'a', 'b', 'c'}) pictures.picture(faceStill(character, variant));
    }
  });
}

// The mode through the command layer, which shows its screen.
void TMenuForm::chooseTraining() {
  if (ScreenSet* screens = ScreenSet::instance()) screens->commands().run(std::string("mode training"));
}

void TMenuForm::chooseVersus() {
  if (ScreenSet* screens = ScreenSet::instance()) screens->commands().run(std::string("mode versus"));
}

void TMenuForm::closeEvent(QCloseEvent* event) {
  // The main window: closing it, by its close box or a "終了(&X)", ends the
  // program at once, also before the start-up step has finished.
  event->accept();
  if (ScreenSet* screens = ScreenSet::instance(); screens != nullptr) {
    screens->finishRecording();  // the session ends as it stands now
    if (screens->endProgram) screens->endProgram();
  }
}

void TMenuForm::contextMenuEvent(QContextMenuEvent* event) {
  popup_->popup(event->globalPos());
  event->accept();
}

void TMenuForm::keyPressEvent(QKeyEvent* event) {
  // Escape would hide the main window and leave the program running unseen.
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  if (event->key() == Qt::Key_F1 && event->modifiers() == Qt::NoModifier) {
    event->accept();
    if (ScreenSet* screens = ScreenSet::instance()) screens->openModal("playshow");
    return;
  }
  if (event->key() == Qt::Key_Q && event->modifiers() == Qt::ControlModifier) {
    event->accept();
    close();
    return;
  }
  GameForm::keyPressEvent(event);
}

void TMenuForm::reject() { close(); }

}  // namespace rindel::ui
