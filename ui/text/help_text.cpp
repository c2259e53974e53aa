#include "ui/text/help_text.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cerrno>
#include <sys/stat.h>

namespace rindel::ui {

QString decodeHelpText(const QByteArray& bytes) {
  QString text;
  const auto bom = QStringConverter::encodingForData(bytes);
  if (bom && (*bom == QStringConverter::Utf16LE || *bom == QStringConverter::Utf16BE ||
              *bom == QStringConverter::Utf32LE || *bom == QStringConverter::Utf32BE)) {
    // Stateless: a cut-off last character becomes a replacement mark
    // instead of vanishing.
    QStringDecoder decoder(*bom, QStringConverter::Flag::Stateless);
    text = decoder.decode(bytes);
  } else {
    // Valid UTF-8 is taken as such: Shift-JIS text of any length almost
    // never is.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    text = utf8.decode(bytes);
    if (utf8.hasError()) {
      QStringDecoder sjis("Shift_JIS");
      text = sjis.isValid() ? sjis.decode(bytes) : QString::fromLatin1(bytes);  // no Japanese converter: show what we can
    }
  }
  if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
  // Half of a surrogate pair is no character: the text box (and anything
  // that converts the text later) gets a replacement mark instead.
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
      ++i;
    } else if (c.isSurrogate()) {
      text[i] = QChar::ReplacementCharacter;
    }
  }
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  // One line per text line: a final line break ends the last line rather
  // than opening an empty one.
  if (text.endsWith(QLatin1Char('\n'))) text.chop(1);
  return text;
}

bool readHelpText(const QString& path, QString& text, QString& problem) {
  const QString named = QStringLiteral("\"%1\"").arg(path);
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) != 0) {
    problem = errno == ELOOP ? QStringLiteral("%1 is a loop of symbolic links that leads to no file").arg(named)
                             : QStringLiteral("%1 does not exist").arg(named);
    return false;
  }
  if (S_ISDIR(info.st_mode)) {
    problem = QStringLiteral("%1 is a folder, not a file").arg(named);
    return false;
  }
  if (!S_ISREG(info.st_mode)) {
    problem = QStringLiteral("%1 is not a plain file").arg(named);
    return false;
  }
  QFile file(path);
  if (info.st_size > kMaxHelpTextBytes) {
    problem = QStringLiteral("%1 is %2 bytes, larger than the %3 bytes a help text may be")
                  .arg(named)
                  .arg(qint64(info.st_size))
                  .arg(kMaxHelpTextBytes);
    return false;
  }
  if (!file.open(QIODevice::ReadOnly)) {
    problem = QStringLiteral("%1 cannot be read (%2)").arg(named, file.errorString());
    return false;
  }
  // Read up to the bound even when the size was not known up front (a pipe,
  // a file that grows while it is read).
  const QByteArray bytes = file.read(kMaxHelpTextBytes + 1);
  if (file.error() != QFileDevice::NoError) {
    problem = QStringLiteral("%1 cannot be read (%2)").arg(named, file.errorString());
    return false;
  }
  if (bytes.size() > kMaxHelpTextBytes) {
    problem = QStringLiteral("%1 is larger than the %2 bytes a help text may be").arg(named).arg(kMaxHelpTextBytes);
    return false;
  }
  text = decodeHelpText(bytes);
  return true;
}

}  // namespace rindel::ui
