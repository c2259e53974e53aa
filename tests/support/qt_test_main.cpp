// The one main of every test program that shows screens.
#include <QApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/version.h"
#include "ui/kit/kit.h"
#include "ui/pictures/picture_cache.h"

int main(int argc, char** argv) {
  // Always headless and silent, also when the test list is read at build
  // time, unless a display or a sound driver is named.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("SDL_AUDIODRIVER")) qputenv("SDL_AUDIODRIVER", "dummy");
  // Saved settings and the choice of language go to a folder of this run,
  // never to the player's own.
  QTemporaryDir config;
  if (!config.isValid()) return 2;
  qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
  // And the replays the game records and lists.
  QTemporaryDir data;
  if (!data.isValid()) return 2;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  // The same for the drawings the game keeps in its cache folder.
  QTemporaryDir pictures;
  if (!pictures.isValid()) return 2;
  rindel::ui::picture_cache::setFolder(pictures.path());
  // Rendered tunes are kept in a folder of the build, shared by the test
  // programs (one render of each tune, not one per test), never the player's.
  qputenv("XDG_CACHE_HOME", RINDEL_TEST_CACHE_DIR);
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(rindel::kProgramName));
  QApplication::setQuitOnLastWindowClosed(false);
  rindel::ui::installGameFonts();
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
