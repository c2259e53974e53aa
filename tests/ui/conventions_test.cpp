// The windows a play screen opens (help, keys, version, network, replays)
// stand in front of it, and the round behind them holds until they close,
// on the game's own pause; between rounds, or when the player paused, they
// change nothing. And the play screens' own keys: F1, Escape, Ctrl+Q.
#include <QAction>
#include <QFileDialog>
#include <QMessageBox>
#include <QRegularExpression>
#include <QWindow>

#include "core/match/pause.h"
#include "ui/forms/net_play.h"
#include "ui/forms/window_front.h"
#include "ui/forms/window_size.h"
#include "ui/input/key_config_form.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

class Conventions : public ScreensTest {
 protected:
  // A versus round under way, its WHAT countdown running.
  void startRound() {
    openVersus();
    MainForm->item(QStringLiteral("stage1"))->trigger();
    ASSERT_TRUE(time().advanceUntil([&] { return game().match.sideA.phase == PhaseWhat; }, 1500));
  }
  bool paused() const { return isPaused(screens_->game(), Screen::Versus); }
};

struct Opened {
  QWidget* window = nullptr;
  bool pausedInside = false;
  int countdownMoved = -1;   // seconds the WHAT countdown lost while the window was open
  QWindow* standsBefore = nullptr;
};

// Each window of the screen: how it is opened and how it is closed again. The
// modal ones run their own loop, so the check happens inside it.
TEST_F(Conventions, TheRoundHoldsWhileAWindowOfItsScreenIsOpenAndGoesOnAfter) {
  struct Case {
    const char* item;
    bool waits;  // opened modally: the check runs inside its loop
  };
  const Case cases[] = {{"sousashow", true}, {"playshow", true},  {"vhelpshow", true}, {"tekushow", true},
                        {"chshow", true},    {"aboutshow", true}, {"credits1", true},  {"replayOpen", true}, {"keys1", false},
                        {"netplay1", false}};
  screens_->replayRequested = [](const QString&) {};
  startRound();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.item);
    // A fresh round each time, so no countdown runs out meanwhile.
    MainForm->item(QStringLiteral("stage1"))->trigger();
    ASSERT_TRUE(time().advanceUntil([&] { return game().match.sideA.phase == PhaseWhat; }, 1500));
    ASSERT_FALSE(paused());
    Opened seen;
    auto look = [&](QWidget* shown) {
      seen.window = shown;
      seen.pausedInside = paused();
      const int before = game().match.sideA.whatTime;
      time().advance(2300);
      seen.countdownMoved = before - game().match.sideA.whatTime;
      seen.standsBefore = shown->windowHandle() != nullptr ? shown->windowHandle()->transientParent() : nullptr;
    };
    if (c.waits) {
      ModalHook hook([&](QWidget* shown) {
        if (seen.window != nullptr) return;
        look(shown);
        if (auto* box = qobject_cast<QMessageBox*>(shown)) {
          box->button(QMessageBox::Ok)->click();
        } else {
          static_cast<QDialog*>(shown)->reject();
        }
      });
      MainForm->item(QString::fromLatin1(c.item))->trigger();
    } else {
      MainForm->item(QString::fromLatin1(c.item))->trigger();
      QWidget* shown = nullptr;
      for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w->isVisible() && (w->objectName() == QLatin1String("KeyConfigForm") ||
                               w->objectName() == QLatin1String("NetPlayForm"))) {
          shown = w;
        }
      }
      ASSERT_NE(shown, nullptr);
      look(shown);
      shown->hide();
    }
    ASSERT_NE(seen.window, nullptr);
    EXPECT_TRUE(seen.pausedInside);
    EXPECT_EQ(seen.countdownMoved, 0) << "the countdown counted on behind the window";
    EXPECT_EQ(seen.standsBefore, MainForm->windowHandle()) << "the window is not in front of its screen";
    EXPECT_FALSE(paused()) << "the round did not go on when the window closed";
    const int before = game().match.sideA.whatTime;
    time().advance(1000);
    EXPECT_EQ(before - game().match.sideA.whatTime, 1) << "the countdown does not run again";
  }
}

