#pragma once
#include <QDialog>
#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

#include "core/command/commands.h"
#include "core/match/game.h"
#include "core/navigation/navigation.h"
#include "core/navigation/quiet_tasks.h"
#include "core/replay/recorder.h"
#include "core/report/event_log.h"
#include "ui/forms/game_clock.h"
#include "ui/forms/main_sound.h"

class QMessageBox;

namespace rindel::ui {

class DesktopFrontend;
class WindowCommands;
class Gamepads;
class Settings;

class TMenuForm;
class TAboutBox;
class TChForm;
class THelpForm;
class TMw1Form;
class TMw2Form;
class TSlForm;
class TSwForm;
class TSousaForm;
class TSt15Form;
class TTekuForm;
class TUgokuForm;
class TVhelpForm;
class TMainForm;
class TSubForm;

// A reference to one of the fifteen screens. The screen is built the first
// time anything asks for it (the title screen at once), so a start builds
// only what the title needs; it is null while no screen set exists.
template <typename Form>
class ScreenRef {
 public:
  explicit constexpr ScreenRef(int order) : order_(order) {}
  ScreenRef(const ScreenRef&) = delete;
  ScreenRef& operator=(const ScreenRef&) = delete;

  Form* get() const;  // builds the screen if need be
  operator Form*() const { return get(); }
  Form* operator->() const { return get(); }
  // Whether the screen has been built (asks without building it).
  bool built() const { return form_ != nullptr; }

 private:
  friend class ScreenSet;
  int order_;                      // its place in the creation order
  mutable Form* form_ = nullptr;
};

// The fifteen screens, each reached through the one reference named after
// it. The screen set owns them.
extern ScreenRef<TMenuForm> MenuForm;
extern ScreenRef<TAboutBox> AboutBox;
extern ScreenRef<TChForm> ChForm;
extern ScreenRef<THelpForm> HelpForm;
extern ScreenRef<TMw1Form> Mw1Form;
extern ScreenRef<TMw2Form> Mw2Form;
extern ScreenRef<TSlForm> SlForm;
extern ScreenRef<TSwForm> SwForm;
extern ScreenRef<TSousaForm> SousaForm;
extern ScreenRef<TSt15Form> St15Form;
extern ScreenRef<TTekuForm> TekuForm;
extern ScreenRef<TUgokuForm> UgokuForm;
extern ScreenRef<TVhelpForm> VhelpForm;
extern ScreenRef<TMainForm> MainForm;
extern ScreenRef<TSubForm> SubForm;

// The whole desktop program: the game, its front end and every screen. The
// title screen is created with the set (it takes the working directory as
// the start directory); every other screen when first asked for. All are
// destroyed together. Every screen's periodic tasks belong to the game and
// run on its one clock from the start, built or not.
class ScreenSet {
 public:
  // The start directory is the working directory at this moment. Without a
  // sound layer given, the real players are used.
  // Without `keepSettings` (a replay) nothing is restored from or written
  // to the player's saved settings.
  explicit ScreenSet(std::unique_ptr<MainSound> sound = nullptr, bool keepSettings = true);
  ~ScreenSet();
  ScreenSet(const ScreenSet&) = delete;
  ScreenSet& operator=(const ScreenSet&) = delete;

  static ScreenSet* instance();  // the set that exists now, or null

  rindel::Game& game() { return *game_; }
  MainSound& sound() { return *sound_; }
  // What the program brings in once its first window is on the screen: the
  // sound layer (`ready` runs when its players are there) and, when one is
  // plugged in, SDL's game controllers.
  void loadDeferred(std::function<void()> ready = nullptr);
  DesktopFrontend& frontend() { return *frontend_; }
  QString startDir() const { return startDir_; }

  // Shows the title screen (the event loop then starts the clock).
  void showTitle();

  // What is kept between sessions, restored when the set was created.
  Settings& settings() { return *settings_; }
  // The game controllers playing as players 1 and 2.
  Gamepads& gamepads() { return *gamepads_; }

  // The game's clock; tests switch it to manual time.
  GameClock& clock() { return *clock_; }
  // Every input of the player goes through here: the clock first comes up
  // to the input's own moment, the input is written to the session's
  // recording as the script command that does the same in rindel-sim (none
  // when `command` is empty), then the handler runs under the error policy,
  // then the screens show the outcome.
  void input(const std::string& command, const std::function<void()>& handler);
  void input(const std::function<void()>& handler) { input(std::string(), handler); }

