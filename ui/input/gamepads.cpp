#include "ui/input/gamepads.h"

#include <QApplication>

#include <QTimer>

#include <SDL.h>
#include <dlfcn.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <cstdio>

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

// SDL's controller functions, from SDL's library loaded the first time a
// controller may be there: the program does not link SDL, so a start without
// one costs none of its libraries.
struct Sdl {
#define RINDEL_SDL_FUNCTIONS(X)                                                                            \
  X(SDL_SetHint) X(SDL_InitSubSystem) X(SDL_QuitSubSystem) X(SDL_GameControllerEventState) X(SDL_PollEvent) \
  X(SDL_GameControllerClose) X(SDL_IsGameController) X(SDL_JoystickGetDeviceInstanceID)                    \
  X(SDL_GameControllerOpen) X(SDL_JoystickInstanceID) X(SDL_GameControllerGetJoystick)                     \
  X(SDL_GameControllerName) X(SDL_NumJoysticks) X(SDL_GetError)
#define RINDEL_SDL_POINTER(name) decltype(&::name) name = nullptr;
  RINDEL_SDL_FUNCTIONS(RINDEL_SDL_POINTER)
#undef RINDEL_SDL_POINTER
  bool loaded = false;
};

// Loads the library once for the process; nullptr (said once) when it cannot.
const Sdl* sdl() {
  static Sdl functions;
  static bool tried = false;
  if (!tried) {
    tried = true;
    void* library = ::dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    bool all = library != nullptr;
#define RINDEL_SDL_LOOKUP(name)                                                              \
    if (all) functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
    all = all && functions.name != nullptr;
    RINDEL_SDL_FUNCTIONS(RINDEL_SDL_LOOKUP)
#undef RINDEL_SDL_LOOKUP
    functions.loaded = all;
    if (!all) std::fprintf(stderr, "rindel: game controllers cannot be used: SDL2 (libSDL2-2.0.so.0) cannot be loaded\n");
  }
  return functions.loaded ? &functions : nullptr;
}

}  // namespace

Gamepads::Gamepads(ScreenSet& screens) : screens_(screens) {
  connect(&timer_, &QTimer::timeout, this, [this] { poll(); });
  watchDevices();
}

bool Gamepads::controllerPresent() {
  // The kernel marks a joystick or a game pad by its buttons: a key
  // capability in BTN_JOYSTICK (0x120) to the end of BTN_GAMEPAD (0x13f),
  // bits 32 to 63 of the fifth 64-bit word (the file lists them highest first).
  const QDir devices(QStringLiteral("/sys/class/input"));
  // (The names compared here: Qt's name filters are regular expressions,
  // whose compiler this would load for one look.)
  for (const QString& name : devices.entryList(QDir::Dirs | QDir::System)) {
    if (!name.startsWith(QLatin1String("event"))) continue;
    QFile caps(devices.filePath(name + QStringLiteral("/device/capabilities/key")));
    if (!caps.open(QIODevice::ReadOnly)) continue;
    const QList<QByteArray> words = caps.readAll().trimmed().split(' ');
    if (words.size() < 5) continue;
    bool ok = false;
    const quint64 word = words[words.size() - 5].toULongLong(&ok, 16);
    if (ok && (word >> 32) != 0) return true;
  }
  return false;
}

void Gamepads::startIfPresent() {
  if (controllerPresent()) start();
}

bool Gamepads::start() {
  if (started_) return available_;
  started_ = true;
  const Sdl* f = sdl();
  if (f == nullptr) return false;
  f->SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  f->SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
  available_ = f->SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!available_) return false;
  f->SDL_GameControllerEventState(SDL_ENABLE);
  rescan();
  adjustPolling();
  return true;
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
  // Something was plugged in: SDL is brought in to look at it.
  if (!start()) return;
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
  const Sdl* f = sdl();
  for (Pad& pad : pads_) {
    if (pad.controller != nullptr) f->SDL_GameControllerClose(pad.controller);
  }
  f->SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

QString Gamepads::name(int player) const {
  return player >= 0 && player < kPlayers && pads_[player].controller != nullptr ? pads_[player].name : QString();
}

void Gamepads::poll() {
  if (!start()) return;
  SDL_Event event;
  while (sdl()->SDL_PollEvent(&event) == 1) handle(event);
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
  const Sdl* f = sdl();
  if (!f->SDL_IsGameController(deviceIndex)) return;
  const int32_t instance = f->SDL_JoystickGetDeviceInstanceID(deviceIndex);
  if (playerOf(instance) >= 0) return;  // already playing (seen by the rescan too)
  for (Pad& pad : pads_) {
    if (pad.controller != nullptr) continue;
    SDL_GameController* controller = f->SDL_GameControllerOpen(deviceIndex);
    if (controller == nullptr) return;
    pad.controller = controller;
    pad.instance = f->SDL_JoystickInstanceID(f->SDL_GameControllerGetJoystick(controller));
    const char* name = f->SDL_GameControllerName(controller);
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
  sdl()->SDL_GameControllerClose(pads_[player].controller);
  pads_[player] = Pad{};
  rescan();  // a controller that waited takes the free place
  adjustPolling();
  if (changed) changed();
}

void Gamepads::rescan() {
  for (int i = 0; i < sdl()->SDL_NumJoysticks(); ++i) attach(i);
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
