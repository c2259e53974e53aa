// The result dialogs and the editor inside the whole program: a round that
// ends shows its dialog over the play screen, and what the dialog shows
// follows the game.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/match/game.h"
#include "ui/forms/main_sound.h"
#include "ui/forms/modal_hook.h"
#include "ui/forms/result_dialogs.h"
#include "ui/forms/screen_set.h"
#include "ui/forms/st15_form.h"
#include "ui/forms/title_form.h"
#include "ui/forms/training_form.h"
#include "ui/forms/versus_form.h"
#include "tests/ui/virtual_time.h"

namespace rindel::ui {
namespace {

// Players without a sound device: every file in the start directory opens.
class SilentSound : public MainSound {
 public:
  bool open(SoundPlayer, const std::string& path, std::string& error) override {
    if (QFile::exists(QString::fromStdString(path))) return true;
    error = "cannot open " + path;
    return false;
  }
  void rewind(SoundPlayer) override {}
  void play(SoundPlayer) override {}
  void stop(SoundPlayer) override {}
  bool atEnd(SoundPlayer) override { return false; }
};

// The whole program, started in a directory holding the music, the voices
// and the help text, with the title's start-up step done.
class ProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    for (const char* name : {"Velmo.mid", "TOVA1.wav", "LIRRA1.wav", "TOVA2.wav", "TOVA3.wav", "LIRRA2.wav",
                             "LIRRA3.wav", "Velmo.txt"}) {
      QFile file(dir_.filePath(QString::fromLatin1(name)));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("data\n");
    }
    const QString before = QDir::currentPath();
    QDir::setCurrent(dir_.path());
    screens_ = std::make_unique<ScreenSet>(std::make_unique<SilentSound>());
    screens_->clock().useManualTime();
    time_ = std::make_unique<testing::VirtualTime>(*screens_);
    QDir::setCurrent(before);
    screens_->endProgram = [] {};
    screens_->showTitle();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(MenuForm));
    ASSERT_TRUE(time().advanceUntil([] { return MenuForm->one1()->isEnabled(); }, 3000));
  }

  void TearDown() override {
    time_.reset();
    screens_.reset();
  }

  Game& game() { return screens_->game(); }
  testing::VirtualTime& time() { return *time_; }

  // Moves the clock on until `dialog` comes up modally over the play
  // screen, lets `look` inspect it from inside and closes it with its OK
  // button.
  bool closeWhenShown(QWidget* dialog, const std::function<void()>& look, int timeoutMs = 4000) {
    bool seen = false;
    ModalHook hook([&](QWidget* modal) {
      if (seen || modal != dialog) return;
      seen = true;
      look();
      QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("return1")), Qt::LeftButton);
    });
    return time().advanceUntil([&] { return seen && !dialog->isVisible(); }, timeoutMs);
  }

  static GameLabel* label(QWidget* form, const char* name) { return form->findChild<GameLabel*>(name); }
  static PictureLabel* picture(QWidget* form, const char* name) { return form->findChild<PictureLabel*>(name); }

  QTemporaryDir dir_;
  std::unique_ptr<ScreenSet> screens_;
  std::unique_ptr<testing::VirtualTime> time_;
};

TEST_F(ProgramTest, PlayerTwoWinningShowsMw2AndTheBoardsKeepTheFinalPosition) {
  MenuForm->two1()->click();
  ASSERT_TRUE(MainForm->isVisible());
  MainForm->item(QStringLiteral("stage1"))->trigger();
  ASSERT_EQ(game().match.roundActive, 1);

  // A piece on each board, then player 1's WHAT clock on its last second.
  game().match.sideA.board.at(2, 1) = Nose;
  game().match.sideA.landing(2) = 2;
  game().match.sideB.board.at(5, 1) = Mouth;
  game().match.sideB.landing(5) = 2;
  game().versusSide(0).renderBoard();
  game().versusSide(1).renderBoard();
  game().match.sideA.whatTime = 1;

  // The final position beneath the dialog, as it stays.
  auto finalPositionShown = [&] {
    EXPECT_EQ(game().match.roundActive, 0);
    EXPECT_EQ(picture(MainForm, "a21")->shownPicture(), game().versusView.A.cell(2, 1));
    EXPECT_NE(picture(MainForm, "a21")->shownPicture(), emptyTile(2));
    EXPECT_EQ(picture(MainForm, "b51")->shownPicture(), game().versusView.B.cell(5, 1));
    EXPECT_NE(picture(MainForm, "b51")->shownPicture(), emptyTile(5));
    EXPECT_EQ(game().match.sideA.board.at(2, 1), Nose);
    EXPECT_EQ(game().match.sideB.board.at(5, 1), Mouth);
  };
  bool checked = false;
  int64_t shownAt = -1;
  ASSERT_TRUE(closeWhenShown(Mw2Form, [&] {
    checked = true;
    shownAt = time().now();
    // The clock goes on while the players look at the dialog; the round
    // stays over beneath it.
    time().advance(2000);
    EXPECT_TRUE(Mw2Form->isVisible());
    finalPositionShown();
    EXPECT_EQ(picture(Mw2Form, "Image1")->shownPicture(), faceStill(1, 'c'));
    EXPECT_EQ(picture(Mw2Form, "Image2")->shownPicture(), faceStill(2, 'a'));
    GameLabel* lose = label(Mw2Form, "Labell2");
    GameLabel* win = label(Mw2Form, "Labell1");
    EXPECT_EQ(lose->caption(), QStringLiteral("LOSE"));
    EXPECT_EQ(lose->x(), 24);
    EXPECT_EQ(lose->background(), Color::Blue);
    EXPECT_EQ(win->caption(), QStringLiteral("WIN"));
    EXPECT_EQ(win->x(), 208);
    EXPECT_EQ(win->background(), Color::Red);
    EXPECT_FALSE(Mw1Form->isVisible());
  }));
  EXPECT_TRUE(checked);
  // Player 1's countdown runs out at its first tick after the stage was chosen.
  EXPECT_EQ(shownAt, 1000);
  EXPECT_EQ(game().match.sideB.winCount, 1);

  // Closing the dialog starts nothing: the final position stays on show.
  time().advance(400);
  finalPositionShown();
}

