#include "ui/forms/desktop_frontend.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include "ui/forms/help_screens.h"
#include "ui/forms/main_sound.h"
#include "ui/forms/result_dialogs.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/title_form.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"

namespace rindel::ui {

void showGameMessage(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Rindel Ver1.0"), text, QMessageBox::Ok);
  box.setObjectName(QStringLiteral("GameMessage"));
  box.exec();
}

void DesktopFrontend::boardRendered(FormId screen, int side) {
  if (screen == FormId::MainForm && MainForm != nullptr) MainForm->renderBoard(side);
  if (screen == FormId::SubForm && SubForm != nullptr) SubForm->renderBoard(side);
}

void DesktopFrontend::showResultDialog(FormId dialog) {
  // The screen beneath shows the final position before the dialog opens.
  screens_.syncScreens();
  auto run = [](auto* form) {
    if (form == nullptr) return;
    form->refresh();
    form->exec();
  };
  switch (dialog) {
    case FormId::Mw1Form: run(Mw1Form); break;
    case FormId::Mw2Form: run(Mw2Form); break;
    case FormId::SwForm: run(SwForm); break;
    case FormId::SlForm: run(SlForm); break;
    default: break;
  }
}

void showStartupMessage(const QString& text) {
  // The handler waits here as with any message, so the step is tried again
  // only once the player has closed it, but the title screen stays usable:
  // its exit and close box still end the program meanwhile.
  QMessageBox box(QMessageBox::Critical, QStringLiteral("Rindel Ver1.0"), text, QMessageBox::Ok);
  box.setObjectName(QStringLiteral("GameMessage"));
  box.setWindowModality(Qt::NonModal);
  QEventLoop wait;
  QObject::connect(&box, &QDialog::finished, &wait, &QEventLoop::quit);
  box.show();
  wait.exec();
}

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

void DesktopFrontend::showMessage(const std::string& text) {
  // Before the title's buttons are on, a message can only come from the
  // start-up step: a file of the start directory could not be opened.
  if (!screens_.game().shell.buttonsEnabled && !failedFile_.isEmpty()) {
    if (MenuForm != nullptr) MenuForm->startupFailed();
    showStartupMessage(startupMessage(failedFile_, QString::fromStdString(text)));
    return;
  }
  showGameMessage(QString::fromStdString(text));
}

bool DesktopFrontend::openPlayer(PlayerId player, const std::string& path, std::string& error) {
  const bool opened = sound_.open(player, path, error);
  failedFile_ = opened ? QString() : QString::fromStdString(path);
  return opened;
}
void DesktopFrontend::rewindPlayer(PlayerId player) { sound_.rewind(player); }
void DesktopFrontend::playPlayer(PlayerId player) { sound_.play(player); }
void DesktopFrontend::stopPlayer(PlayerId player) { sound_.stop(player); }
bool DesktopFrontend::playerAtEnd(PlayerId player) { return sound_.atEnd(player); }

bool DesktopFrontend::loadHelpText(const std::string& path) {
  const bool loaded = HelpForm != nullptr && HelpForm->loadText(QString::fromStdString(path));
  failedFile_ = loaded ? QString() : QString::fromStdString(path);
  return loaded;
}

}  // namespace rindel::ui
