#pragma once
#include <QString>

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
// Writes a script to a file of the player's choice (`--record FILE`).
bool writeScript(const QString& path, const std::string& script, QString& error);

// Reads and checks a recording before anything of it is played: a file
// that cannot be read or a line that is not a valid command gives the
// message to show, naming the line.
std::variant<std::vector<script::Command>, QString> loadReplay(const QString& path);

}  // namespace rindel::ui
