/*
 * Shows clears, points and refused keys as passing cues over the boards, by comparing the view's
 * counters with the values last seen. Building a side takes the present counters as seen; each
 * sync then starts a cue where a counter has moved and hides the cues whose time is over. Points
 * and red frames therefore need further syncs to disappear, while the flash also has a timer of
 * its own for its fade. The view and the side widgets are kept by address and must outlive the
 * PlayFeedback, and all start times and checks must come from the same clock.
 */
#include "ui/forms/play_feedback.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <vector>

#include "ui/forms/play_screen.h"
#include "ui/forms/screen_set.h"
#include "ui/kit/scaling.h"

namespace rindel::ui {
namespace {

// Layout positions of a side, at the layout's own size.
QRect boardArea(const SideWidgets& side) { return QRect(side.left, 16, kColumns * 32, kRows * 24); }
// Rows count from the bottom: row kRows lies at y 0 and row 1 lowest. Column 3 of the top row
// starts at (64, 0), relative to the flash and not to the client area.
QRect cellInBoard(int c, int r) { return QRect(32 * (c - 1), 24 * (kRows - r), 32, 24); }
// Slots and columns count from 1, so slot 3 of a side with left 448 starts at x 512.
QRect slotRect(const SideWidgets& side, int s) { return QRect(side.left + 32 * (s - 1), 304, 32, 24); }
QRect columnRect(const SideWidgets& side, int c) { return QRect(side.left + 32 * (c - 1), 352, 32, 24); }

// White over the cells of the latest clears, fading out.
class CellFlash : public QWidget {
 public:
  CellFlash(QWidget* parent, std::function<int64_t()> now) : QWidget(parent), now_(std::move(now)) {
    // The flash lies over the whole board, so mouse events must pass through to what is beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    // About eight repaints fit into the 250 ms of the fade.
    repaint_.setInterval(30);
    connect(&repaint_, &QTimer::timeout, this, [this] { tick(); });
    hide();
  }

  void start(std::vector<std::pair<int, int>> cells, int64_t from) {
    // A new clear replaces cells that are still fading and starts again at full strength.
    cells_ = std::move(cells);
    from_ = from;
    show();
    raise();
    repaint_.start();
    update();
  }
  // Hides the flash once its time is over.
  void tick() {
    // Both the timer and PlayFeedback::syncSide come here, and whichever first finds the time over
    // ends the flash. The time is read from now_, not counted in timer ticks, so the fade holds
    // still while that clock does.
    if (isVisible() && now_() - from_ >= PlayFeedback::kFlashMs) {
      repaint_.stop();
      hide();
    } else {
      update();
    }
  }
  const std::vector<std::pair<int, int>>& cells() const { return cells_; }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The clamp keeps the strength within 0 to 1, and so the alpha valid, when a paint comes late.
    // At 125 ms the strength is 0.5 and the alpha 0.425.
    const int64_t elapsed = std::clamp<int64_t>(now_() - from_, 0, PlayFeedback::kFlashMs);
    const qreal strength = 1.0 - qreal(elapsed) / PlayFeedback::kFlashMs;
    QPainter painter(this);
    QColor white(255, 255, 255);
    white.setAlphaF(0.85 * strength);
    const qreal scale = scaleOf(this);
    for (auto [c, r] : cells_) painter.fillRect(scaledRect(cellInBoard(c, r), scale), white);
  }

 private:
  std::function<int64_t()> now_;
  std::vector<std::pair<int, int>> cells_;
  int64_t from_ = 0;
  QTimer repaint_;
};

// A red frame around a slot or a column cell.
class RefusalMark : public QWidget {
 public:
  explicit RefusalMark(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    // Three pixels at the layout's own size, but never under two, so the frame stays visible on a
    // small window.
    const int line = std::max(2, qRound(3 * scaleOf(this)));
    const QColor red(255, 0, 0);
    const QRect r = rect();
    // Four strips instead of a filled rectangle: the inside stays unpainted and the slot or column
    // shows through.
    painter.fillRect(QRect(0, 0, r.width(), line), red);
    painter.fillRect(QRect(0, r.height() - line, r.width(), line), red);
    painter.fillRect(QRect(0, 0, line, r.height()), red);
    painter.fillRect(QRect(r.width() - line, 0, line, r.height()), red);
  }
};

}  // namespace

std::function<int64_t()> gameTime() {
  return []() -> int64_t {
    // The screen set is looked up at every call, so the function can be made before there is one.
    if (ScreenSet* screens = ScreenSet::instance()) return screens->clock().now();
    // Shared by all functions returned from here; it starts at the first call, so they agree on
    // the time.
    static QElapsedTimer since;
    if (!since.isValid()) since.start();
    return since.elapsed();
  };
}

PlayFeedback::PlayFeedback(QWidget* client, const PlayView& view, const SideWidgets& a, const SideWidgets* b,
                           std::function<int64_t()> now)
    : QObject(client), now_(std::move(now)) {
  build(sides_[0], client, view.A, a, 'A');
  // Without side B, count_ stays 1 and the second Cues keeps its null pointers, so loops over
  // sides_ must stop at count_.
  if (b != nullptr) {
    build(sides_[1], client, view.B, *b, 'B');
    count_ = 2;
  }
}

