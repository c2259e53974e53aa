#include "ui/forms/desktop_frontend.h"
#include "ui/forms/window_front.h"

#include "core/shell/shell.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include "ui/forms/help_screens.h"
#include "ui/forms/main_sound.h"
#include "ui/forms/net_play.h"
#include "ui/forms/result_dialogs.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/title_form.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"
#include "ui/kit/language.h"

namespace rindel::ui {

void showGameMessage(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Rindel Ver1.0"), localizedMessage(text), QMessageBox::Ok);
  box.setObjectName(QStringLiteral("GameMessage"));
  box.setProperty(kGameMessage, text);
  standInFront(&box);
  box.exec();
}

void DesktopFrontend::boardRendered(Screen screen, int side) {
  // A screen not built yet draws its boards when it is built.
  if (screen == Screen::Versus && MainForm.built()) MainForm->renderBoard(side);
  if (screen == Screen::Training && SubForm.built()) SubForm->renderBoard(side);
}

void DesktopFrontend::showResultDialog(Screen dialog) {
  // The screen beneath shows the final position before the dialog opens;
  // the clock goes on while it is open.
  screens_.syncScreens();
  screens_.clock().rearm();
  screens_.navigation().dialogShown(dialog);
  struct Closed {
    ScreenSet& screens;
    Screen dialog;
    ~Closed() { screens.navigation().dialogClosed(dialog); }
  } closed{screens_, dialog};
  auto run = [](auto* form) {
    if (form == nullptr) return;
    // The versus dialogs have a fixed layout; the training ones follow the
    // character chosen.
    if constexpr (requires { form->refresh(); }) form->refresh();
    if (!netShowsResultDialog(form)) form->exec();
  };
  switch (dialog) {
    case Screen::Player1Won: run(Mw1Form.get()); break;
    case Screen::Player2Won: run(Mw2Form.get()); break;
    case Screen::TrainingWon: run(SwForm.get()); break;
    case Screen::TrainingLost: run(SlForm.get()); break;
    default: break;
  }
}

namespace {

// What the start-up step tells the player when a file of the start
// directory cannot be used: the folder it looked in and the file.
QString startupMessage(const QString& path, const QString& detail) {
  const QFileInfo file(path);
  const QString folder = QDir::toNativeSeparators(file.absolutePath());
  if (!file.exists()) {
    return QCoreApplication::translate("TMenuForm", "フォルダ %1 にファイル %2 がありません。").arg(folder, file.fileName());
  }
  QString text = QCoreApplication::translate("TMenuForm", "フォルダ %1 のファイル %2 を開けません。").arg(folder, file.fileName());
  if (!detail.isEmpty()) text += QStringLiteral("\n\n") + detail;
  return text;
}

}  // namespace

// The game's messages never hold the game up: the handler that gave one
// goes on at once, as in rindel-sim, and one box at a time shows the
// newest text. The box leaves every window usable, so a player can still
// close the title screen while the start-up step keeps retrying.
void DesktopFrontend::showMessage(const std::string& text) {
  QString shown = QString::fromStdString(text);
  // Before the title's buttons are on, a message can only come from the
  // start-up step: a file of the start directory could not be opened.
  if (!screens_.game().shell.buttonsEnabled && !failedFile_.isEmpty()) {
    if (MenuForm != nullptr) MenuForm->startupFailed();
    shown = startupMessage(failedFile_, shown);
  }
  if (!messageBox_) {
    messageBox_ = std::make_unique<QMessageBox>(QMessageBox::Critical, QStringLiteral("Rindel Ver1.0"), QString(),
                                                QMessageBox::Ok);
    messageBox_->setObjectName(QStringLiteral("GameMessage"));
    messageBox_->setWindowModality(Qt::NonModal);
  }
  // The game's own words are kept with the box, so a switch of language
  // shows them anew while it is open.
  messageBox_->setProperty(kGameMessage, shown);
  messageBox_->setText(localizedMessage(shown));
  if (!messageBox_->isVisible()) messageBox_->show();
  messageBox_->raise();
}

// A file that failed to open, or opens again after failing, is written to
// the recording just before the tick that opened it, with the window's own
// message, so the replay meets the same failure.
void DesktopFrontend::noteOpen(const std::string& path, bool opened, const std::string& error) {
  const std::string file = baseName(path);
  const int64_t now = screens_.game().scheduler().now();
  failedFile_ = opened ? QString() : QString::fromStdString(path);
  if (!opened) {
    screens_.recorder().noteBeforeTick(now, "mediafail " + file + (error.empty() ? "" : " " + error));
    failedBefore_.insert(file);
  } else if (failedBefore_.erase(file) != 0) {
    screens_.recorder().noteBeforeTick(now, "mediaok " + file);
  }
}

bool DesktopFrontend::openPlayer(SoundPlayer player, const std::string& path, std::string& error) {
  if (player == SoundPlayer::Music) musicEnded_ = false;
  if (const auto forced = forcedFailures_.find(baseName(path)); forced != forcedFailures_.end()) {
    error = forced->second;
    failedFile_ = QString::fromStdString(path);
    return false;
  }
  const bool opened = sound_.open(player, path, error);
  noteOpen(path, opened, error);
  return opened;
}

void DesktopFrontend::rewindPlayer(SoundPlayer player) {
  if (player == SoundPlayer::Music) musicEnded_ = false;
  sound_.rewind(player);
}

void DesktopFrontend::playPlayer(SoundPlayer player) {
  if (player == SoundPlayer::Music) musicEnded_ = false;
  sound_.play(player);
}

void DesktopFrontend::stopPlayer(SoundPlayer player) { sound_.stop(player); }

bool DesktopFrontend::playerAtEnd(SoundPlayer player) {
  if (player != SoundPlayer::Music) return sound_.atEnd(player);
  // During a replay the tune ends when the recording says so, whatever the
  // speakers do; otherwise the moment is written down for the replay.
  if (!replaying_ && !musicEnded_ && sound_.atEnd(player)) {
    musicEnded_ = true;
    screens_.recorder().noteBeforeTick(screens_.game().scheduler().now(), "musicend");
  }
  return musicEnded_;
}

bool DesktopFrontend::loadHelpText(const std::string& path) {
  if (forcedFailures_.count(baseName(path)) != 0) return false;
  // Without its screen yet, the text waits for the screen's first building.
  const QString file = QString::fromStdString(path);
  bool loaded = false;
  if (HelpForm.built()) {
    loaded = HelpForm->loadHelp(file);
  } else if (std::optional<ReadHelp> help = readHelp(file)) {
    screens_.showNotice(help->englishRefused);
    readHelp_ = std::move(help);
    loaded = true;
  }
  noteOpen(path, loaded, std::string());
  return loaded;
}

void DesktopFrontend::helpScreenBuilt(THelpForm& form) {
  if (!readHelp_) return;
  form.showHelp(*readHelp_);
  readHelp_.reset();
}

}  // namespace rindel::ui
