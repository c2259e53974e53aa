#pragma once
#include <QString>

#include "core/match/frontend.h"

namespace rindel::ui {

class ScreenSet;
class MainSound;

// The game's way out to the desktop: board pictures into the play screens,
// result dialogs and message boxes shown modally, the players of the sound
// layer, the help text and the screens' timers.
class DesktopFrontend : public Frontend {
 public:
  DesktopFrontend(ScreenSet& screens, MainSound& sound) : screens_(screens), sound_(sound) {}

  void boardRendered(FormId screen, int side) override;
  void showResultDialog(FormId dialog) override;
  void showMessage(const std::string& text) override;

  bool openPlayer(PlayerId player, const std::string& path, std::string& error) override;
  void rewindPlayer(PlayerId player) override;
  void playPlayer(PlayerId player) override;
  void stopPlayer(PlayerId player) override;
  bool playerAtEnd(PlayerId player) override;

  bool loadHelpText(const std::string& path) override;


 private:
  ScreenSet& screens_;
  MainSound& sound_;
  QString failedFile_;  // the file the last open failed on, if it did
};

// The game's own message box: a critical icon, the program's title, OK.
void showGameMessage(const QString& text);
// A start-up message: the title screen stays usable while it is open.
void showStartupMessage(const QString& text);

}  // namespace rindel::ui
