#include "ui/forms/window_commands.h"

#include "ui/forms/desktop_frontend.h"
#include "ui/forms/help_screens.h"
#include "ui/forms/result_dialogs.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/st15_form.h"
#include "ui/forms/title_form.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"

namespace rindel::ui {

QDialog* dialogOf(Screen form) {
  switch (form) {
    case Screen::About: return AboutBox;
    case Screen::Characters: return ChForm;
    case Screen::HowToPlay: return HelpForm;
    case Screen::Player1Won: return Mw1Form;
    case Screen::Player2Won: return Mw2Form;
    case Screen::TrainingLost: return SlForm;
    case Screen::TrainingWon: return SwForm;
    case Screen::Controls: return SousaForm;
    case Screen::StageEditor: return St15Form;
    case Screen::Techniques: return TekuForm;
    case Screen::VisualHelp: return VhelpForm;
    default: return nullptr;
  }
}

TPlayScreen* playScreenOf(Screen screen) {
  if (screen == Screen::Versus) return MainForm;
  if (screen == Screen::Training) return SubForm;
  return nullptr;
}

void WindowCommands::frontChanged() {
  const Screen front = screens_.navigation().front();
  if (front == Screen::Title) {
    // A play screen's close handler shows the title screen; the navigation
    // has already left, so it leaves nothing a second time.
    for (Screen mode : {Screen::Versus, Screen::Training}) {
      const bool built = mode == Screen::Versus ? MainForm.built() : SubForm.built();
      if (!built) continue;
      TPlayScreen* screen = playScreenOf(mode);
      if (screen->isVisible()) screen->close();
    }
    return;
  }
  if (MenuForm != nullptr) MenuForm->hide();
  if (TPlayScreen* screen = playScreenOf(front)) {
    screen->sync();
    screen->show();
    screen->activateWindow();
  }
}

void WindowCommands::modalOpened(Screen form) {
  if (QDialog* dialog = dialogOf(form)) dialog->exec();  // the clock goes on inside; its closing takes it off
}

void WindowCommands::modalClosed(Screen form) {
  if (closingByPlayer_ == form) return;  // the dialog is closing itself
  if (QDialog* dialog = dialogOf(form); dialog != nullptr && dialog->isVisible()) dialog->done(QDialog::Accepted);
}

void WindowCommands::closeResultDialog(Screen form) {
  if (QDialog* dialog = dialogOf(form)) dialog->done(QDialog::Accepted);
}

void WindowCommands::changed() {
  screens_.syncScreens();
  if (St15Form.built()) St15Form->refresh();  // one built later shows the inputs as they are
}

command::Outcome WindowCommands::frontEndCommand(const script::Command& c) {
  DesktopFrontend& frontend = screens_.frontend();
  if (c.name == "mediafail") frontend.forceFailure(c.args[0], c.text);
  if (c.name == "mediaok") frontend.clearFailure(c.args[0]);
  if (c.name == "musicend") frontend.forceMusicEnd();
  // `wait` and `startdir` are the replay's own; `dialogs`, `print`, `end`,
  // `net` and `record` change nothing in the window.
  return command::Outcome::done();
}

}  // namespace rindel::ui
