// The help file's bytes to the lines shown: every encoding a player's
// editor may save it in, and files that are not a help text at all.
#include "ui/text/help_text.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QStringEncoder>
#include <QTemporaryDir>

namespace rindel::ui {
namespace {

// Checks the help text from raw bytes up to files on disk. One short Japanese text is encoded in
// several ways, and decodeHelpText must turn each back into the same lines. Damaged input is then
// compared with an exact expected result. Last, readHelpText gets real files in a temporary
// folder: it must refuse the unsuitable ones with a reason and accept one of exactly
// kMaxHelpTextBytes.
const QString kText = QStringLiteral("【遊び方】\n鏡は向いている方のパーツをコピーします。\nRindel Ver1.0");

QByteArray encode(QStringConverter::Encoding encoding, const QString& text, bool bom) {
  QStringEncoder encoder(encoding, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
  // encode() gives a lazy result that still refers to the encoder; the conversion to QByteArray
  // happens here, while the encoder is alive.
  return encoder.encode(text);
}

TEST(HelpTextDecoding, EveryEncodingShowsTheSameLines) {
  QString crlf = kText;
  crlf.replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
  // Some cases end in one extra line end that kText lacks, so decoding must drop it as well as the
  // BOM and the CRs.
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"UTF-8", encode(QStringConverter::Utf8, kText, false)},
      {"UTF-8 with BOM", encode(QStringConverter::Utf8, kText + QStringLiteral("\n"), true)},
      {"UTF-16LE with BOM", encode(QStringConverter::Utf16LE, crlf + QStringLiteral("\r\n"), true)},
      {"UTF-16BE with BOM", encode(QStringConverter::Utf16BE, kText, true)},
      {"UTF-32LE with BOM", encode(QStringConverter::Utf32LE, kText, true)},
      {"Shift-JIS", QStringEncoder("Shift_JIS").encode(crlf)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeHelpText(c.bytes).toStdString(), kText.toStdString());
  }
}

// Bytes that fit no encoding still give a text, never a crash (cases the
// fuzzer found are kept here).
TEST(HelpTextDecoding, BrokenBytesGiveSomeText) {
  // Lengths are given where the bytes hold a NUL. The odd-byte case is a BOM, the pair 41 00 for
  // "A", then a single 42 that becomes U+FFFD. "\r\r\n\n" counts as CR, CRLF and LF; the last is
  // dropped, leaving two.
  const struct {
    const char* name;
    QByteArray bytes;
    QString shown;
  } cases[] = {
      {"empty", QByteArray(), QString()},
      {"a lone BOM", QByteArray("\xFF\xFE", 2), QString()},
      {"UTF-16 with an odd byte", QByteArray("\xFF\xFE" "A\0B", 5), QStringLiteral("A\uFFFD")},
      {"a lone surrogate", QByteArray("\xFF\xFE\x00\xD8", 4), QStringLiteral("\uFFFD")},
      {"only line ends", QByteArray("\r\r\n\n"), QStringLiteral("\n\n")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(decodeHelpText(c.bytes), c.shown);
  }
}

TEST(HelpTextFile, FilesThatAreNotAHelpTextAreNamedWithTheReason) {
  QTemporaryDir dir;
  const auto path = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  {
    QFile big(path("big.txt"));
    ASSERT_TRUE(big.open(QIODevice::WriteOnly));
    ASSERT_TRUE(big.resize(50 << 20));  // sparse: refused before it is read
  }
  // The first link points at a name that does not exist yet; the second closes the loop.
  QFile::link(path("loop-b.txt"), path("loop-a.txt"));
  QFile::link(path("loop-a.txt"), path("loop-b.txt"));
  // An ordinary open of a pipe for reading waits for a writer, so reading it like a file would
  // hang the test.
  ASSERT_EQ(mkfifo(path("pipe.txt").toLocal8Bit().constData(), 0600), 0);
  const struct {
    const char* name;
    const char* reason;
  } cases[] = {
      {"big.txt", "is 52428800 bytes, larger than the 1048576 bytes"},
      {"loop-a.txt", "loop of symbolic links"},
      {"missing.txt", "does not exist"},
      {"pipe.txt", "not a plain file"},
      {".", "is a folder"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The preset text shows that a refusal leaves the caller's text untouched.
    QString text = QStringLiteral("before"), problem;
    EXPECT_FALSE(readHelpText(path(c.name), text, problem));
    EXPECT_EQ(text, QStringLiteral("before"));
    EXPECT_TRUE(problem.contains(QStringLiteral("\"%1\"").arg(path(c.name)))) << problem.toStdString();
    EXPECT_TRUE(problem.contains(QString::fromUtf8(c.reason))) << problem.toStdString();
  }
  // Exactly at the bound is still a help text.
  {
    // The inner scope closes the file, so its bytes are written out before it is read back.
    QFile edge(path("edge.txt"));
    ASSERT_TRUE(edge.open(QIODevice::WriteOnly));
    edge.write(QByteArray(kMaxHelpTextBytes, 'a'));
  }
  QString text, problem;
  EXPECT_TRUE(readHelpText(path("edge.txt"), text, problem)) << problem.toStdString();
  // Each 'a' is one byte and one character, so the sizes match.
  EXPECT_EQ(text.size(), kMaxHelpTextBytes);
}

}  // namespace
}  // namespace rindel::ui
