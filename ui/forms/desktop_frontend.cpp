#include "ui/forms/desktop_frontend.h"

#include <QMessageBox>
#include <QTimer>

#include "ui/forms/help_screens.h"
#include "ui/forms/main_sound.h"
#include "ui/forms/result_dialogs.h"
#include "ui/forms/screen_set.h"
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

void DesktopFrontend::showMessage(const std::string& text) { showGameMessage(QString::fromStdString(text)); }

bool DesktopFrontend::openPlayer(PlayerId player, const std::string& path, std::string& error) {
  return sound_.open(player, path, error);
}
void DesktopFrontend::rewindPlayer(PlayerId player) { sound_.rewind(player); }
void DesktopFrontend::playPlayer(PlayerId player) { sound_.play(player); }
void DesktopFrontend::stopPlayer(PlayerId player) { sound_.stop(player); }
bool DesktopFrontend::playerAtEnd(PlayerId player) { return sound_.atEnd(player); }

bool DesktopFrontend::loadHelpText(const std::string& path) {
  if (HelpForm == nullptr) return false;
  QString problem;
  if (HelpForm->loadText(QString::fromStdString(path), &problem)) return true;
  // The start-up step shows the game's own message for it; the reason goes
  // to the log.
  qWarning("%s", qUtf8Printable(problem));
  return false;
}

}  // namespace rindel::ui
