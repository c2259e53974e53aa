#include "ui/settings/settings.h"

#include <QDir>
#include <QFileInfo>
#include <QKeySequence>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSettings>
#include <QStandardPaths>
#include <QStringList>

#include <cstdio>

#include "core/match/game.h"
#include "core/match/restore.h"

namespace rindel::ui {
namespace {

constexpr int kFormat = 1;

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
  kept.switches = {isSet(game.match.bgmOff), isSet(game.match.seOff), isSet(game.training.bgmOff),
                   isSet(game.training.seOff)};
  for (int i = 0; i < 48; ++i) kept.custom[i] = game.custom.grid[i];
  kept.custom[48] = game.custom.psc;
  kept.custom[49] = game.custom.ptm;
  kept.keys = keyBindings();
  return kept;
}

// Reads every value; false with the reason when the file cannot be read or
// anything in it is out of place (nothing is taken from it then).
bool Settings::read(Kept& kept, QString& why) {
  if (!this->kept()) return false;
  const QFileInfo info(path_);
  if (!info.exists()) return false;
  if (info.isDir() || !info.isReadable()) {
    why = QStringLiteral("it cannot be read");
    return false;
  }
  QSettings file(path_, QSettings::IniFormat);
  if (file.status() != QSettings::NoError) {
    why = QStringLiteral("it is not a settings file");
    return false;
  }
  if (file.value(QStringLiteral("rindel/format")).toString() != QString::number(kFormat)) {
    why = QStringLiteral("its format is not %1").arg(kFormat);
    return false;
  }
  QStringList known = {QStringLiteral("rindel/format"), QStringLiteral("progress/unlockedStages"),
                       QStringLiteral("progress/character"), QStringLiteral("window/scale"),
                       QStringLiteral("opponent/A"), QStringLiteral("opponent/B"),
                       QStringLiteral("server/address"), QStringLiteral("server/name"), QStringLiteral("server/token")};
  for (const char* key : kSwitchKeys) known << QString::fromLatin1(key);
  for (int i = 0; i < 50; ++i) known << QStringLiteral("customStage/") + QString::fromStdString(customName(i));
  for (int p = 0; p < kPlayers; ++p)
    for (int a = 0; a < kActions; ++a) known << keyKey(p, a);
  for (const QString& key : file.allKeys()) {
    if (!known.contains(key) && !key.startsWith(QStringLiteral("window/geometry/"))) {
      why = QStringLiteral("it holds an unknown entry \"%1\"").arg(key);
      return false;
    }
  }
  auto bad = [&](const QString& key) {
    why = QStringLiteral("the entry \"%1\" is out of range").arg(key);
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
  std::array<QString, 2> opponent;
  for (int side = 0; side < 2; ++side) {
    const QString key = side == 0 ? QStringLiteral("opponent/A") : QStringLiteral("opponent/B");
    opponent[side] = file.value(key).toString();
    if (opponent[side].size() > 16) return bad(key);
  }
  const QString serverAddress = file.value(QStringLiteral("server/address")).toString();
  if (serverAddress.size() > 128) return bad(QStringLiteral("server/address"));
  const QString serverName = file.value(QStringLiteral("server/name")).toString();
  if (serverName.toUtf8().size() > 24) return bad(QStringLiteral("server/name"));
  const QString serverToken = file.value(QStringLiteral("server/token")).toString();
  static const QRegularExpression kToken(QStringLiteral("^([0-9a-f]{32})?$"));
  if (!kToken.match(serverToken).hasMatch()) return bad(QStringLiteral("server/token"));
  std::vector<std::pair<QString, QByteArray>> geometry;
  file.beginGroup(QStringLiteral("window/geometry"));
  for (const QString& window : file.childKeys()) geometry.emplace_back(window, file.value(window).toByteArray());
  file.endGroup();

  scalePercent_ = scale;
  opponent_ = opponent;
  serverAddress_ = serverAddress;
  serverName_ = serverName;
  serverToken_ = serverToken;
  geometry_ = geometry;
  return true;
}

void Settings::restore(Game& game) {
  const Kept fresh = defaults();
  Kept kept = fresh;
  QString why;
  if (!read(kept, why)) {
    kept = fresh;
    scalePercent_ = 0;
    opponent_ = {};
    geometry_.clear();
    if (!why.isEmpty()) {
      std::fprintf(stderr, "Rindel: the settings file %s is not used, %s; starting with the defaults.\n",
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
    FormId screen;
    const char* mode;
    bool music;
  };
  const Switch switches[4] = {{FormId::MainForm, "versus", true},
                              {FormId::MainForm, "versus", false},
                              {FormId::SubForm, "training", true},
                              {FormId::SubForm, "training", false}};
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

QByteArray Settings::windowGeometry(const QString& window) const {
  for (const auto& [name, geometry] : geometry_) {
    if (name == window) return geometry;
  }
  return {};
}

void Settings::setWindowGeometry(const QString& window, const QByteArray& geometry) {
  for (auto& [name, kept] : geometry_) {
    if (name != window) continue;
    if (kept == geometry) return;
    kept = geometry;
    write();
    return;
  }
  geometry_.emplace_back(window, geometry);
  write();
}

QString Settings::opponent(int side) const { return side == 0 || side == 1 ? opponent_[side] : QString(); }

void Settings::setOpponent(int side, const QString& choice) {
  if ((side != 0 && side != 1) || opponent_[side] == choice) return;
  opponent_[side] = choice.left(16);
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

void Settings::write() {
  if (!kept()) return;
  QDir().mkpath(QFileInfo(path_).absolutePath());
  QSettings file(path_, QSettings::IniFormat);
  file.clear();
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
  for (const auto& [window, geometry] : geometry_) file.setValue(QStringLiteral("window/geometry/") + window, geometry);
  file.setValue(QStringLiteral("opponent/A"), opponent_[0]);
  file.setValue(QStringLiteral("opponent/B"), opponent_[1]);
  if (!serverAddress_.isEmpty()) file.setValue(QStringLiteral("server/address"), serverAddress_);
  if (!serverName_.isEmpty()) file.setValue(QStringLiteral("server/name"), serverName_);
  if (!serverToken_.isEmpty()) file.setValue(QStringLiteral("server/token"), serverToken_);
  file.sync();
  if (file.status() != QSettings::NoError && !writeFailed_) {
    writeFailed_ = true;
    std::fprintf(stderr, "Rindel: the settings cannot be written to %s; this session's changes are not kept.\n",
                 QDir::toNativeSeparators(path_).toLocal8Bit().constData());
  }
}

}  // namespace rindel::ui
