#include "ui/settings/settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeySequence>
#include <QRandomGenerator>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include "core/match/game.h"
#include "core/match/restore.h"

namespace rindel::ui {
namespace {

constexpr int kFormat = 1;
// The file the program writes is a few kilobytes; anything far larger was
// not written by it.
constexpr qint64 kMaxFileBytes = 256 * 1024;
// How many refused files are kept beside the settings (".bad", ".bad.2",
// ...) before the program stops saving rather than write over one.
constexpr int kMaxRefusedCopies = 9;

const char* const kOpponentKeys[Settings::kSeats] = {"opponent/A", "opponent/B", "opponent/training"};

QByteArray native(const QString& path) { return QFile::encodeName(path); }

// What stands at the settings path.
struct Found {
  enum Kind { Nothing, File, LinkToFile, Other } kind = Nothing;
  QString file;  // the file to read and write: the path, or a link's target
  QString why;   // for Other: what it is
};

Found inspect(const QString& path) {
  Found found;
  struct stat link {};
  if (::lstat(native(path).constData(), &link) != 0) {
    if (errno == ENOENT) return found;
    found.kind = Found::Other;
    found.why = QCoreApplication::translate("Settings", "読めません");
    return found;
  }
  if (S_ISREG(link.st_mode)) {
    found.kind = Found::File;
    found.file = path;
    return found;
  }
  found.kind = Found::Other;
  if (S_ISLNK(link.st_mode)) {
    struct stat target {};
    if (::stat(native(path).constData(), &target) != 0) {
      found.why = QCoreApplication::translate("Settings", "どのファイルにもつながらないシンボリックリンクです");
    } else if (S_ISREG(target.st_mode)) {
      found.kind = Found::LinkToFile;
      found.file = QFileInfo(path).canonicalFilePath();
    } else {
      found.why = QCoreApplication::translate("Settings", "ファイルではないものへのシンボリックリンクです");
    }
  } else if (S_ISDIR(link.st_mode)) {
    found.why = QCoreApplication::translate("Settings", "フォルダです");
  } else {
    found.why = QCoreApplication::translate("Settings", "普通のファイルではありません");
  }
  return found;
}

// Writing the file is only done once the data are on the disk: the
// temporary file is flushed before it is renamed, and the folder after, so
// the rename itself survives a power cut.
bool flushToDisk(const QString& path, int flags) {
  const int fd = ::open(native(path).constData(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = ::fsync(fd) == 0 || errno == EINVAL;  // some folders cannot be synced
  ::close(fd);
  return ok;
}

const char* const kSwitchKeys[4] = {"versus/music", "versus/effects", "training/music", "training/effects"};
const char* const kActionNames[kActions] = {"left", "right", "select"};

QString keyKey(int player, int action) {
  return QStringLiteral("keys/player%1%2").arg(player + 1).arg(QString::fromLatin1(kActionNames[action]));
}

// The editor's inputs in the order they are kept: pa11..pa68, psc, ptm.
std::string customName(int i) {
  if (i < 48) return "pa" + std::to_string(i / 8 + 1) + std::to_string(i % 8 + 1);
  return i == 48 ? "psc" : "ptm";
}

}  // namespace

QString Settings::defaultPath() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/rindel/rindel.ini");
}

Settings::Settings(QString path) : path_(std::move(path)) {}

Settings::~Settings() {
  if (lockFd_ >= 0) ::close(lockFd_);  // the lock goes with it
}

// The first copy to start holds an exclusive lock on a file beside the
// settings until it ends (the system lets it go however the copy ends, so
// a crash never leaves the settings locked).
void Settings::takeLock() {
  if (lockFd_ >= 0) return;
  const QString folder = QFileInfo(path_).absolutePath();
  QDir().mkpath(folder);
  lockFd_ = ::open(native(folder + QStringLiteral("/rindel.lock")).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lockFd_ < 0) return;  // a folder that cannot be written: the first write says so
  if (::flock(lockFd_, LOCK_EX | LOCK_NB) != 0) {
    const bool held = errno == EWOULDBLOCK;
    ::close(lockFd_);
    lockFd_ = -1;
    if (held) {
      saves_ = false;
      notice_ = QCoreApplication::translate("Settings", "Rindel がもう一つ動いています。こちらでの設定の変更は保存しません。");
    }
    return;
  }
  // What a write cut short left behind (the lock holder is the only writer).
  // (Names compared here, not through a name filter: Qt matches those with a
  // regular expression, and compiling one touches half a megabyte of code.)
  QDir dir(folder);
  const QString leftBehind = QFileInfo(path_).fileName() + QStringLiteral(".tmp");
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
    if (name.startsWith(leftBehind)) dir.remove(name);
}

// A refused file is kept under a name of its own, never over an earlier
// one; a copy that does not write leaves it where it is for the one that does.
void Settings::keepRefused(const QString& file, bool throughLink, const QString& why) {
  const QString shown = QDir::toNativeSeparators(path_);
  auto refusedNotSaved = [&] {
    saves_ = false;
    return QCoreApplication::translate("Settings", "設定ファイル %1 は使えません（%2）。標準の設定で始め、この回の変更は保存しません。").arg(shown, why);
  };
  QString text;
  if (!saves_) {
    text = QCoreApplication::translate("Settings", "設定ファイル %1 は使えません（%2）。標準の設定で始めます。").arg(shown, why);
  } else {
    QString kept;
    for (int n = 1; n <= kMaxRefusedCopies && kept.isEmpty(); ++n) {
      const QString bad = path_ + QStringLiteral(".bad") + (n == 1 ? QString() : QStringLiteral(".%1").arg(n));
      struct stat existing {};
      if (::lstat(native(bad).constData(), &existing) == 0) continue;
      bool done = false;
      if (throughLink) {
        done = QFile::copy(file, bad);  // the link stays, and is written through
      } else {
        // Moved, not copied: even a file this user cannot read is kept whole.
        done = ::renameat2(AT_FDCWD, native(path_).constData(), AT_FDCWD, native(bad).constData(), RENAME_NOREPLACE) == 0;
        if (!done && (errno == EINVAL || errno == ENOSYS)) {
          done = ::link(native(path_).constData(), native(bad).constData()) == 0 && ::unlink(native(path_).constData()) == 0;
        }
      }
      if (done) {
        kept = bad;
      } else {
        break;
      }
    }
    text = kept.isEmpty()
               ? refusedNotSaved()
               : QCoreApplication::translate("Settings", "設定ファイル %1 は使えません（%2）。%3 として残し、標準の設定で始めます。")
                     .arg(shown, why, QDir::toNativeSeparators(kept));
  }
  notice_ = notice_.isEmpty() ? text : notice_ + QStringLiteral("\n\n") + text;
}

Settings::Kept Settings::defaults() {
  Kept kept;
  const CustomStage fresh;
  for (int i = 0; i < 48; ++i) kept.custom[i] = fresh.grid[i];
  kept.custom[48] = fresh.psc;
  kept.custom[49] = fresh.ptm;
  return kept;
}

Settings::Kept Settings::current(const Game& game) {
  Kept kept;
  for (int n = kFirstUnlockableStage; n <= kLastUnlockableStage; ++n) kept.unlocked[n] = trainingStageUnlocked(game, n);
  kept.character = game.shell.pendingCharacter != 0 ? game.shell.pendingCharacter : game.shell.character;
  kept.switches = {game.match.bgmOff, game.match.seOff, game.training.bgmOff, game.training.seOff};
  for (int i = 0; i < 48; ++i) kept.custom[i] = game.custom.grid[i];
  kept.custom[48] = game.custom.psc;
  kept.custom[49] = game.custom.ptm;
  kept.keys = keyBindings();
  return kept;
}

// Reads every value; false with the reason when the file cannot be read or
// anything in it is out of place (nothing is taken from it then).
bool Settings::read(const QString& path, Kept& kept, QString& why) {
  const QFileInfo info(path);
  if (!info.isReadable()) {
    why = QCoreApplication::translate("Settings", "読めません");
    return false;
  }
  if (info.size() > kMaxFileBytes) {
    why = QCoreApplication::translate("Settings", "%1 バイトあり、設定ファイルにしては大きすぎます").arg(info.size());
    return false;
  }
  QSettings file(path, QSettings::IniFormat);
  if (file.status() != QSettings::NoError) {
    why = QCoreApplication::translate("Settings", "設定ファイルではありません");
    return false;
  }
  if (file.value(QStringLiteral("rindel/format")).toString() != QString::number(kFormat)) {
    why = QCoreApplication::translate("Settings", "形式が %1 ではありません").arg(kFormat);
    return false;
  }
  QStringList known = {QStringLiteral("rindel/format"), QStringLiteral("progress/unlockedStages"),
                       QStringLiteral("progress/character"), QStringLiteral("window/scale"),
                       QStringLiteral("server/address"), QStringLiteral("server/name"), QStringLiteral("server/token")};
  for (const char* key : kOpponentKeys) known << QString::fromLatin1(key);
  for (const char* key : kSwitchKeys) known << QString::fromLatin1(key);
  for (int i = 0; i < 50; ++i) known << QStringLiteral("customStage/") + QString::fromStdString(customName(i));
  for (int p = 0; p < kPlayers; ++p)
    for (int a = 0; a < kActions; ++a) known << keyKey(p, a);
  for (const QString& key : file.allKeys()) {
    // Window positions written by earlier versions are still accepted (and
    // no longer kept).
    if (!known.contains(key) && !key.startsWith(QStringLiteral("window/geometry/"))) {
      why = QCoreApplication::translate("Settings", "知らない項目「%1」があります").arg(key);
      return false;
    }
  }
  auto bad = [&](const QString& key) {
    why = QCoreApplication::translate("Settings", "項目「%1」の値が範囲外です").arg(key);
    return false;
  };

  const QString unlocked = file.value(QStringLiteral("progress/unlockedStages")).toString();
  for (const QString& word : unlocked.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
    bool ok = false;
    const int n = word.toInt(&ok);
    if (!ok || n < kFirstUnlockableStage || n > kLastUnlockableStage) return bad(QStringLiteral("progress/unlockedStages"));
    kept.unlocked[n] = true;
  }
  const QString character = file.value(QStringLiteral("progress/character"), QStringLiteral("1")).toString();
  if (character != QStringLiteral("1") && character != QStringLiteral("2")) return bad(QStringLiteral("progress/character"));
  kept.character = character.toInt();
  for (int i = 0; i < 4; ++i) {
    const QString value = file.value(QString::fromLatin1(kSwitchKeys[i]), QStringLiteral("on")).toString();
    if (value != QStringLiteral("on") && value != QStringLiteral("off")) return bad(QString::fromLatin1(kSwitchKeys[i]));
    kept.switches[i] = value == QStringLiteral("off");
  }
  // The inputs are kept as typed; they were accepted by the editor when they
  // were written, so a text it would refuse means the file was changed.
  CustomStage stage;
  for (int i = 0; i < 50; ++i) {
    const QString key = QStringLiteral("customStage/") + QString::fromStdString(customName(i));
    const std::string text = file.value(key, QString::fromStdString(kept.custom[i])).toString().toStdString();
    std::string* input = stage.input(customName(i));
    if (!stage.edit(customName(i), text) || *input != text) return bad(key);
    kept.custom[i] = text;
  }
  if (stage.validate()) return bad(QStringLiteral("customStage"));
  KeyBindings keys = KeyBindings::standard();
  for (int p = 0; p < kPlayers; ++p) {
    for (int a = 0; a < kActions; ++a) {
      const QString key = keyKey(p, a);
      if (!file.contains(key)) continue;
      const QKeySequence sequence = QKeySequence::fromString(file.value(key).toString(), QKeySequence::PortableText);
      if (sequence.count() != 1 || sequence[0].keyboardModifiers() != Qt::NoModifier) return bad(key);
      const int qtKey = sequence[0].key();
      if (!bindableKey(qtKey) || !menuShortcutUsing(qtKey).isEmpty())
        return bad(key);
      keys.keys[p][a] = qtKey;
    }
  }
  for (int p = 0; p < kPlayers; ++p)
    for (int a = 0; a < kActions; ++a)
      if (keys.find(keys.keys[p][a]) != std::make_optional(std::make_pair(p, static_cast<PlayerAction>(a))))
        return bad(keyKey(p, a));
  kept.keys = keys;

  bool ok = true;
  const int scale = file.value(QStringLiteral("window/scale"), 0).toInt(&ok);
  if (!ok || scale < 0 || scale > 1000) return bad(QStringLiteral("window/scale"));
  std::array<QString, kSeats> opponent;
  for (int seat = 0; seat < kSeats; ++seat) {
    const QString key = QString::fromLatin1(kOpponentKeys[seat]);
    opponent[seat] = file.value(key).toString();
    if (opponent[seat].size() > 16) return bad(key);
  }
  const QString serverAddress = file.value(QStringLiteral("server/address")).toString();
  if (serverAddress.size() > 128) return bad(QStringLiteral("server/address"));
  const QString serverName = file.value(QStringLiteral("server/name")).toString();
  if (serverName.toUtf8().size() > 24) return bad(QStringLiteral("server/name"));
  const QString serverToken = file.value(QStringLiteral("server/token")).toString();
  // None yet, or the 32 lower-case hex digits this copy drew. A plain test,
  // not a regular expression: compiling one at every start touched half a
  // megabyte of the expression library's code.
  auto hexDigit = [](QChar c) { return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f'); };
  const bool tokenOk = serverToken.isEmpty() ||
                       (serverToken.size() == 32 && std::all_of(serverToken.begin(), serverToken.end(), hexDigit));
  if (!tokenOk) return bad(QStringLiteral("server/token"));

  scalePercent_ = scale;
  opponent_ = opponent;
  serverAddress_ = serverAddress;
  serverName_ = serverName;
  serverToken_ = serverToken;
  return true;
}

void Settings::restore(Game& game) {
  const Kept fresh = defaults();
  Kept kept = fresh;
  QString why;
  bool read = false;
  if (this->kept()) {
    takeLock();
    const Found found = inspect(path_);
    if (found.kind == Found::File || found.kind == Found::LinkToFile) {
      read = this->read(found.file, kept, why);
      if (!read) keepRefused(found.file, found.kind == Found::LinkToFile, why);
    } else if (found.kind == Found::Other) {
      why = found.why;
      saves_ = false;  // nothing is ever written over what is not a settings file
      const QString text = QCoreApplication::translate("Settings", "設定ファイル %1 は使えません（%2）。標準の設定で始め、この回の変更は保存しません。")
                               .arg(QDir::toNativeSeparators(path_), why);
      notice_ = notice_.isEmpty() ? text : notice_ + QStringLiteral("\n\n") + text;
    }
  }
  if (!read) {
    kept = fresh;
    scalePercent_ = 0;
    opponent_ = {};
    if (!why.isEmpty()) {
      std::fprintf(stderr, "Rindel: the settings file %s is not used (%s); starting with the defaults.\n",
                   QDir::toNativeSeparators(path_).toLocal8Bit().constData(), why.toLocal8Bit().constData());
    }
  }
  script_.clear();
  keyBindings() = kept.keys;
  for (int n = kFirstUnlockableStage; n <= kLastUnlockableStage; ++n) {
    if (!kept.unlocked[n]) continue;
    unlockTrainingStage(game, n);
    script_.push_back("unlock " + std::to_string(n));
  }
  struct Switch {
    Screen screen;
    const char* mode;
    bool music;
  };
  const Switch switches[4] = {{Screen::Versus, "versus", true},
                              {Screen::Versus, "versus", false},
                              {Screen::Training, "training", true},
                              {Screen::Training, "training", false}};
  for (int i = 0; i < 4; ++i) {
    if (!kept.switches[i]) continue;
    const Switch& s = switches[i];
    if (s.music) {
      game.turnMusicOff(s.screen);
    } else {
      game.turnEffectsOff(s.screen);
    }
    script_.push_back(std::string("switch ") + s.mode + (s.music ? " boff1" : " woff1"));
  }
  for (int i = 0; i < 50; ++i) {
    if (kept.custom[i] == fresh.custom[i]) continue;
    game.custom.edit(customName(i), kept.custom[i]);
    script_.push_back("edit " + customName(i) + (kept.custom[i].empty() ? "" : " " + kept.custom[i]));
  }
  if (kept.character != 1) {
    restoreCharacter(game, kept.character);
    script_.push_back("character " + std::to_string(kept.character));
  }
  saved_ = current(game);
}

void Settings::saveIfChanged(const Game& game) {
  const Kept now = current(game);
  if (now == saved_) return;
  saved_ = now;
  write();
}

void Settings::saveIfProgressChanged(const Game& game) {
  for (int n = kFirstUnlockableStage; n <= kLastUnlockableStage; ++n) {
    if (trainingStageUnlocked(game, n) != saved_.unlocked[n]) {
      saveIfChanged(game);
      return;
    }
  }
}

void Settings::clearProgress(Game& game) {
  lockTrainingStages(game);
  saveIfChanged(game);
}

void Settings::setScalePercent(int percent) {
  if (percent == scalePercent_) return;
  scalePercent_ = percent;
  write();
}

QString Settings::opponent(int seat) const { return seat >= 0 && seat < kSeats ? opponent_[seat] : QString(); }

void Settings::setOpponent(int seat, const QString& choice) {
  if (seat < 0 || seat >= kSeats || opponent_[seat] == choice.left(16)) return;
  opponent_[seat] = choice.left(16);
  write();
}

void Settings::setServerAddress(const QString& address) {
  if (address.left(128) == serverAddress_) return;
  serverAddress_ = address.left(128);
  write();
}

void Settings::setServerName(const QString& name) {
  if (name == serverName_ || name.toUtf8().size() > 24) return;
  serverName_ = name;
  write();
}

QString Settings::serverToken() {
  if (serverToken_.isEmpty()) {
    for (int i = 0; i < 4; ++i) serverToken_ += QStringLiteral("%1").arg(QRandomGenerator::system()->generate(), 8, 16, QLatin1Char('0'));
    write();
  }
  return serverToken_;
}

QString writeIniAtomically(const QString& path, const std::function<void(QSettings&)>& fill) {
  const Found found = inspect(path);
  if (found.kind == Found::Other) return found.why;
  const QString target = found.kind == Found::LinkToFile ? found.file : path;
  const QString temp = target + QStringLiteral(".tmp");
  QDir().mkpath(QFileInfo(target).absolutePath());
  QFile::remove(temp);
  QString problem;
  {
    QSettings file(temp, QSettings::IniFormat);
    file.clear();
    fill(file);
    file.sync();
    if (file.status() != QSettings::NoError) problem = QCoreApplication::translate("Settings", "書き込めません");
  }
  if (problem.isEmpty() && !flushToDisk(temp, O_RDONLY)) problem = QCoreApplication::translate("Settings", "ディスクに書き込めません");
  if (problem.isEmpty() && ::rename(native(temp).constData(), native(target).constData()) != 0) problem = QCoreApplication::translate("Settings", "書き込めません");
  if (problem.isEmpty()) {
    flushToDisk(QFileInfo(target).absolutePath(), O_RDONLY | O_DIRECTORY);
    return {};
  }
  QFile::remove(temp);
  return problem;
}

void Settings::write() {
  if (!saves()) return;
  const QString problem = writeIniAtomically(path_, [this](QSettings& file) {
    file.setValue(QStringLiteral("rindel/format"), kFormat);
    QStringList unlocked;
    for (int n = kFirstUnlockableStage; n <= kLastUnlockableStage; ++n) {
      if (saved_.unlocked[n]) unlocked << QString::number(n);
    }
    file.setValue(QStringLiteral("progress/unlockedStages"), unlocked.join(QLatin1Char(' ')));
    file.setValue(QStringLiteral("progress/character"), saved_.character);
    for (int i = 0; i < 4; ++i) {
      file.setValue(QString::fromLatin1(kSwitchKeys[i]), saved_.switches[i] ? QStringLiteral("off") : QStringLiteral("on"));
    }
    for (int i = 0; i < 50; ++i) {
      file.setValue(QStringLiteral("customStage/") + QString::fromStdString(customName(i)),
                    QString::fromStdString(saved_.custom[i]));
    }
    for (int p = 0; p < kPlayers; ++p) {
      for (int a = 0; a < kActions; ++a) {
        file.setValue(keyKey(p, a), QKeySequence(saved_.keys.keys[p][a]).toString(QKeySequence::PortableText));
      }
    }
    file.setValue(QStringLiteral("window/scale"), scalePercent_);
    for (int seat = 0; seat < kSeats; ++seat) file.setValue(QString::fromLatin1(kOpponentKeys[seat]), opponent_[seat]);
    if (!serverAddress_.isEmpty()) file.setValue(QStringLiteral("server/address"), serverAddress_);
    if (!serverName_.isEmpty()) file.setValue(QStringLiteral("server/name"), serverName_);
    if (!serverToken_.isEmpty()) file.setValue(QStringLiteral("server/token"), serverToken_);
  });
  if (problem.isEmpty()) return;
  if (!writeFailed_) {
    writeFailed_ = true;
    std::fprintf(stderr, "Rindel: the settings cannot be written to %s (%s); this session's changes are not kept.\n",
                 QDir::toNativeSeparators(path_).toLocal8Bit().constData(), problem.toLocal8Bit().constData());
  }
}

}  // namespace rindel::ui
