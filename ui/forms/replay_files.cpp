#include "ui/forms/replay_files.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstdio>

namespace rindel::ui {
namespace {
// A recording is a script of a few lines a second; anything far larger is
// not one of ours.
constexpr qint64 kMaxReplayBytes = 64LL * 1024 * 1024;
}  // namespace

QString replaysFolder() {
  QString base = qEnvironmentVariable("XDG_DATA_HOME");
  if (base.isEmpty()) base = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  return QDir(base).filePath(QStringLiteral("rindel/replays"));
}

bool writeScript(const QString& path, const std::string& script, QString& error) {
  QSaveFile file(path);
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
  for (int n = 2; QFileInfo::exists(path); ++n) path = dir.filePath(QStringLiteral("rindel-%1-%2.txt").arg(stamp).arg(n));
  QString error;
  if (!writeScript(path, script, error)) {
    std::fprintf(stderr, "rindel: cannot write %s: %s\n", qPrintable(path), qPrintable(error));
    return {};
  }
  // The dated names sort by time: keep the newest twenty.
  QStringList sessions = dir.entryList({QStringLiteral("rindel-*.txt")}, QDir::Files, QDir::Name);
  while (sessions.size() > kKeptSessions) dir.remove(sessions.takeFirst());
  return path;
}

std::variant<std::vector<script::Command>, QString> loadReplay(const QString& path) {
  const QFileInfo info(path);
  if (!info.exists()) return QStringLiteral("%1: no such file").arg(path);
  if (info.isDir()) return QStringLiteral("%1 is a folder, not a recording").arg(path);
  if (info.size() > kMaxReplayBytes) return QStringLiteral("%1 is too large (%2 bytes) for a recording").arg(path).arg(info.size());
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return QStringLiteral("%1: %2").arg(path, file.errorString());
  const QByteArray bytes = file.readAll();
  auto parsed = script::parseScript(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
  if (auto* error = std::get_if<script::ParseError>(&parsed)) {
    return QStringLiteral("%1: %2").arg(path, QString::fromStdString(error->message()));
  }
  return std::get<std::vector<script::Command>>(std::move(parsed));
}

}  // namespace rindel::ui
