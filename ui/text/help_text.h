#pragma once
#include <QByteArray>
#include <QString>

namespace rindel::ui {

// The largest how-to-play text the help screen takes: the game's own is
// about 7 KB; a file of megabytes is not a help text, and laying it out
// would freeze the window for seconds.
inline constexpr qint64 kMaxHelpTextBytes = 1 << 20;

// The text of a help file's bytes, one line per text line. The text that
// comes with the game is Shift-JIS; one edited on a newer system is likely
// UTF-8, or UTF-16 when it starts with a byte order mark. Never fails: bytes
// that fit no encoding are shown as well as they can be.
QString decodeHelpText(const QByteArray& bytes);

// Reads and decodes the help file at `path`. On failure `problem` names the
// file and says what is wrong with it (missing, a folder, a loop of links,
// too large), and `text` is left as it was.
bool readHelpText(const QString& path, QString& text, QString& problem);

}  // namespace rindel::ui
