/*
 * Shows a replay's position and state in a small window and turns button clicks into calls on the
 * player. A click changes nothing here by itself: texts, checked speed and enabled buttons are
 * read back from the player in refresh(), which a timer calls until the replay has finished. The
 * window holds only a reference, so the player must outlive it.
 */
#include "ui/forms/replay_viewer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "ui/forms/replay_player.h"

namespace rindel::ui {
namespace {

constexpr int kSpeeds[] = {1, 2, 4, 8};
// Must agree with the 10 seconds named in the jump button's text.
constexpr int64_t kJumpMs = 10000;

// The context is given by hand: the class has no Q_OBJECT, so tr() would look the texts up under
// QWidget.
QString caption(const char* text) { return QCoreApplication::translate("ReplayViewer", text); }

// Rounds down to whole seconds and shows negative times as 0:00; 125900 ms becomes 125 s, shown as
// 2:05.
QString clockText(int64_t ms) {
  const int64_t s = std::max<int64_t>(0, ms) / 1000;
  return QStringLiteral("%1:%2").arg(s / 60).arg(s % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

ReplayViewer::ReplayViewer(ReplayPlayer& player) : QWidget(nullptr, Qt::Window), player_(player) {
  setObjectName(QStringLiteral("ReplayViewer"));
  // The replay's own keys and clicks pass its filter.
  setProperty("replayViewer", true);
  setAttribute(Qt::WA_DeleteOnClose, false);

  mark_ = new QLabel(QStringLiteral("REPLAY"), this);
  mark_->setObjectName(QStringLiteral("replayMark"));
  QFont big = mark_->font();
  big.setBold(true);
  big.setPointSizeF(big.pointSizeF() * 2);
  mark_->setFont(big);
  mark_->setStyleSheet(QStringLiteral("color: #c00000"));
  mark_->setAlignment(Qt::AlignCenter);
  where_ = new QLabel(this);
  where_->setObjectName(QStringLiteral("replayWhere"));
  where_->setAlignment(Qt::AlignCenter);
  state_ = new QLabel(this);
  state_->setObjectName(QStringLiteral("replayState"));
  state_->setAlignment(Qt::AlignCenter);

  pause_ = new QPushButton(this);
  pause_->setObjectName(QStringLiteral("replayPause"));
  connect(pause_, &QPushButton::clicked, this, [this] { player_.setPaused(!player_.paused()); });
  auto* speedRow = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    speeds_[i] = new QPushButton(QStringLiteral("%1x").arg(kSpeeds[i]), this);
    speeds_[i]->setObjectName(QStringLiteral("replaySpeed%1").arg(kSpeeds[i]));
    speeds_[i]->setCheckable(true);
    connect(speeds_[i], &QPushButton::clicked, this, [this, i] { player_.setSpeed(kSpeeds[i]); });
    speedRow->addWidget(speeds_[i]);
  }
  jump_ = new QPushButton(this);
  jump_->setObjectName(QStringLiteral("replayJump"));
  connect(jump_, &QPushButton::clicked, this, [this] { player_.jumpBy(kJumpMs); });
  nextRound_ = new QPushButton(this);
  nextRound_->setObjectName(QStringLiteral("replayNextRound"));
  connect(nextRound_, &QPushButton::clicked, this, [this] { player_.jumpToNextRound(); });
  stop_ = new QPushButton(this);
  stop_->setObjectName(QStringLiteral("replayStop"));
  connect(stop_, &QPushButton::clicked, this, [this] { player_.stop(); });

  // One row, short enough to sit in the strip above or beside the game.
  auto* layout = new QHBoxLayout(this);
  auto* labels = new QVBoxLayout;
  labels->addWidget(where_);
  labels->addWidget(state_);
  layout->addWidget(mark_);
  layout->addLayout(labels);
  layout->addLayout(speedRow);
  for (QPushButton* b : {pause_, jump_, nextRound_, stop_}) layout->addWidget(b);
  // Ties the window to its size hint, so it follows texts that grow or shrink and cannot be
  // resized by hand.
  layout->setSizeConstraint(QLayout::SetFixedSize);

  // The replay's clock, seen a few times a second while it plays.
  auto* seen = new QTimer(this);
  // Refreshes before testing for the end, so the final state is shown before the timer stops for
  // good.
  connect(seen, &QTimer::timeout, this, [this, seen] {
    refresh();
    if (player_.finished()) seen->stop();
  });
  seen->start(250);

  retranslate();
  refresh();
}

void ReplayViewer::retranslate() {
  setWindowTitle(caption("リプレイ"));
  jump_->setText(caption("10秒進む"));
  nextRound_->setText(caption("次のラウンドへ"));
  stop_->setText(caption("停止"));
  refresh();
}

void ReplayViewer::refresh() {
  const bool live = !player_.finished();
  where_->setText(clockText(player_.position()) + QStringLiteral(" / ") + clockText(player_.length()));
  // Tested before the stopped case, because a replay played to its end is no longer live either.
  if (player_.ended()) {
    state_->setText(caption("リプレイは終わりました"));
  } else if (!live) {
    state_->setText(caption("リプレイを止めました"));
  } else if (player_.jumping()) {
    state_->setText(caption("早送り中"));
  } else if (player_.paused()) {
    state_->setText(caption("一時停止中"));
  } else {
    state_->setText(caption("再生中"));
  }
  pause_->setText(player_.paused() ? caption("再開") : caption("一時停止"));
  for (int i = 0; i < 4; ++i) {
    // A click toggles a checkable button by itself, even the one for the current speed; this puts
    // the marks back to the player's speed. setChecked() does not emit clicked, so setSpeed() is
    // not called again.
    speeds_[i]->setChecked(player_.speed() == kSpeeds[i]);
    speeds_[i]->setEnabled(live);
  }
  for (QPushButton* b : {pause_, jump_, nextRound_, stop_}) b->setEnabled(live);
}

void ReplayViewer::placeBeside(const QWidget* game) {
  adjustSize();
  const QRect frame = game->frameGeometry();
  const QScreen* screen = game->screen();
  const QRect room = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, 1920, 1080);
  const QSize size = frameGeometry().size().expandedTo(sizeHint());
  // Beside, above or below the game's window: never over its boards.
  QPoint at(frame.right() + 1, frame.top());
  // With a 1920x1080 room at the origin and a 400x80 viewer, a game frame ending at x = 1799 would
  // need 1800 + 400 > 1919, so the viewer goes above. A frame top of 50 gives y = -30, so it goes
  // below instead; if that passes the bottom too, the room's corner is used.
  if (at.x() + size.width() > room.right()) at = QPoint(frame.left(), frame.top() - size.height());
  if (at.y() < room.top()) at = QPoint(frame.left(), frame.bottom() + 1);
  if (at.y() + size.height() > room.bottom()) at = room.topLeft();
  move(at);
}

void ReplayViewer::closeEvent(QCloseEvent* event) {
  player_.stop();
  event->accept();
}

void ReplayViewer::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) retranslate();
  QWidget::changeEvent(event);
}

}  // namespace rindel::ui
