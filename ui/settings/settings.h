#pragma once
#include <QByteArray>
#include <QString>

#include <array>
#include <string>
#include <vector>

#include "ui/input/key_bindings.h"

namespace rindel {
class Game;
}

namespace rindel::ui {

// What the program keeps between sessions, in an INI file under the user's
// configuration folder: the training stages won so far, the chosen
// character, each play screen's music and effect switches, the custom
// stage's inputs, the key bindings, the window size and the opponent choice.
//
// It is put back at start through the game's own steps (opening a stage as
// winning the one before does, choosing the character from its menu item),
// so a replay that starts with `restoredScript()` reaches the same state.
// A file that cannot be read or holds anything out of place is left alone:
// the program starts with the defaults and says so in one line on standard
// error.
class Settings {
 public:
  // <configuration folder>/rindel/rindel.ini (XDG_CONFIG_HOME on Linux).
  static QString defaultPath();
  explicit Settings(QString path = defaultPath());
  // Settings that neither read nor write any file: a replay plays from the
  // defaults and leaves the player's own settings alone.
  static Settings unkept() { return Settings(QString()); }
  bool kept() const { return !path_.isEmpty(); }

  const QString& path() const { return path_; }

  // Reads the file and puts its values into the game and the key bindings.
  void restore(Game& game);
  // The rindel-sim lines that make the same changes to a game at start.
  const std::vector<std::string>& restoredScript() const { return script_; }

  // Writes the file when anything kept has changed since it was last
  // written or read (the program calls this after every input and tick
  // that may change something).
  void saveIfChanged(const Game& game);
  // The same, checking first only what a tick can change (the stages won),
  // so the training screen's ticks cost next to nothing.
  void saveIfProgressChanged(const Game& game);

  // "記録を消去": the training stages won are forgotten (the other settings stay).
  void clearProgress(Game& game);

  // Window size, for the display size menu: a percentage (100, 150, ...;
  // 0 until chosen) and each window's saved geometry.
  int scalePercent() const { return scalePercent_; }
  void setScalePercent(int percent);
  QByteArray windowGeometry(const QString& window) const;
  void setWindowGeometry(const QString& window, const QByteArray& geometry);

  // The computer opponent's choice per versus side (0 = A, 1 = B): "off" or
  // a level; empty until chosen.
  QString opponent(int side) const;
  void setOpponent(int side, const QString& choice);

  // The match server last used, this player's name there, and the lasting
  // secret token that identifies the player on its ladder (drawn from the
  // system's secure source the first time it is needed; the server keeps
  // only its hash).
  QString serverAddress() const { return serverAddress_; }
  void setServerAddress(const QString& address);
  QString serverName() const { return serverName_; }
  void setServerName(const QString& name);
  QString serverToken();

 private:
  struct Kept {
    std::array<bool, 15> unlocked{};       // index n: stage n (2..14 used)
    int character = 1;
    std::array<int, 4> switches{};         // versus bgmOff, seOff, training bgmOff, seOff
    std::array<std::string, 50> custom;    // pa11..pa68, psc, ptm
    KeyBindings keys = KeyBindings::standard();
    bool operator==(const Kept&) const = default;
  };
  static Kept defaults();
  static Kept current(const Game& game);
  bool read(Kept& kept, QString& why);
  void write();

  QString path_;
  Kept saved_;
  int scalePercent_ = 0;
  std::array<QString, 2> opponent_;
  QString serverAddress_, serverName_, serverToken_;
  std::vector<std::pair<QString, QByteArray>> geometry_;
  std::vector<std::string> script_;
  bool writeFailed_ = false;
};

}  // namespace rindel::ui
