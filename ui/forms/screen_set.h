#pragma once
#include <QString>

#include <functional>
#include <memory>
#include <vector>

#include "core/match/game.h"
#include "ui/forms/game_clock.h"
#include "ui/forms/main_sound.h"


namespace rindel::ui {

class DesktopFrontend;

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

// The fifteen screens, each reached through the one reference named after
// it. They are set while a ScreenSet exists and null otherwise.
extern TMenuForm* MenuForm;
extern TAboutBox* AboutBox;
extern TChForm* ChForm;
extern THelpForm* HelpForm;
extern TMw1Form* Mw1Form;
extern TMw2Form* Mw2Form;
extern TSlForm* SlForm;
extern TSwForm* SwForm;
extern TSousaForm* SousaForm;
extern TSt15Form* St15Form;
extern TTekuForm* TekuForm;
extern TUgokuForm* UgokuForm;
extern TVhelpForm* VhelpForm;
extern TMainForm* MainForm;
extern TSubForm* SubForm;

// The whole desktop program: the game, its front end and every screen,
// created once in the order the game needs them (the title screen first, as
// it takes the working directory as the start directory) and destroyed
// together. Every screen's periodic tasks run on the game's one clock.
class ScreenSet {
 public:
  // The start directory is the working directory at this moment. Without a
  // sound layer given, the real players are used.
  explicit ScreenSet(std::unique_ptr<MainSound> sound = nullptr);
  ~ScreenSet();
  ScreenSet(const ScreenSet&) = delete;
  ScreenSet& operator=(const ScreenSet&) = delete;

  static ScreenSet* instance();  // the set that exists now, or null

  rindel::Game& game() { return *game_; }
  MainSound& sound() { return *sound_; }
  DesktopFrontend& frontend() { return *frontend_; }
  QString startDir() const { return startDir_; }

  // Shows the title screen (the event loop then starts the clock).
  void showTitle();

  // The game's clock; tests switch it to manual time.
  GameClock& clock() { return *clock_; }
  // Every input of the player goes through here: the clock first comes up
  // to the input's own moment, then the handler runs under the error
  // policy, then the screens show the outcome.
  void input(const std::function<void()>& handler);

  // Brings every screen up to date with the game.
  void syncScreens();
  void syncScreen(FormId form);

  // What ends the program (the title screen closing). Quits the event loop
  // unless a test puts something else here.
  std::function<void()> endProgram;

 private:
  QString startDir_;
  std::unique_ptr<MainSound> sound_;
  std::unique_ptr<DesktopFrontend> frontend_;
  std::unique_ptr<rindel::Game> game_;
  std::unique_ptr<GameClock> clock_;
};

}  // namespace rindel::ui
