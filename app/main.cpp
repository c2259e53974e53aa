#include <QApplication>

#include "app/probe.h"
#include "app/stop_signals.h"
#include "ui/forms/screen_set.h"
#include "ui/kit/kit.h"
#include "ui/pictures/picture_set.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  rindel::app::quitOnStopSignals();
  // The name labels the task-bar button and the message boxes. It is not set
  // as the display name too: the window system would then repeat it after
  // every caption, which already starts with it.
  QApplication::setApplicationName(QStringLiteral("Rindel Ver1.0"));
  rindel::ui::installGameFonts();
  QApplication::setWindowIcon(rindel::ui::PictureSet::instance().programIcon());
  // Only the title screen's closing ends the program; a play screen or a
  // dialog closing while the title is hidden must not.
  QApplication::setQuitOnLastWindowClosed(false);

  rindel::ui::ScreenSet screens;
  rindel::app::installProbe();
  screens.showTitle();
  return QApplication::exec();
}
