#pragma once
#include <QLabel>
#include <QPixmap>
#include <QRect>
#include <QSize>

#include <array>
#include <functional>
#include <vector>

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
// The sizes the menu offers on a screen with this free area: those up to the
// largest that fits (100 % always).
std::vector<int> offeredScalePercents(QSize available);
// The free area of the screen the windows open on (the primary screen's),
// which decides the sizes offered and how large a screen opens. A test may
// stand a screen of another size in for it (an empty size: the real one).
QSize screenArea();
void setScreenAreaForTesting(QSize area);
// A saved size as it can be shown on this screen: itself when it fits, else
// the largest that does.
int fittedScalePercent(int saved, QSize available);
// The scale a screen of `client` size is shown at when `chosen` is the
// window size: smaller when its window would not fit the free area (a tall
// help screen on a low display), never below the layout's own size.
qreal fittingScale(QSize client, QSize available, qreal chosen);

// The layout's size of a screen element at `scale`: the edges are rounded,
// so elements that touch at the layout's size still touch.
QRect scaledRect(const QRect& logical, qreal scale);

// The scale of the screen a widget belongs to (1 outside a screen).
qreal scaleOf(const QWidget* widget);

// A picture put together by the screen itself (not one of the picture set):
// `draw` paints it at a scale, and the label shows it now and again whenever
// its screen changes size.
void drawAtEveryScale(QLabel* label, std::function<QPixmap(qreal scale)> draw);
// The same for a label that shows its picture at its present scale already:
// `draw` is called at the next change of size.
void redrawAtEveryScale(QLabel* label, std::function<QPixmap(qreal scale)> draw);

}  // namespace rindel::ui