  // Which screen is in front and which modal screens are open: the same
  // rules rindel-sim follows.
  Navigation& navigation() { return *navigation_; }
  report::EventLog& eventLog() { return *log_; }
  // The tasks known to change nothing; their ticks pass without running,
  // and the clock is not woken for them. Tests switch it off.
  QuietTasks& quietTasks() { return *quiet_; }
  void skipQuietTasks(bool on);

  // The command layer every input of the window goes through (replays,
  // menus, keys, buttons), with the window as its host.
  command::Commands& commands() { return *commands_; }
  WindowCommands& commandHost() { return *commandHost_; }
  // One command as an input of the player: recorded as it is written, then
  // carried out by the command layer. A refusal with a note for the player
  // is shown on the screen in front.
  command::Outcome run(const std::string& line);
  command::Outcome run(const script::Command& command);

  // A help or settings screen by its menu item ("sousashow", "st15sl"...),
  // shown modally above the screen in front; returns when it is closed.
  void openModal(const std::string& item);
  // A modal screen's OK or close box. False (the screen stays) when the
  // custom stage settings hold a bad input: its message has been shown.
  // Nothing when the screen was not opened by the navigation.
  std::optional<bool> modalClosing(Screen form);

  // The session's recording. It starts with the screens; finishing it
  // writes the final state and hands the script to `recordingFinished`.
  replay::Recorder& recorder() { return recorder_; }
  void startRecording();
  void finishRecording();
  std::function<void(const std::string& script)> recordingFinished;
  // The game menu's replay item: the program ends this session and plays
  // the recording (already checked) in a fresh one.
  std::function<void(const QString& path)> replayRequested;
  // The state as rindel-sim's `print` writes it, with the events so far.
  std::string stateJson() const;

  // Whether a screen's tasks wake the program at their due times; the
  // others run on the next wake-up or input, at their own due times.
  bool wakesProgram(Screen form) const;

  // Brings every screen up to date with the game.
  void syncScreens();
  void syncScreen(Screen form);

  // Tells the player of saved data or a file that could not be used, in a
  // box that holds nothing up ("NoticeMessage"). Empty text: nothing.
  void showNotice(const QString& text);

  // What ends the program (the title screen closing). Quits the event loop
  // unless a test puts something else here.
  std::function<void()> endProgram;

 private:
  void restoreChoices();
  void showRefusalNote(const Message& note);
  bool networkGameWrites(const std::string& command) const;
  static unsigned screenBit(Screen form);
  void syncStaleScreens();
  bool timedCueShown() const;
  template <typename Form>
  friend class ScreenRef;
  // Builds the screen of `ref` and takes it into the set, which owns it.
  template <typename Form>
  Form* build(const ScreenRef<Form>& ref);

  QString startDir_;
  std::unique_ptr<MainSound> sound_;
  std::unique_ptr<DesktopFrontend> frontend_;
  std::unique_ptr<report::EventLog> log_;
  std::unique_ptr<report::LoggedFrontend> logged_;
  std::unique_ptr<rindel::Game> game_;
  std::unique_ptr<Navigation> navigation_;
  std::unique_ptr<WindowCommands> commandHost_;
  std::unique_ptr<command::Commands> commands_;
  std::unique_ptr<QuietTasks> quiet_;
  bool skipQuiet_ = true;
  bool progressMayChange_ = true;  // a task changed the game since the training progress was last looked at
  replay::Recorder recorder_;
  std::unique_ptr<GameClock> clock_;
  std::vector<std::unique_ptr<QDialog>> screens_;  // the fifteen by creation order; null until built
  bool closing_ = false;  // the screens are being destroyed: none is built any more
  std::unique_ptr<Settings> settings_;
  std::unique_ptr<QMessageBox> notice_;  // see showNotice
  bool settingsTold_ = false;
  std::unique_ptr<Gamepads> gamepads_;
  unsigned stale_ = 0;  // the screens whose tasks ran since they were last brought up to date
  unsigned uncheckedRan_ = 0;                     // the screens whose unchecked tasks ran in this advance
  mutable std::array<Task*, 3> computerTasks_{};  // versus A, versus B, training (see wakesProgram)
};

}  // namespace rindel::ui
