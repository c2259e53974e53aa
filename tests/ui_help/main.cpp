#include <gtest/gtest.h>

#include <QApplication>
#include <QTemporaryDir>

#include "ui/kit/kit.h"

int main(int argc, char** argv) {
  // Listing the tests also needs an application; without a display named,
  // draw offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  // Saved settings go to a folder of this run, never the user's own.
  QTemporaryDir config;
  qputenv("XDG_CONFIG_HOME", config.path().toLocal8Bit());
  QApplication app(argc, argv);
  QApplication::setApplicationDisplayName(QStringLiteral("Rindel Ver1.0"));
  rindel::ui::installGameFonts();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
