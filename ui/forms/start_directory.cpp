/*
 * Picks a start folder by checking which of a fixed list of files exist on disk, without changing
 * the working directory itself.
 */
#include "ui/forms/start_directory.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace rindel::ui {

const QStringList& gameFiles() {
  static const QStringList files = {
      QStringLiteral("Velmo.mid"),  QStringLiteral("TOVA1.wav"),  QStringLiteral("TOVA2.wav"),
      QStringLiteral("TOVA3.wav"),  QStringLiteral("LIRRA1.wav"), QStringLiteral("LIRRA2.wav"),
      QStringLiteral("LIRRA3.wav"), QStringLiteral("Velmo.txt")};
  return files;
}

namespace {

// A directory with the file's name does not count.
bool holds(const QString& dir, const QString& file) { return QFileInfo(QDir(dir).filePath(file)).isFile(); }

}  // namespace

QString chooseStartDirectory(const QString& current, const QStringList& fallbacks) {
  const QStringList& files = gameFiles();
  // One file is enough: a lone Velmo.txt here beats a complete fallback.
  if (std::any_of(files.begin(), files.end(), [&](const QString& f) { return holds(current, f); })) return current;
  for (const QString& dir : fallbacks) {
    // QDir reads an empty path as the working directory, so an empty entry must not be tested.
    if (dir.isEmpty()) continue;
    if (std::all_of(files.begin(), files.end(), [&](const QString& f) { return holds(dir, f); })) {
      // Made absolute so the result survives a later change of working directory.
      return QDir(dir).absolutePath();
    }
  }
  return current;
}

}  // namespace rindel::ui