// Between rounds there is nothing to hold; a pause the player chose outlasts
// the window; the custom stage settings leave the round running as ever.
TEST_F(Conventions, OnlyARunningRoundIsHeldAndOnlyTheHoldEnds) {
  openVersus();
  {
    ModalHook hook([&](QWidget* shown) {
      EXPECT_FALSE(paused());
      static_cast<QDialog*>(shown)->reject();
    });
    MainForm->item(QStringLiteral("sousashow"))->trigger();
  }
  EXPECT_FALSE(paused());

  MainForm->item(QStringLiteral("stage1"))->trigger();
  QTest::keyClick(MainForm, Qt::Key_P);
  ASSERT_TRUE(paused());
  {
    ModalHook hook([&](QWidget* shown) { static_cast<QDialog*>(shown)->reject(); });
    MainForm->item(QStringLiteral("sousashow"))->trigger();
  }
  EXPECT_TRUE(paused()) << "closing the window ended the player's own pause";
  QTest::keyClick(MainForm, Qt::Key_P);
  ASSERT_FALSE(paused());

  bool pausedInSettings = true;
  {
    ModalHook hook([&](QWidget* shown) {
      pausedInSettings = paused();
      static_cast<QDialog*>(shown)->reject();
    });
    MainForm->item(QStringLiteral("st15sl"))->trigger();
  }
  EXPECT_FALSE(pausedInSettings);
}

// The session's recording holds the window's pause as the player's: the
// same game comes out of rindel-sim.
TEST_F(Conventions, TheRecordingReplaysTheHoldInTheSimulator) {
  screens_->startRecording();
  startRound();
  {
    ModalHook hook([&](QWidget* shown) {
      time().advance(4000);
      static_cast<QDialog*>(shown)->reject();
    });
    MainForm->item(QStringLiteral("sousashow"))->trigger();
  }
  time().advance(3000);
  std::string script;
  screens_->recordingFinished = [&](const std::string& s) { script = s; };
  screens_->finishRecording();
  const std::string final = finalState(script);
  ASSERT_FALSE(final.empty()) << script;
  EXPECT_NE(script.find("pause"), std::string::npos) << script;
  EXPECT_EQ(simulatorOutput(script), final + "\n") << script;
}

// F1 opens the how-to-play text; Escape leaves at once between rounds, and
// in a round only once the player says yes; Ctrl+Q ends the program.
TEST_F(Conventions, TheScreensOwnKeys) {
  openVersus();
  QWidget* opened = nullptr;
  {
    ModalHook hook([&](QWidget* shown) {
      opened = shown;
      static_cast<QDialog*>(shown)->reject();
    });
    QTest::keyClick(MainForm, Qt::Key_F1);
  }
  EXPECT_EQ(opened, HelpForm);

  // Escape in the full screen gives the window back, and only that.
  toggleFullScreen(*MainForm);
  ASSERT_TRUE(isShownFullScreen(*MainForm));
  QTest::keyClick(MainForm, Qt::Key_Escape);
  EXPECT_FALSE(isShownFullScreen(*MainForm));
  EXPECT_TRUE(MainForm->isVisible());

  MainForm->item(QStringLiteral("stage1"))->trigger();
  struct Answer {
    QMessageBox::StandardButton button;
    bool leaves;
  };
  for (const Answer& a : {Answer{QMessageBox::No, false}, Answer{QMessageBox::Yes, true}}) {
    bool asked = false, heldWhileAsked = false;
    ModalHook hook([&](QWidget* shown) {
      auto* box = qobject_cast<QMessageBox*>(shown);
      ASSERT_NE(box, nullptr);
      asked = true;
      heldWhileAsked = paused();
      box->button(a.button)->click();
    });
    QTest::keyClick(MainForm, Qt::Key_Escape);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(heldWhileAsked) << "the round ran on while the question was open";
    EXPECT_EQ(!MainForm->isVisible(), a.leaves);
    EXPECT_EQ(MenuForm->isVisible(), a.leaves);
    EXPECT_FALSE(paused());
  }
  EXPECT_FALSE(isSet(game().match.roundActive));

  // Between rounds Escape leaves without a question.
  MenuForm->two1()->click();
  ASSERT_TRUE(MainForm->isVisible());
  {
    ModalHook hook([&](QWidget*) { ADD_FAILURE() << "asked between rounds"; });
    QTest::keyClick(MainForm, Qt::Key_Escape);
  }
  EXPECT_FALSE(MainForm->isVisible());
  EXPECT_TRUE(MenuForm->isVisible());

  // F1 on the title too; Ctrl+Q on a play screen and there ends the program.
  opened = nullptr;
  {
    ModalHook hook([&](QWidget* shown) {
      opened = shown;
      static_cast<QDialog*>(shown)->reject();
    });
    QTest::keyClick(MenuForm, Qt::Key_F1);
  }
  EXPECT_EQ(opened, HelpForm);
  MenuForm->two1()->click();
  ASSERT_TRUE(MainForm->isVisible());
  QAction* quit = MainForm->item(QStringLiteral("quit1"));
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
  quit->trigger();
  EXPECT_EQ(ended_, 1);
  screens_->showTitle();
  QTest::keyClick(MenuForm, Qt::Key_Q, Qt::ControlModifier);
  EXPECT_EQ(ended_, 2);
}

