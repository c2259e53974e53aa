#pragma once
#include <QObject>

#include <array>
#include <cstdint>
#include <functional>

#include "core/match/view.h"

class QWidget;

namespace rindel::ui {

class GameLabel;
struct SideWidgets;

// What a play screen shows of the rules' moments beyond its layout, drawn
// only, timed on the game's clock: the cells of a clear flash white as they
// vanish, the points of a clear appear for a moment on the bar under the
// score, and a refused key (a used-up slot, a full column) puts a red frame
// on that slot or column.
class PlayFeedback : public QObject {
 public:
  static constexpr int64_t kFlashMs = 250;
  static constexpr int64_t kPointsMs = 1000;
  static constexpr int64_t kRefusalMs = 300;

  // Side B's widgets are null on the training screen. `now` is the game time.
  PlayFeedback(QWidget* client, const PlayView& view, const SideWidgets& a, const SideWidgets* b,
               std::function<int64_t()> now);

  // Brings the cues up to date with the view and the time.
  void sync();
  // Whether a cue is on show that the time will take away (a flash, the
  // points, a red frame): every sync looks whether its time is over.
  bool showsTimedCue() const;

 private:
  struct Cues {
    const SideView* view = nullptr;
    const SideWidgets* widgets = nullptr;
    QWidget* flash = nullptr;
    GameLabel* points = nullptr;
    QWidget* refusal = nullptr;
    uint32_t clearsSeen = 0, refusalsSeen = 0;
    int64_t pointsSeen = 0;
    int64_t flashFrom = 0, pointsFrom = 0, refusalFrom = 0;
  };
  void build(Cues& cues, QWidget* client, const SideView& view, const SideWidgets& widgets, char letter);
  void syncSide(Cues& cues, int64_t now);

  std::function<int64_t()> now_;
  std::array<Cues, 2> sides_;
  int count_ = 1;
};

// The game time of the program's clock, or real time without one.
std::function<int64_t()> gameTime();

}  // namespace rindel::ui
