#pragma once
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <array>
#include <cstdint>
#include <functional>

#include "ui/input/key_bindings.h"

union SDL_Event;
struct _SDL_GameController;

namespace rindel::ui {

class ScreenSet;

// Game controllers, through SDL's game controller support: the first two
// connected play as players 1 and 2, plugged in or out while the program
// runs. Left and right on the D-pad or the left stick move, A or B selects,
// each press one key press of that player on the play screen in front,
// through the same input path as a key; Start pauses.
//
// SDL is asked for news from the program's own event loop: once a
// second while no controller is connected (to notice one being plugged in),
// often enough for play while one is.
class Gamepads : public QObject {
 public:
  static constexpr int kIdlePollMs = 1000;
  static constexpr int kPlayPollMs = 8;

  explicit Gamepads(ScreenSet& screens);
  ~Gamepads() override;

  // False when SDL's controller support could not be started (no controller
  // can then be used; the keyboard plays as ever).
  bool available() const { return available_; }
  // The controller playing as player 1 and 2, by name; empty when none.
  QString name(int player) const;
  int pollIntervalMs() const { return timer_.interval(); }

  // Takes every event SDL has now; the poll timer calls it.
  void poll();
  // One SDL event, as the poll hands it on.
  void handle(const SDL_Event& event);

  // Called when a controller was plugged in or out (the key window's list).
  std::function<void()> changed;

 private:
  struct Pad {
    _SDL_GameController* controller = nullptr;
    int32_t instance = -1;
    QString name;
    int stickSide = 0;  // -1 left, 0 centre, 1 right: a stick push is one press
  };
  void attach(int deviceIndex);
  void detach(int32_t instance);
  int playerOf(int32_t instance) const;
  void press(int player, PlayerAction action);
  void pressPause();
  void rescan();
  void adjustPolling();

  ScreenSet& screens_;
  bool available_ = false;
  std::array<Pad, kPlayers> pads_;
  QTimer timer_;
};

}  // namespace rindel::ui
