#include "ui/input/gamepads.h"

#include <QApplication>

#include <QTimer>

#include <SDL.h>
#include <sys/inotify.h>
#include <unistd.h>

#include "core/match/pause.h"
#include "ui/forms/net_play.h"
#include "ui/forms/play_extras.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"

namespace rindel::ui {
namespace {

// A stick counts as pushed past about half way and as back once under a
// quarter, so a shaky thumb does not give a burst of presses.
constexpr int kStickPushed = 16000;
constexpr int kStickReleased = 8000;

// The play screen the keys would reach now: visible, with no modal screen
// over the program.
TPlayScreen* frontPlayScreen() {
  if (QApplication::activeModalWidget() != nullptr) return nullptr;
  if (MainForm.built() && MainForm->isVisible()) return MainForm;
  if (SubForm.built() && SubForm->isVisible()) return SubForm;
  return nullptr;
}

}  // namespace

Gamepads::Gamepads(ScreenSet& screens) : screens_(screens) {
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  available_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!available_) return;
  SDL_GameControllerEventState(SDL_ENABLE);
  connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
  rescan();
  adjustPolling();
  watchDevices();
}

void Gamepads::watchDevices() {
  QByteArray folder = qgetenv("RINDEL_INPUT_DIR");
  if (folder.isEmpty()) folder = "/dev/input";
  inotify_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  if (inotify_ < 0) return;
  if (::inotify_add_watch(inotify_, folder.constData(), IN_CREATE | IN_DELETE | IN_ATTRIB | IN_MOVED_TO | IN_MOVED_FROM) < 0) {
    // No device folder (a container, a machine without input devices):
    // nothing can be plugged in that SDL would see.
    ::close(inotify_);
    inotify_ = -1;
    return;
  }
  watch_ = new QSocketNotifier(inotify_, QSocketNotifier::Read, this);
  connect(watch_, &QSocketNotifier::activated, this, [this] { devicesChanged(); });
}

void Gamepads::devicesChanged() {
  alignas(struct inotify_event) char events[4096];
  while (::read(inotify_, events, sizeof events) > 0) {
  }
  for (int ms : kSettleMs) {
    if (ms == 0) {
      poll();
    } else {
      QTimer::singleShot(ms, this, [this] { poll(); });
    }
  }
}

Gamepads::~Gamepads() {
  delete watch_;
  if (inotify_ >= 0) ::close(inotify_);
  if (!available_) return;
  timer_.stop();
  for (Pad& pad : pads_) {
    if (pad.controller != nullptr) SDL_GameControllerClose(pad.controller);
  }
  SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

QString Gamepads::name(int player) const {
  return player >= 0 && player < kPlayers && pads_[player].controller != nullptr ? pads_[player].name : QString();
}

void Gamepads::poll() {
  if (!available_) return;
  SDL_Event event;
  while (SDL_PollEvent(&event) == 1) handle(event);
}

void Gamepads::handle(const SDL_Event& event) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED:
      attach(event.cdevice.which);
      break;
    case SDL_CONTROLLERDEVICEREMOVED:
      detach(event.cdevice.which);
      break;
    case SDL_CONTROLLERBUTTONDOWN: {
      const int player = playerOf(event.cbutton.which);
      if (player < 0) break;
      switch (event.cbutton.button) {
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT: press(player, PlayerAction::Left); break;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: press(player, PlayerAction::Right); break;
        case SDL_CONTROLLER_BUTTON_A:
        case SDL_CONTROLLER_BUTTON_B: press(player, PlayerAction::Select); break;
        case SDL_CONTROLLER_BUTTON_START: pressPause(); break;
        default: break;
      }
      break;
    }
    case SDL_CONTROLLERAXISMOTION: {
      const int player = playerOf(event.caxis.which);
      if (player < 0 || event.caxis.axis != SDL_CONTROLLER_AXIS_LEFTX) break;
      Pad& pad = pads_[player];
      const int value = event.caxis.value;
      if (pad.stickSide == 0 && (value <= -kStickPushed || value >= kStickPushed)) {
        pad.stickSide = value < 0 ? -1 : 1;
        press(player, value < 0 ? PlayerAction::Left : PlayerAction::Right);
      } else if (pad.stickSide != 0 && value > -kStickReleased && value < kStickReleased) {
        pad.stickSide = 0;
      }
      break;
    }
    default:
      break;
  }
}

void Gamepads::attach(int deviceIndex) {
  if (!SDL_IsGameController(deviceIndex)) return;
  const int32_t instance = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (playerOf(instance) >= 0) return;  // already playing (seen by the rescan too)
  for (Pad& pad : pads_) {
    if (pad.controller != nullptr) continue;
    SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    pad.controller = controller;
    pad.instance = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    const char* name = SDL_GameControllerName(controller);
    pad.name = name != nullptr ? QString::fromUtf8(name) : QStringLiteral("?");
    pad.stickSide = 0;
    adjustPolling();
    if (changed) changed();
    return;
  }
  // Both players have one: a third waits until one is unplugged.
}

void Gamepads::detach(int32_t instance) {
  const int player = playerOf(instance);
  if (player < 0) return;
  SDL_GameControllerClose(pads_[player].controller);
  pads_[player] = Pad{};
  rescan();  // a controller that waited takes the free place
  adjustPolling();
  if (changed) changed();
}

void Gamepads::rescan() {
  for (int i = 0; i < SDL_NumJoysticks(); ++i) attach(i);
}

int Gamepads::playerOf(int32_t instance) const {
  for (int p = 0; p < kPlayers; ++p) {
    if (pads_[p].controller != nullptr && pads_[p].instance == instance) return p;
  }
  return -1;
}

void Gamepads::adjustPolling() {
  const bool playing = pads_[0].controller != nullptr || pads_[1].controller != nullptr;
  if (!playing) {
    timer_.stop();
  } else if (!timer_.isActive()) {
    timer_.start(kPlayPollMs);
  }
}

void Gamepads::press(int player, PlayerAction action) {
  TPlayScreen* screen = frontPlayScreen();
  if (screen == nullptr) return;
  const char ch = standardCharacter(player, action);
  if (!netTakesKey(screen->formId(), ch)) screens_.run("key " + std::string(1, ch));
  screen->sync();
}

void Gamepads::pressPause() {
  if (TPlayScreen* screen = frontPlayScreen()) togglePauseOf(screen);
}

}  // namespace rindel::ui
