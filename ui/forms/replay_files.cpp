/*
 * Keeps played sessions as text files in one folder and reads recordings back in. Saving picks a
 * free dated name, writes the file and then prunes the folder, which removes only names that match
 * the session pattern. The name format, that pattern and the fixed cut in the pruning describe the
 * same layout, so they must change together.
 */
#include "ui/forms/replay_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace rindel::ui {

QString replaysFolder() {
  // A variable that is set but empty falls back like an unset one.
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return QDir(base).filePath(QStringLiteral("rindel/replays"));
}

bool writeScript(const QString& path, const std::string& script, QString& error) {
  QSaveFile file(path);
  // QSaveFile writes to a temporary file and puts it in place on commit, so a failed or short
  // write leaves an earlier file at this path untouched.
  if (!file.open(QIODevice::WriteOnly) ||
      file.write(script.data(), static_cast<qint64>(script.size())) != static_cast<qint64>(script.size()) ||
      !file.commit()) {
    error = file.errorString();
    return false;
  }
  return true;
}

QString saveSession(const std::string& script) {
  QDir dir(replaysFolder());
  if (!dir.mkpath(QStringLiteral("."))) {
    std::fprintf(stderr, "rindel: cannot create %s; the session is not kept\n", qPrintable(dir.path()));
    return {};
  }
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss-zzz"));
  QString path = dir.filePath(QStringLiteral("rindel-%1.txt").arg(stamp));
  // Counting starts at 2 because the name without a number ranks as 1 when sessions are sorted.
  for (int n = 2; QFileInfo::exists(path); ++n) path = dir.filePath(QStringLiteral("rindel-%1-%2.txt").arg(stamp).arg(n));
  QString error;
  if (!writeScript(path, script, error)) {
    std::fprintf(stderr, "rindel: cannot write %s: %s\n", qPrintable(path), qPrintable(error));
    return {};
  }
  // Runs only after a successful write, so a failed save costs no older session.
  pruneSessions(dir.path());
  return path;
}

bool isSessionName(const QString& name) {
  // At most six digits may follow the moment, which fits the six-place padding used for sorting.
  static const QRegularExpression dated(
      QStringLiteral("\\Arindel-\\d{4}-\\d{2}-\\d{2}_\\d{2}-\\d{2}-\\d{2}-\\d{3}(-[1-9]\\d{0,5})?\\.txt\\z"));
  return dated.match(name).hasMatch();
}

void pruneSessions(const QString& folder, int keep) {
  QDir dir(folder);
  // By time: the moment, then the number added when it was taken.
  std::vector<std::pair<QString, QString>> sessions;  // (order, name)
  for (const QString& name : dir.entryList({QStringLiteral("rindel-*.txt")}, QDir::Files | QDir::NoSymLinks)) {
    if (!isSessionName(name)) continue;
    const QString moment = name.left(30);  // "rindel-yyyy-MM-dd_HH-mm-ss-zzz"
    // What follows the moment is ".txt" or "-N.txt".
    const QString number = name.mid(30).chopped(4).mid(1);
    // Zero padding makes text order match number order: "-10.txt" gives 000010 and sorts after
    // "-2.txt" with 000002.
    sessions.emplace_back(moment + QStringLiteral("%1").arg(number.isEmpty() ? 1 : number.toInt(), 6, 10, QLatin1Char('0')), name);
  }
  std::sort(sessions.begin(), sessions.end());
  // With 23 sessions and a keep of 20, indexes 0 to 2 go. Adding to i, not subtracting from the
  // size, avoids unsigned wrap-around when there are fewer.
  for (size_t i = 0; i + static_cast<size_t>(std::max(keep, 0)) < sessions.size(); ++i) dir.remove(sessions[i].second);
}

std::variant<std::vector<script::Command>, QString> loadReplay(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("%1: no such file").arg(path);
  if (info.isDir()) return QStringLiteral("%1 is a folder, not a recording").arg(path);
  // A pipe or a device could be read for ever.
  if (!info.isFile()) return QStringLiteral("%1 is not a plain file, not a recording").arg(path);
  const QString tooLarge = QStringLiteral("%1 is too large (%2 bytes) for a recording: at most %3 bytes");
  if (info.size() > kMaxReplayBytes) return tooLarge.arg(path).arg(info.size()).arg(kMaxReplayBytes);
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("%1: %2").arg(path, file.errorString());
  // The extra byte tells a file of exactly the limit, which is accepted, from a longer one.
  const QByteArray bytes = file.read(kMaxReplayBytes + 1);  // held to the bound if it grew meanwhile
  if (bytes.size() > kMaxReplayBytes) return tooLarge.arg(path).arg(bytes.size()).arg(kMaxReplayBytes);
  auto parsed = script::parseScript(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  if (auto* error = std::get_if<script::ParseError>(&parsed)) {
    return QStringLiteral("%1: %2").arg(path, QString::fromStdString(error->message()));
  }
  return std::get<std::vector<script::Command>>(std::move(parsed));
}

}  // namespace rindel::ui
