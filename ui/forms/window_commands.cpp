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

QDialog* dialogOf(FormId form) {
  switch (form) {
    case FormId::AboutBox: return AboutBox;
    case FormId::ChForm: return ChForm;
    case FormId::HelpForm: return HelpForm;
    case FormId::Mw1Form: return Mw1Form;
    case FormId::Mw2Form: return Mw2Form;
    case FormId::SlForm: return SlForm;
    case FormId::SwForm: return SwForm;
    case FormId::SousaForm: return SousaForm;
    case FormId::St15Form: return St15Form;
    case FormId::TekuForm: return TekuForm;
    case FormId::VhelpForm: return VhelpForm;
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

void WindowCommands::modalOpened(FormId form) {
  if (QDialog* dialog = dialogOf(form)) dialog->exec();  // the clock goes on inside; its closing takes it off
}

void WindowCommands::modalClosed(FormId form) {
  if (closingByPlayer_ == form) return;  // the dialog is closing itself
  if (QDialog* dialog = dialogOf(form); dialog != nullptr && dialog->isVisible()) dialog->done(QDialog::Accepted);
}

void WindowCommands::closeResultDialog(FormId form) {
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
