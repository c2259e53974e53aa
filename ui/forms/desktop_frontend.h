#pragma once
#include <QString>

#include <QMessageBox>

#include <map>
#include <memory>
#include <optional>
#include <set>

#include "core/match/frontend.h"
#include "ui/forms/help_screens.h"

namespace rindel::ui {

class ScreenSet;
class MainSound;

// The game's way out to the desktop: board pictures into the play screens,
// result dialogs and message boxes shown modally, the players of the sound
// layer, the help text and the screens' timers.
class DesktopFrontend : public Frontend {
 public:
  DesktopFrontend(ScreenSet& screens, MainSound& sound) : screens_(screens), sound_(sound) {}

  void boardRendered(Screen screen, int side) override;
  void showResultDialog(Screen dialog) override;
  void showMessage(const std::string& text) override;

  bool openPlayer(SoundPlayer player, const std::string& path, std::string& error) override;
  void rewindPlayer(SoundPlayer player) override;
  void playPlayer(SoundPlayer player) override;
  void stopPlayer(SoundPlayer player) override;
  bool playerAtEnd(SoundPlayer player) override;

  bool loadHelpText(const std::string& path) override;
  // The how-to-play screen was built: it shows the text read so far.
  void helpScreenBuilt(THelpForm& form);

  // Replays: from now on the media file fails to open with this text (or
  // opens again), and the tune's end comes only when the recording says so.
  void forceFailure(const std::string& file, const std::string& text) { forcedFailures_[file] = text; }
  void clearFailure(const std::string& file) { forcedFailures_.erase(file); }
  void setReplaying(bool replaying) { replaying_ = replaying; }
  bool replaying() const { return replaying_; }
  void forceMusicEnd() { musicEnded_ = true; }
  QMessageBox* messageBox() const { return messageBox_.get(); }
  // Closes the message box (its news is out of date).
  void dismissMessage() {
    if (messageBox_) messageBox_->hide();
  }
  

 private:
  void noteOpen(const std::string& path, bool opened, const std::string& error);

  ScreenSet& screens_;
  MainSound& sound_;
  std::map<std::string, std::string> forcedFailures_;
  std::set<std::string> failedBefore_;  // files whose last open failed
  bool replaying_ = false;
  bool musicEnded_ = false;   // the tune reached its end (seen, or replayed)
  std::unique_ptr<QMessageBox> messageBox_;  // the one message box of the game
  std::optional<ReadHelp> readHelp_;  // the how-to-play text read before its screen was built

  QString failedFile_;  // the file the last open failed on, if it did
};

// The game's own message box: a critical icon, the program's title, OK.
void showGameMessage(const QString& text);
// A start-up message: the title screen stays usable while it is open.
void showStartupMessage(const QString& text);

}  // namespace rindel::ui
