#include <QAction>
#include <QContextMenuEvent>
#include <QMenu>
#include <QPlainTextEdit>

#include <algorithm>
#include <stdexcept>

#include "ui/forms/ugoku_form.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

class Navigation : public ScreensTest {};

int count(const std::vector<std::string>& calls, const std::string& call) {
  return static_cast<int>(std::count(calls.begin(), calls.end(), call));
}

TEST_F(Navigation, StartUpOpensThePlayersFromTheStartDirectoryAndEnablesTheButtons) {
  EXPECT_EQ(MenuForm->size(), QSize(602, 433));
  EXPECT_EQ(MenuForm->windowTitle(), QStringLiteral("Rindel Ver1.0 - タイトル"));
  for (QPushButton* b : {MenuForm->one1(), MenuForm->two1(), MenuForm->end1()}) EXPECT_FALSE(b->isEnabled());
  EXPECT_TRUE(MenuForm->toolTip().isEmpty());
  startTitle();
  EXPECT_EQ(sound_->calls, (std::vector<std::string>{"open MediaBgm Velmo.mid", "open MediaP1mw TOVA1.wav",
                                                     "open MediaP2mw LIRRA1.wav", "open MediaP1sw TOVA2.wav",
                                                     "open MediaP1sl TOVA3.wav"}));
  // The working directory of the moment the screens were made, not today's.
  EXPECT_EQ(UgokuForm->findChild<QLabel*>(QStringLiteral("direct1"))->text(), QDir(dir_.path()).absolutePath());
  EXPECT_EQ(HelpForm->memo()->toPlainText().trimmed(), QStringLiteral("遊び方"));
  EXPECT_EQ(MenuForm->toolTip(), QStringLiteral("右クリックでヘルプメニュー"));
  EXPECT_EQ(MenuForm->two1()->toolTip(), QStringLiteral("一人ではプレーできません"));
  EXPECT_EQ(MenuForm->two1()->text(), QStringLiteral("二人で対戦(&B)"));
  // The faces come alive once the step is done.
  auto* face1 = MenuForm->findChild<PictureLabel*>(QStringLiteral("face1"));
  std::set<Pic> faces;
  time().advanceWatching(1700, [&] { faces.insert(face1->shownPicture()); });
  EXPECT_GE(faces.size(), 2u);
}

class MissingMusic : public ScreensTest {
 protected:
  void SetUp() override { SetUpWithout({"Velmo.mid"}); }
};

// A missing file keeps the buttons off and shows one message, which never
// holds the game up: the start-up step goes on trying every 500 ms (the box
// shows the newest try) and succeeds once the file is there; the stale
// message then goes away by itself.
TEST_F(MissingMusic, OneMessageAtATimeWhileTheStepGoesOnTryingUntilTheFileIsThere) {
  screens_->clock().useManualTime();
  screens_->showTitle();
  size_t most = 0;
  for (int tick = 0; tick < 6; ++tick) {
    screens_->clock().advanceBy(500);
    most = std::max(most, openMessages().size());
    EXPECT_FALSE(MenuForm->one1()->isEnabled());
  }
  EXPECT_EQ(most, 1u);
  EXPECT_EQ(count(sound_->calls, "open MediaBgm Velmo.mid"), 6);
  ASSERT_EQ(openMessages().size(), 1u);
  QMessageBox* box = openMessages().front();
  EXPECT_TRUE(box->text().contains(QStringLiteral("Velmo.mid")));
  EXPECT_EQ(box->windowTitle(), QStringLiteral("Rindel Ver1.0"));
  EXPECT_EQ(box->icon(), QMessageBox::Critical);
  writeFile("Velmo.mid", "data");
  screens_->clock().advanceBy(500);
  EXPECT_TRUE(MenuForm->one1()->isEnabled());
  EXPECT_TRUE(openMessages().empty());
}

// The message of a failed start does not trap the player: the title's
// close box still ends the program while the step goes on trying.
TEST_F(MissingMusic, TheTitlesCloseBoxEndsTheProgramWhileTheMessageIsOpen) {
  screens_->clock().useManualTime();
  screens_->showTitle();
  screens_->clock().advanceBy(1000);
  ASSERT_EQ(openMessages().size(), 1u);
  MenuForm->close();
  EXPECT_EQ(ended_, 1);
}

TEST_F(Navigation, TitleCloseBoxEndsTheProgramAlsoBeforeStartUp) {
  screens_->showTitle();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MenuForm));
  ASSERT_FALSE(MenuForm->one1()->isEnabled());
  MenuForm->close();
  EXPECT_EQ(ended_, 1);
  EXPECT_FALSE(MenuForm->isVisible());
}

TEST_F(Navigation, ModeButtonsShowOneScreenAtATime) {
  startTitle();
  MenuForm->one1()->click();
  EXPECT_TRUE(SubForm->isVisible());
  EXPECT_FALSE(MenuForm->isVisible());
  EXPECT_TRUE(game().custom.normEnabled);
  SubForm->item(QStringLiteral("title1"))->trigger();
  EXPECT_FALSE(SubForm->isVisible());
  EXPECT_TRUE(MenuForm->isVisible());
  MenuForm->two1()->click();
  EXPECT_TRUE(MainForm->isVisible());
  EXPECT_FALSE(MenuForm->isVisible());
  EXPECT_FALSE(SubForm->isVisible());
  EXPECT_FALSE(game().custom.normEnabled);
  EXPECT_EQ(ended_, 0);
}

