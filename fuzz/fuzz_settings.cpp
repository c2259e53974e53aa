// Any bytes as the settings file: the defaults or what the file holds,
// restored through the game's own steps, never a crash.
#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <cstddef>
#include <cstdint>

#include "core/match/game.h"
#include "ui/settings/settings.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static int argc = 1;
  static char name[] = "fuzz_settings";
  static char* argv[] = {name, nullptr};
  static QCoreApplication app(argc, argv);
  static QTemporaryDir dir;
  const QString path = dir.filePath(QStringLiteral("rindel.ini"));
  {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return 0;
    file.write(reinterpret_cast<const char*>(data), static_cast<qint64>(size));
  }
  rindel::Frontend frontend;
  rindel::Game game(frontend, ".");
  rindel::ui::Settings settings(path);
  settings.restore(game);
  return 0;
}