void PlayFeedback::build(Cues& cues, QWidget* client, const SideView& view, const SideWidgets& widgets, char letter) {
  const QString side = QString(QLatin1Char(letter));
  cues.view = &view;
  cues.widgets = &widgets;
  auto* flash = new CellFlash(client, now_);
  flash->setObjectName(QStringLiteral("flash") + side);
  flash->setGeometry(boardArea(widgets));
  cues.flash = flash;
  // Under the score, on the bar below it: a place that hides nothing.
  QRect score = widgets.score.label() != nullptr ? widgets.score.label()->geometry() : QRect(224, 288, 96, 21);
  // QRect::bottom is the last row inside the rectangle: the fallback score, 21 high at y 288, ends
  // at 308, which puts the points at y 312.
  const QRect under(score.x(), score.bottom() + 4, score.width(), 16);
  cues.points = new GameLabel(client, QStringLiteral("points") + side, under, QString(), Color::Yellow, std::nullopt,
                              16, true, Align::Right);
  cues.points->hide();
  cues.refusal = new RefusalMark(client);
  cues.refusal->setObjectName(QStringLiteral("refused") + side);
  // Only a starting place; syncSide moves the frame before it shows it.
  cues.refusal->setGeometry(slotRect(widgets, 1));
  // What happened before the screen was made is not shown.
  cues.clearsSeen = view.clears.count;
  cues.pointsSeen = view.clears.pointsTotal;
  cues.refusalsSeen = view.refused.count;
}

void PlayFeedback::sync() {
  // A screen out of sight shows nothing, and what happens meanwhile (the
  // program's clock may not even run yet) is not shown later.
  if (!sides_[0].flash->parentWidget()->isVisible()) {
    // The counters are caught up and the cues hidden together, so a cue cut short by leaving the
    // screen does not come back on return.
    for (int i = 0; i < count_; ++i) {
      Cues& cues = sides_[i];
      cues.clearsSeen = cues.view->clears.count;
      cues.pointsSeen = cues.view->clears.pointsTotal;
      cues.refusalsSeen = cues.view->refused.count;
      cues.flash->hide();
      cues.points->hide();
      cues.refusal->hide();
    }
    return;
  }
  // Read once, so cues started for both sides in one sync share their start time.
  const int64_t now = now_();
  for (int i = 0; i < count_; ++i) syncSide(sides_[i], now);
}

bool PlayFeedback::showsTimedCue() const {
  for (int i = 0; i < count_; ++i) {
    const Cues& cues = sides_[i];
    if (!cues.flash->isHidden() || !cues.points->isHidden() || !cues.refusal->isHidden()) return true;
  }
  return false;
}

void PlayFeedback::syncSide(Cues& cues, int64_t now) {
  const SideView& view = *cues.view;
  // CellFlash is known only in this file, so Cues holds a plain QWidget; build puts nothing else
  // there, which the cast relies on.
  auto* flash = static_cast<CellFlash*>(cues.flash);
  if (view.clears.count != cues.clearsSeen) {
    // Every clear since the last look, all at once.
    std::vector<std::pair<int, int>> cells;
    for (int c = 1; c <= kColumns; ++c) {
      for (int r = 1; r <= kRows; ++r) {
        // Cells lie column by column, each holding the number of the clear that last took it. With
        // 4 seen and a count of 6, cells marked 5 or 6 flash and those at 4 or below do not.
        // clearsSeen may therefore move on only after this loop.
        if (view.clears.clearedBy[(c - 1) * kRows + (r - 1)] > cues.clearsSeen) cells.emplace_back(c, r);
      }
    }
    cues.clearsSeen = view.clears.count;
    flash->start(std::move(cells), now);
    // The sum of all clears since the last look: a total going from 300 to 450 shows +150.
    const int64_t points = view.clears.pointsTotal - cues.pointsSeen;
    cues.pointsSeen = view.clears.pointsTotal;
    cues.points->setCaption(QStringLiteral("+%1").arg(points));
    cues.points->show();
    cues.points->raise();
    cues.pointsFrom = now;
  }
  flash->tick();
  if (cues.points->isVisible() && now - cues.pointsFrom >= kPointsMs) cues.points->hide();

  if (view.refused.count != cues.refusalsSeen) {
    cues.refusalsSeen = view.refused.count;
    // A slot of 0 means the refusal concerns a column.
    const QRect at = view.refused.slot != 0 ? slotRect(*cues.widgets, view.refused.slot)
                                            : columnRect(*cues.widgets, view.refused.column);
    // Computed at each refusal, so the frame fits the window's present scale.
    cues.refusal->setGeometry(scaledRect(at, scaleOf(cues.refusal)));
    cues.refusal->show();
    cues.refusal->raise();
    // There is one frame per side: a further refusal moves it and starts its 300 ms again.
    cues.refusalFrom = now;
  }
  if (cues.refusal->isVisible() && now - cues.refusalFrom >= kRefusalMs) cues.refusal->hide();
}

}  // namespace rindel::ui
