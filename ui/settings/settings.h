#pragma once
#include <QString>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "ui/input/key_bindings.h"

namespace rindel {
class Game;
}

class QSettings;

namespace rindel::ui {

// Writes an INI file the way the settings are written: `fill` puts the
// values into a temporary file beside it, which is flushed to the disk and
// renamed over the file (a link to a file is written through), so a crash
// or a power cut at any moment leaves the old file or the new one, never a
// torn one. Gives what went wrong, or an empty text when it was written.
QString writeIniAtomically(const QString& path, const std::function<void(QSettings&)>& fill);

// What the program keeps between sessions, in an INI file under the user's
// configuration folder: the training stages won so far, the chosen
// character, each play screen's music and effect switches, the custom
// stage's inputs, the key bindings, the window size and the computer
// player chosen on each play screen.
//
// It is put back at start through the game's own steps (opening a stage as
// winning the one before does, choosing the character from its menu item),
// so a replay that starts with `restoredScript()` reaches the same state.
//
// Nothing the player earned is ever lost to a bad file or a crash:
// - A file the program refuses (unreadable, another format, a value out of
//   range, damaged) is kept beside it as "rindel.ini.bad" (never written
//   over: a second one becomes "rindel.ini.bad.2", ...); the program starts
//   with the defaults and says so in one message (`notice()`).
// - Every write goes to a temporary file in the same folder, is flushed to
//   the disk and then renamed over the file, so a crash or a power cut at
//   any moment leaves the old file or the new one, never a torn one.
// - A settings path that is a symbolic link to a file is written through
//   (the link stays); a link to anything else (a device, a folder, nothing)
//   is refused, and this session saves nothing.
// - Only one copy of the program writes the file: the first holds a lock
//   for as long as it runs; a second one reads the settings, says that
//   another copy runs, and saves nothing. (Merging two copies' changes key
//   by key would let one copy's stale view of the stages won or of the key
//   bindings undo what the other just did; one writer keeps every change
//   the player sees saved exactly as shown.)
class Settings {
 public:
  // <configuration folder>/rindel/rindel.ini (XDG_CONFIG_HOME on Linux).
  static QString defaultPath();
  // Settings that neither read nor write any file (`path` empty): a replay
  // plays from the defaults and leaves the player's own settings alone.
  explicit Settings(QString path = defaultPath());
  ~Settings();
  Settings(const Settings&) = delete;
  Settings& operator=(const Settings&) = delete;
  bool kept() const { return !path_.isEmpty(); }
  // This copy writes the file (it holds the lock and the file was not
  // refused as something that cannot be written).
  bool saves() const { return kept() && saves_; }
  // What the player is told once at start about the settings file, in the
  // language shown: refused and kept as ".bad", another copy running, ...
  // Empty when all is well.
  const QString& notice() const { return notice_; }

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
  // 0 until chosen).
  int scalePercent() const { return scalePercent_; }
  void setScalePercent(int percent);

  // The computer player's choice per seat (0 = versus A, 1 = versus B,
  // 2 = the training screen's player): "off" or a level; empty until chosen.
  static constexpr int kSeats = 3;
  QString opponent(int seat) const;
  void setOpponent(int seat, const QString& choice);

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
  bool read(const QString& file, Kept& kept, QString& why);
  void takeLock();
  void keepRefused(const QString& file, bool throughLink, const QString& why);
  void write();

  QString path_;
  Kept saved_;
  int scalePercent_ = 0;
  std::array<QString, kSeats> opponent_;
  QString serverAddress_, serverName_, serverToken_;
  std::vector<std::string> script_;
  bool writeFailed_ = false;
  bool saves_ = true;
  int lockFd_ = -1;
  QString notice_;
};

}  // namespace rindel::ui
