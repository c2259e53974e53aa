#pragma once
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <array>
#include <functional>

namespace rindel::ui {

// The window sizes a player can choose, in percent of the layouts' own size.
inline constexpr std::array<int, 4> kScalePercents{100, 150, 200, 300};

// The window size of every screen. Until one is chosen it is the default for
// the primary screen. setScalePercent() refuses any other number than the
// four above (false, a line on standard error, nothing changes); a change is
// shown at once by every screen on view and by the others when they open.
int scalePercent();
bool setScalePercent(int percent);
// The largest size at which the versus window, its frame and its normal-sized
// menu bar fit within 90 % of the given free area of a screen.
int fittingScalePercent(QSize available);
// fittingScalePercent() of the primary screen's free area (100 without one).
int defaultScalePercent();

// The layout's size of a screen element at `scale`: the edges are rounded,
// so elements that touch at the layout's size still touch.
QRect scaledRect(const QRect& logical, qreal scale);

// The scale of the screen a widget belongs to (1 outside a screen).
qreal scaleOf(const QWidget* widget);

// A picture put together by the screen itself (not one of the picture set):
// `draw` paints it at a scale, and the label shows it now and again whenever
// its screen changes size.
void drawAtEveryScale(QLabel* label, std::function<QPixmap(qreal scale)> draw);

}  // namespace rindel::ui
