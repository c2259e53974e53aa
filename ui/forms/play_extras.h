#pragma once
#include <QLabel>

#include <cstdint>


class QKeyEvent;
class QMenu;

namespace rindel::ui {

class ScreenSet;
class TPlayScreen;

// An opaque panel over the whole client area of a play screen while it is
// paused, so nobody can study the boards and offers meanwhile. Hidden
// otherwise; it takes no room, so the screen's layout stays as it is.
class PausePanel : public QLabel {
 public:
  explicit PausePanel(QWidget* client);
  void follow(bool paused);
};

// The game menu's "一時停止(&P)" after a separator (also the P and Pause
// keys), and the panel it shows.
PausePanel* addPause(TPlayScreen* screen, QMenu* gameMenu);
// The P key (either case) and the Pause key.
bool isPauseKey(const QKeyEvent& event);
// Pauses or resumes the screen as its menu item does.
void togglePauseOf(TPlayScreen* screen);

// The option menu's additions after a separator: "キー設定(&K)..." and
// "記録を消去".
void addOptionExtras(TPlayScreen* screen, QMenu* optionMenu);
// "記録を消去" after the player said yes: the stages won are forgotten.
void clearRecord();

// A refusal's note (in the player's language), shown for a moment over the
// boards of `screen`.
constexpr int64_t kNoteShownMs = 2500;
void showNote(TPlayScreen* screen, const QString& text, int64_t now);
// Takes the note off once its time is over (the screen's sync).
void followNote(TPlayScreen* screen, int64_t now);

}  // namespace rindel::ui