// The game menu keeps its own items in their order and ends with the
// desktop's way out, after a separator.
TEST_F(Conventions, TheGameMenuEndsWithQuitAfterASeparator) {
  openVersus();
  auto* game1 = MainForm->menuBar()->findChild<QMenu*>(QStringLiteral("game1"));
  ASSERT_NE(game1, nullptr);
  const QList<QAction*> items = game1->actions();
  ASSERT_GE(items.size(), 2);
  EXPECT_EQ(items.back()->objectName(), QStringLiteral("quit1"));
  EXPECT_TRUE(items[items.size() - 2]->isSeparator());
  // stage1..stage15, a separator, title1, a separator, end1: as they always stood.
  ASSERT_GE(items.size(), 19);
  EXPECT_EQ(items[14]->objectName(), QStringLiteral("stage15"));
  EXPECT_TRUE(items[15]->isSeparator());
  EXPECT_EQ(items[16]->objectName(), QStringLiteral("title1"));
  EXPECT_TRUE(items[17]->isSeparator());
  EXPECT_EQ(items[18]->objectName(), QStringLiteral("end1"));
}

// A screen no stage was chosen on says on its boards how to start one; the
// first stage takes the words away, and they do not come back.
TEST_F(Conventions, EmptyBoardsSayHowToStart) {
  openVersus();
  const QList<GameLabel*> hints = MainForm->clientArea()->findChildren<GameLabel*>(QRegularExpression("^stageHint"));
  ASSERT_EQ(hints.size(), 4);  // two lines on each board
  for (GameLabel* hint : hints) EXPECT_TRUE(hint->isVisible()) << hint->caption().toStdString();
  EXPECT_EQ(hints[1]->caption(), QStringLiteral("ゲーム(G) > ステージ"));
  MainForm->item(QStringLiteral("stage2"))->trigger();
  for (GameLabel* hint : hints) EXPECT_FALSE(hint->isVisible());
  MainForm->item(QStringLiteral("title1"))->trigger();
  MenuForm->two1()->click();
  for (GameLabel* hint : hints) EXPECT_FALSE(hint->isVisible());
}

// Return presses the title's button that has the focus.
TEST_F(Conventions, ReturnPressesTheFocusedTitleButton) {
  startTitle();
  QApplication::setActiveWindow(MenuForm);
  MenuForm->two1()->setFocus();
  QTest::keyClick(MenuForm->two1(), Qt::Key_Return);
  EXPECT_TRUE(MainForm->isVisible());
}

}  // namespace
}  // namespace rindel::ui::testing
