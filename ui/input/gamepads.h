#pragma once
#include <QObject>
#include <QSocketNotifier>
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
// SDL is asked for news from the program's own event loop: often enough
// for play while a controller is connected, and otherwise only when the
// system's device folder (/dev/input, or RINDEL_INPUT_DIR) changes, which a
// controller being plugged in does. An idle program without a controller is
// never woken for them. SDL itself is loaded only then: once the window
// shows when a controller is plugged in already, else when the device folder
// first changes (or when asked: start, poll).
class Gamepads : public QObject {
 public:
  static constexpr int kPlayPollMs = 8;
  // After the device folder changed, SDL is asked again a little later too:
  // the system makes a new device usable a moment after it appears.
  static constexpr int kSettleMs[] = {0, 250, 1500};

  explicit Gamepads(ScreenSet& screens);
  ~Gamepads() override;

  // Loads SDL and starts its controller support, once; false when it cannot
  // be started (no controller can then be used; the keyboard plays as ever).
  bool start();
  // Starts it if the system shows a joystick or game pad now.
  void startIfPresent();
  static bool controllerPresent();
  // Started, and working.
  bool available() const { return available_; }
  // The controller playing as player 1 and 2, by name; empty when none.
  QString name(int player) const;
  // The steady poll's period, 0 when there is none.
  int pollIntervalMs() const { return timer_.isActive() ? timer_.interval() : 0; }
  // The device folder is watched for controllers being plugged in.
  bool watching() const { return watch_ != nullptr; }

  // Takes every event SDL has now (starting SDL first); the poll timer calls it.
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
  void watchDevices();
  void devicesChanged();

  ScreenSet& screens_;
  bool started_ = false;
  bool available_ = false;
  std::array<Pad, kPlayers> pads_;
  QTimer timer_;
  int inotify_ = -1;
  QSocketNotifier* watch_ = nullptr;
};

}  // namespace rindel::ui
