#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <functional>

#include "ui/forms/start_directory.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

// Folders named by what they hold: every file, one file, or none.
struct Folders {
  Folders() {
    for (const QString& f : gameFiles()) touch(full.path(), f);
    touch(one.path(), QStringLiteral("Velmo.txt"));
    touch(allButOne.path(), QString());
    for (const QString& f : gameFiles()) {
      if (f != QStringLiteral("LIRRA3.wav")) touch(allButOne.path(), f);
    }
    // A folder of the right name does not count as the file.
    QDir(empty.path()).mkdir(QStringLiteral("Velmo.mid"));
  }
  static void touch(const QString& dir, const QString& name) {
    if (name.isEmpty()) return;
    QFile f(QDir(dir).filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  QString path(char which) const {
    switch (which) {
      case 'F': return full.path();
      case '1': return one.path();
      case '7': return allButOne.path();
      case 'E': return empty.path();
      default: return QString();  // a folder that is not configured
    }
  }
  QTemporaryDir full, one, allButOne, empty;
};

TEST(StartDirectory, OwnFilesFirstThenTheFirstCompleteFolderElseWhereItStarted) {
  struct Case {
    char current;
    const char* fallbacks;
    char expected;
  };
  const Case cases[] = {
      {'F', "", 'F'},     // a complete set where the program is started
      {'1', "F", '1'},    // a player's own partial set: its missing files get named
      {'E', "F", 'F'},    // an unrelated folder: the installed files
      {'E', "7F", 'F'},   // a folder missing one file is passed over
      {'E', "-F7", 'F'},  // a fallback not configured is skipped
      {'E', "7", 'E'},    // nowhere complete: the start-up step names the missing file
      {'E', "", 'E'},
  };
  Folders folders;
  for (const Case& c : cases) {
    QStringList fallbacks;
    for (const char* f = c.fallbacks; *f != '\0'; ++f) fallbacks << folders.path(*f);
    EXPECT_EQ(QDir(chooseStartDirectory(folders.path(c.current), fallbacks)).absolutePath(),
              QDir(folders.path(c.expected)).absolutePath())
        << c.current << " / " << c.fallbacks;
  }
}

class StartupTrouble : public ScreensTest {
 protected:
  void SetUp() override { SetUpWithout({"Velmo.mid"}); }

  // Shows the title and lets the start-up step fail once; `whileOpen` runs
  // while its message is open (the message holds nothing up).
  void startWithMessage(const std::function<void(QMessageBox*)>& whileOpen) {
    screens_->showTitle();
    screens_->clock().advanceBy(500);
    const auto boxes = openMessages();
    ASSERT_EQ(boxes.size(), 1u);
    whileOpen(boxes.front());
  }
};

// The player is told where the game looked and what it did not find there,
// the two apart, in the game's own words rather than the sound layer's.
TEST_F(StartupTrouble, MessageNamesTheFolderAndTheMissingFileApart) {
  const QString folder = QDir::toNativeSeparators(QDir(dir_.path()).absolutePath());
  for (const char* missing : {"Velmo.mid", "LIRRA1.wav", "Velmo.txt"}) {
    SCOPED_TRACE(missing);
    SetUpWithout({missing});
    QFile::remove(dir_.filePath(QString::fromLatin1(missing)));  // left by the case before
    QString text;
    startWithMessage([&](QMessageBox* box) {
      text = box->text();
      box->done(QMessageBox::Ok);
    });
    const QString file = QString::fromLatin1(missing);
    EXPECT_TRUE(text.contains(folder)) << text.toStdString();
    EXPECT_TRUE(text.contains(file)) << text.toStdString();
    EXPECT_FALSE(text.contains(QDir(folder).filePath(file))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("cannot open"))) << text.toStdString();
  }
}

// The player must be able to leave while the step keeps trying, by the
// title's exit button or its close box, with the message open or not.
TEST_F(StartupTrouble, TitleExitAndCloseBoxEndTheProgramWhileTheMessageIsOpen) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"exit button", [] { MenuForm->end1()->click(); }},
      {"close box", [] { MenuForm->close(); }},
  };
  for (const auto& way : ways) {
    const auto& leave = way.second;
    SCOPED_TRACE(way.first);
    SetUpWithout({"Velmo.mid"});
    bool modal = true, playOff = false, exitOn = false;
    int endedMeanwhile = 0;
    startWithMessage([&](QMessageBox* box) {
      modal = QApplication::activeModalWidget() != nullptr;
      playOff = !MenuForm->one1()->isEnabled() && !MenuForm->two1()->isEnabled();
      exitOn = MenuForm->end1()->isEnabled();
      leave();
      endedMeanwhile = ended_;
      box->done(QMessageBox::Ok);
    });
    EXPECT_FALSE(modal);
    EXPECT_TRUE(playOff);
    EXPECT_TRUE(exitOn);
    EXPECT_EQ(endedMeanwhile, 1);
    EXPECT_FALSE(MenuForm->isVisible());
    ended_ = 0;
  }
}

TEST_F(StartupTrouble, ExitStaysOnBetweenTwoMessages) {
  startWithMessage([](QMessageBox* box) { box->done(QMessageBox::Ok); });
  // Closed, the step tries again half a second later; meanwhile the title
  // is free and its exit still works.
  EXPECT_TRUE(openMessages().empty());
  EXPECT_TRUE(MenuForm->end1()->isEnabled());
  EXPECT_FALSE(MenuForm->one1()->isEnabled());
  MenuForm->end1()->click();
  EXPECT_EQ(ended_, 1);
}

}  // namespace
}  // namespace rindel::ui::testing
