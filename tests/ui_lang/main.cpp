#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "ui/kit/kit.h"

int main(int argc, char** argv) {
  // Always headless, also when the test list is read at build time.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // The choice of language the tests save goes to a folder of their own,
  // never to the player's settings.
  QTemporaryDir config;
  if (!config.isValid()) return 2;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Rindel Ver1.0"));
  QApplication::setQuitOnLastWindowClosed(false);
  rindel::ui::installGameFonts();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
