// Files the program keeps or reads that a player or a stranger may have put
// there: the replays folder holding the player's own files, recordings far
// too large or no files at all, an English help text that cannot be used.
#include <QFileInfo>
#include <QTemporaryDir>

#include <sys/stat.h>
#include <malloc.h>

#include "ui/forms/replay_files.h"
#include "ui/kit/language.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

void writeBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
  f.write(bytes);
}

// The names the game gives its sessions, and names that only look alike.
TEST(ReplaysFolder, KnowsTheNamesItGivesExactly) {
  const struct {
    const char* name;
    bool ours;
  } names[] = {
      {"rindel-2026-12-19_00-21-05-123.txt", true},
      {"rindel-2026-12-19_00-21-05-123-2.txt", true},
      {"rindel-2026-12-19_00-21-05-123-17.txt", true},
      {"rindel-0-my-own-best-game.txt", false},
      {"rindel-2026-12-19.txt", false},
      {"rindel-2026-12-19_00-21-05-123.txt.bak", false},
      {"rindel-2026-12-19_00-21-05-123-best.txt", false},
      {"rindel-2026-12-19_00-21-05-123-0.txt", false},
      {"my-rindel-2026-12-19_00-21-05-123.txt", false},
      {"rindel-2026-12-19_00-21-05-123.TXT", false},
      {"rindel-2026-12-19_00-21-05-1234.txt", false},
  };
  for (const auto& n : names) EXPECT_EQ(isSessionName(QString::fromLatin1(n.name)), n.ours) << n.name;
}

// Beyond the newest twenty, the oldest of the game's own sessions go; the
// player's files, a folder and a link named like a session stay.
TEST(ReplaysFolder, PrunesOnlyTheGamesOwnSessionsOldestFirst) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QStringList ours;
  for (int i = 0; i < 24; ++i) {
    ours << QStringLiteral("rindel-2026-12-%1_10-00-00-000.txt").arg(i + 1, 2, 10, QLatin1Char('0'));
  }
  // Two sessions of one millisecond: the second is the newer.
  ours << QStringLiteral("rindel-2026-12-30_10-00-00-000.txt") << QStringLiteral("rindel-2026-12-30_10-00-00-000-2.txt");
  for (const QString& name : ours) writeBytes(dir.filePath(name), "wait 1\n");
  const QStringList players = {QStringLiteral("rindel-0-my-own-best-game.txt"), QStringLiteral("rindel-best.txt"),
                               QStringLiteral("notes.txt")};
  for (const QString& name : players) writeBytes(dir.filePath(name), "mine\n");
  ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("rindel-2026-01-01_10-00-00-000.txt")));
  writeBytes(dir.filePath(QStringLiteral("kept-elsewhere.txt")), "mine\n");
  ASSERT_TRUE(QFile::link(dir.filePath(QStringLiteral("kept-elsewhere.txt")),
                          dir.filePath(QStringLiteral("rindel-2026-01-02_10-00-00-000.txt"))));

  pruneSessions(dir.path());
  for (int i = 0; i < ours.size(); ++i) {
    EXPECT_EQ(QFile::exists(dir.filePath(ours[i])), i >= ours.size() - kKeptSessions) << ours[i].toStdString();
  }
  for (const QString& name : players) EXPECT_TRUE(QFile::exists(dir.filePath(name))) << name.toStdString();
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("rindel-2026-01-01_10-00-00-000.txt"))).isDir());
  EXPECT_TRUE(QFileInfo(dir.filePath(QStringLiteral("rindel-2026-01-02_10-00-00-000.txt"))).isSymLink());
  EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("kept-elsewhere.txt"))));
}

// A recording over the bound is refused before it is read, whatever it
// holds; a pipe or a device is refused without waiting on it.
TEST(ReplayFile, TooLargeOrNoFileIsRefusedUnread) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString large = dir.filePath(QStringLiteral("large.txt"));
  writeBytes(large, "wait 1\n");
  ASSERT_TRUE(QFile::resize(large, kMaxReplayBytes + 1));  // sparse: nothing is written
  const QString pipe = dir.filePath(QStringLiteral("pipe.txt"));
  ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
  const struct {
    QString path;
    const char* says;
  } cases[] = {{large, "too large"}, {pipe, "not a plain file"}, {QStringLiteral("/dev/zero"), "not a plain file"}};
  for (const auto& c : cases) {
    auto loaded = loadReplay(c.path);
    ASSERT_TRUE(std::holds_alternative<QString>(loaded)) << c.path.toStdString();
    EXPECT_TRUE(std::get<QString>(loaded).contains(QLatin1String(c.says))) << std::get<QString>(loaded).toStdString();
  }
}

// The largest recording taken, of the shortest valid lines there are, is
// held in a bounded amount of memory (a 66 MB one once took 2.2 GB).
TEST(ReplayFile, TheLargestRecordingTakenStaysWithinItsMemory) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString path = dir.filePath(QStringLiteral("dense.txt"));
  QByteArray bytes;
  bytes.reserve(kMaxReplayBytes);
  while (bytes.size() + 9 <= kMaxReplayBytes) bytes += "key s\nok\n";
  writeBytes(path, bytes);
  // In use on the heap and in blocks of their own.
  auto inUse = [] {
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
  };
  const size_t before = inUse();
  auto loaded = loadReplay(path);
  ASSERT_TRUE(std::holds_alternative<std::vector<script::Command>>(loaded)) << std::get<QString>(loaded).toStdString();
  const size_t held = inUse() - before;
  EXPECT_LT(held, size_t(128) << 20) << held / kMaxReplayBytes << " times the file's size";
}

// An English help text that is there but cannot be used is named in a
// message, and the Japanese text is shown instead.
class RefusedHelp : public ScreensTest {};

TEST_F(RefusedHelp, AnEnglishHelpTextThatCannotBeUsedIsNamed) {
  const Language before = language();
  setLanguage(Language::English);
  ASSERT_TRUE(QDir(dir_.path()).mkdir(QStringLiteral("Velmo.en.txt")));  // a folder, not a text
  SetUp();
  startTitle();
  setLanguage(before);
  const std::vector<QMessageBox*> boxes = openMessages();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_TRUE(boxes[0]->text().contains(QStringLiteral("Velmo.en.txt"))) << boxes[0]->text().toStdString();
  EXPECT_TRUE(MenuForm->one1()->isEnabled()) << "the start goes on with the Japanese text";
}

}  // namespace
}  // namespace rindel::ui::testing
