#pragma once
#include <QString>
#include <QStringList>

namespace rindel::ui {

// The files the game opens from its start directory.
const QStringList& gameFiles();

// Where the game starts: the current directory when it holds any of the
// game's files (a player's own set, where a missing one is then named), else
// the first of the given folders that holds all of them, else the current
// directory (whose missing files the title screen then names).
QString chooseStartDirectory(const QString& current, const QStringList& fallbacks);

}  // namespace rindel::ui