TEST_F(Navigation, VersusCloseBoxReturnsToTheTitleWithTheBoardsKept) {
  openVersus();
  MainForm->item(QStringLiteral("stage1"))->trigger();
  game().match.sideA.board.at(2, 1) = Nose;
  game().match.sideA.landing(2) = 2;
  game().versusSide(0).renderBoard();
  sound_->calls.clear();
  MainForm->close();  // what the close box does
  EXPECT_TRUE(MenuForm->isVisible());
  EXPECT_FALSE(MainForm->isVisible());
  EXPECT_EQ(ended_, 0);
  EXPECT_FALSE(isSet(game().match.roundActive));
  EXPECT_EQ(sound_->calls, (std::vector<std::string>{"rewind MediaBgm", "stop MediaBgm"}));
  // Back again: the board as it was left, and nothing counts until a stage is chosen.
  MenuForm->two1()->click();
  auto* a21 = child<PictureLabel>(MainForm, "a21");
  EXPECT_EQ(a21->shownPicture(), pieceStill(Nose, 'a'));
  const QString before = caption(MainForm, "itimeA");
  time().advance(1300);
  EXPECT_EQ(caption(MainForm, "itimeA"), before);
}

TEST_F(Navigation, LeavingWithTheMusicOffLeavesThePlayerAlone) {
  openVersus();
  MainForm->item(QStringLiteral("boff1"))->trigger();
  MainForm->item(QStringLiteral("stage2"))->trigger();
  sound_->calls.clear();
  MainForm->item(QStringLiteral("title1"))->trigger();
  EXPECT_TRUE(MenuForm->isVisible());
  EXPECT_EQ(count(sound_->calls, "rewind MediaBgm") + count(sound_->calls, "stop MediaBgm"), 0);
}

TEST_F(Navigation, EndOnAPlayScreenEndsTheProgramWithoutTheTitle) {
  for (bool versus : {true, false}) {
    SetUp();
    if (versus) {
      openVersus();
    } else {
      openTraining();
    }
    TPlayScreen* form = MainForm->isVisible() ? static_cast<TPlayScreen*>(MainForm) : SubForm;
    form->item(QStringLiteral("end1"))->trigger();
    EXPECT_EQ(ended_, 1);
    EXPECT_FALSE(form->isVisible());
    EXPECT_FALSE(MenuForm->isVisible());
    ended_ = 0;
  }
}

TEST_F(Navigation, RoundEndShowsTheWinnersDialogOverTheFinalScreen) {
  openVersus();
  MainForm->item(QStringLiteral("stage1"))->trigger();
  game().match.sideB.whatTime = 1;  // player 2's countdown runs out at the next second
  QWidget* modal = nullptr;
  QString winA;
  int64_t shownAt = -1;
  ModalHook hook([&](QWidget* w) {
    if (modal != nullptr) return;
    modal = w;
    shownAt = time().now();
    winA = caption(MainForm, "winA");
    static_cast<QDialog*>(w)->done(0);
  });
  ASSERT_TRUE(time().advanceUntil([&] { return modal != nullptr; }, 2500));
  // At the countdown's first tick after the stage was chosen (at 500 ms,
  // once the start-up step had run): it ticks every whole second.
  EXPECT_EQ(shownAt, 1000);
  EXPECT_EQ(modal, Mw1Form);
  EXPECT_EQ(winA, QStringLiteral("1"));
  EXPECT_TRUE(MainForm->isVisible());
}

TEST_F(Navigation, AFailingTaskShowsItsTextAndTheGameGoesOn) {
  openVersus();
  MainForm->item(QStringLiteral("stage1"))->trigger();
  game().tasks(Screen::Versus)[0].run = [] { throw std::runtime_error("slot picture lost"); };
  QString text;
  ModalHook hook([&](QWidget* w) {
    if (auto* box = qobject_cast<QMessageBox*>(w); box != nullptr) {
      text = box->text();
      box->done(QMessageBox::Ok);
    }
  });
  ASSERT_TRUE(time().advanceUntil([&] { return !text.isEmpty(); }, 2000));
  EXPECT_EQ(text, QStringLiteral("slot picture lost"));
  // The countdown of the same screen is not held up by it.
  ASSERT_TRUE(time().advanceUntil([&] { return caption(MainForm, "itimeA").toInt() <= 8; }, 3000));
  EXPECT_TRUE(MainForm->isVisible());
}

TEST_F(Navigation, RightClickOnTheTitleOpensTheHelpMenu) {
  screens_->showTitle();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(MenuForm));
  QWidget* target = MenuForm->findChild<QWidget*>(QStringLiteral("Image1"));
  QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(10, 10), target->mapToGlobal(QPoint(10, 10)));
  QApplication::sendEvent(target, &event);
  QMenu* popup = MenuForm->popupMenu();
  ASSERT_TRUE(QTest::qWaitFor([&] { return popup->isVisible(); }, 1000));
  QStringList items;
  for (QAction* a : popup->actions()) items << (a->isSeparator() ? QStringLiteral("-") : a->text());
  EXPECT_EQ(items, (QStringList{"操作表(&W)", "遊び方(&P)", "ビジュアルヘルプ(&V)", "テクニック(&T)",
                                "キャラクター紹介(&C)", "-", "バージョン情報(&A)", "-", "このゲームについて(&I)...", "-",
                                "Language / 言語"}));
  popup->hide();
}

}  // namespace
}  // namespace rindel::ui::testing