TEST_F(ProgramTest, LosingAfterChoosingTheSecondCharacterShowsHerInSlForm) {
  MenuForm->one1()->click();
  ASSERT_TRUE(SubForm->isVisible());
  SubForm->item(QStringLiteral("playP2"))->trigger();
  SubForm->item(QStringLiteral("stage1"))->trigger();
  ASSERT_EQ(game().training.roundActive, 1);
  game().training.side.whatTime = 1;

  bool checked = false;
  ASSERT_TRUE(closeWhenShown(SlForm, [&] {
    checked = true;
    EXPECT_EQ(picture(SlForm, "slface")->shownPicture(), faceStill(2, 'c'));
    GameLabel* name = label(SlForm, "slname");
    EXPECT_EQ(name->caption(), QStringLiteral("LIRRA"));
    EXPECT_EQ(name->palette().color(QPalette::WindowText), qcolor(Color::Fuchsia));
    EXPECT_EQ(name->background(), Color::Purple);
    EXPECT_EQ(label(SlForm, "sllose")->caption(), QStringLiteral("LOSE"));
    EXPECT_EQ(label(SlForm, "sllose")->background(), Color::Red);
  }));
  EXPECT_TRUE(checked);
  EXPECT_EQ(game().training.loseCount, 1);
}

TEST_F(ProgramTest, WinningStageOneOpensStageTwoForGood) {
  MenuForm->one1()->click();
  ASSERT_TRUE(SubForm->isVisible());
  QAction* stage2 = SubForm->item(QStringLiteral("stage2"));
  ASSERT_NE(stage2, nullptr);
  EXPECT_EQ(stage2->text(), QStringLiteral("ステージ２"));
  EXPECT_FALSE(stage2->isEnabled());

  SubForm->item(QStringLiteral("stage1"))->trigger();
  ASSERT_EQ(game().training.roundActive, 1);
  game().training.side.score = game().training.normScore;

  bool checked = false;
  ASSERT_TRUE(closeWhenShown(SwForm, [&] {
    checked = true;
    EXPECT_EQ(picture(SwForm, "swface")->shownPicture(), faceStill(1, 'a'));
    EXPECT_EQ(label(SwForm, "swname")->caption(), QStringLiteral("TOVA"));
    EXPECT_EQ(label(SwForm, "swlose")->caption(), QStringLiteral("WIN"));
    EXPECT_EQ(label(SwForm, "swlose")->background(), Color::Blue);
  }));
  EXPECT_TRUE(checked);
  EXPECT_TRUE(time().advanceUntil([&] { return stage2->isEnabled(); }, 1000));
  EXPECT_FALSE(SubForm->item(QStringLiteral("stage3"))->isEnabled());

  // To the title and back: the stage stays open.
  SubForm->item(QStringLiteral("title1"))->trigger();
  ASSERT_TRUE(time().advanceUntil([] { return MenuForm->isVisible() && !SubForm->isVisible(); }, 2000));
  MenuForm->one1()->click();
  ASSERT_TRUE(SubForm->isVisible());
  EXPECT_TRUE(stage2->isEnabled());
}

// The editor opened from a play screen: the title's choice of mode decides
// whether the norm and time can be edited, and stage 15 reads what was typed.
TEST_F(ProgramTest, EditorFromThePlayScreensFollowsTheModeAndFeedsStageFifteen) {
  MenuForm->two1()->click();
  ASSERT_TRUE(MainForm->isVisible());
  bool seen = false;
  ModalHook hook([&](QWidget* modal) {
    if (seen || modal != St15Form) return;
    seen = true;
    auto* psc = St15Form->findChild<QComboBox*>(QStringLiteral("psc"));
    auto* ptm = St15Form->findChild<QComboBox*>(QStringLiteral("ptm"));
    EXPECT_FALSE(psc->isEnabled());
    EXPECT_FALSE(ptm->isEnabled());
    auto* pa34 = St15Form->findChild<QComboBox*>(QStringLiteral("pa34"));
    pa34->lineEdit()->selectAll();
    QTest::keyClicks(pa34->lineEdit(), QStringLiteral("3"));
    QTest::mouseClick(St15Form->findChild<QPushButton*>(QStringLiteral("return1")), Qt::LeftButton);
  });
  MainForm->item(QStringLiteral("st15sl"))->trigger();  // returns once it is closed
  ASSERT_TRUE(seen);
  ASSERT_FALSE(St15Form->isVisible());

  MainForm->item(QStringLiteral("stage15"))->trigger();
  EXPECT_EQ(game().match.sideA.supply.master(3, 4), Mouth);
  EXPECT_EQ(game().match.sideB.supply.master(3, 4), Mouth);
  EXPECT_EQ(game().match.sideA.supply.master(3, 5), Eye);
}

}  // namespace
}  // namespace rindel::ui
