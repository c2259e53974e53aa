#pragma once
#include <QString>
#include <QtGlobal>

#include <string>
#include <variant>
#include <vector>

#include "core/script/script.h"

namespace rindel::ui {

// Where the sessions are kept: $XDG_DATA_HOME/rindel/replays (or the
// platform's data folder), the newest twenty of them.
QString replaysFolder();
constexpr int kKeptSessions = 20;

// Writes a finished session under a dated name and removes the oldest
// beyond the newest twenty. Gives the file's path, or empty on failure
// (with one line on standard error).
QString saveSession(const std::string& script);
// A name saveSession gives, exactly: "rindel-2026-12-19_00-21-05-123.txt",
// or with "-2", "-3", ... before ".txt" when that moment was taken. Only
// these are ever removed from the folder: a player's own files stay.
bool isSessionName(const QString& name);
// Removes the oldest of the sessions in `folder` beyond the newest `keep`.
void pruneSessions(const QString& folder, int keep = kKeptSessions);
// Writes a script to a file of the player's choice (`--record FILE`).
bool writeScript(const QString& path, const std::string& script, QString& error);

// Reads and checks a recording before anything of it is played: a file
// that cannot be read or a line that is not a valid command gives the
// message to show, naming the line. A file over kMaxReplayBytes is refused
// before it is read: a recording takes a few kilobytes a minute of play
// (hours of it fit), and its parsed commands take up to some forty-five
// times the file's size in memory, so the bound is what keeps a replay
// within about 90 MB.
inline constexpr qint64 kMaxReplayBytes = 2LL * 1024 * 1024;
std::variant<std::vector<script::Command>, QString> loadReplay(const QString& path);

}  // namespace rindel::ui
