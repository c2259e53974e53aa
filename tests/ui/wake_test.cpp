// The program sleeps through the ticks nobody can see or hear, and a game
// whose clock wakes late is the same game.
#include <QAction>

#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

class Wakes : public ScreensTest {
 protected:
  void press(TPlayScreen* screen, char key) { QTest::keyClick(screen, key); }
  void stage(TPlayScreen* screen, int n) { screen->item(QStringLiteral("stage%1").arg(n))->trigger(); }
  bool wakes(Screen form) { return screens_->wakesProgram(form); }
};

// Which play screens' ticks wake the program: the one in front, and one out
// of sight only while its round runs or a computer plays on it.
TEST_F(Wakes, OnlyTheScreenInFrontOrOneWithARoundOrAComputerWakesTheProgram) {
  startTitle();
  EXPECT_TRUE(wakes(Screen::Title));
  EXPECT_TRUE(wakes(Screen::Pictures));
  EXPECT_FALSE(wakes(Screen::Versus));
  EXPECT_FALSE(wakes(Screen::Training));

  MenuForm->two1()->click();
  EXPECT_TRUE(wakes(Screen::Versus));
  EXPECT_FALSE(wakes(Screen::Training));
  stage(MainForm, 1);
  time().advance(1000);
  ASSERT_TRUE(isSet(game().match.roundActive));
  MainForm->item(QStringLiteral("title1"))->trigger();  // leaving ends the round
  ASSERT_TRUE(MenuForm->isVisible());
  EXPECT_FALSE(wakes(Screen::Versus));

  // A round still under way out of sight (as a fixture can leave one) wakes it.
  game().match.roundActive = 1;
  EXPECT_TRUE(wakes(Screen::Versus));
  game().match.roundActive = 0;
  // So does a computer player's task.
  game().setTaskEnabled(Screen::Training, opponent::kTrainingTimer, true);
  EXPECT_TRUE(wakes(Screen::Training));
  game().setTaskEnabled(Screen::Training, opponent::kTrainingTimer, false);
  EXPECT_FALSE(wakes(Screen::Training));
}

// A result dialog over a round that ended keeps nothing due: the screen
// beneath does not wake the program while it is open (its ticks run when
// the dialog closes), and those ticks show and sound nothing.
TEST_F(Wakes, AResultDialogDoesNotWakeTheProgram) {
  openVersus();
  stage(MainForm, 1);
  game().match.sideB.whatTime = 1;  // player 2's countdown runs out at the next second
  bool shown = false, wokeUnder = true;
  ModalHook hook([&](QWidget* w) {
    if (w != Mw1Form || shown) return;
    shown = true;
    wokeUnder = wakes(Screen::Versus);
    const QImage before = shot(MainForm);
    const std::vector<std::string> calls = sound_->calls;
    time().advance(10000);
    EXPECT_EQ(shot(MainForm), before);
    EXPECT_EQ(sound_->calls, calls);
    static_cast<QDialog*>(w)->done(0);
  });
  ASSERT_TRUE(time().advanceUntil([&] { return shown; }, 2500));
  EXPECT_FALSE(wokeUnder);
  EXPECT_TRUE(wakes(Screen::Versus)) << "closed, the screen in front wakes the program again";
}

// The ticks a hidden screen sleeps through change nothing that can be seen
// or heard: ten seconds on the title after a round was left give no sound,
// no message and no event, and the versus screen shows what it showed.
TEST_F(Wakes, TheTicksOfAScreenThatDoesNotWakeSoundAndShowNothing) {
  openVersus();
  stage(MainForm, 1);
  for (char key : {'s', 'd', 's'}) {
    press(MainForm, key);
    time().advance(400);
  }
  MainForm->item(QStringLiteral("title1"))->trigger();
  ASSERT_FALSE(wakes(Screen::Versus));
  ASSERT_FALSE(wakes(Screen::Training));
  const QImage before = shot(MainForm);
  const std::vector<std::string> calls = sound_->calls;
  const size_t events = screens_->eventLog().events().size();
  time().advance(10000);
  EXPECT_EQ(sound_->calls, calls);
  EXPECT_EQ(screens_->eventLog().events().size(), events);
  EXPECT_TRUE(openMessages().empty());
  EXPECT_EQ(shot(MainForm), before);
}

// One session played twice: once with the clock moved tick by tick, once
// moved in long jumps wherever the program sleeps through the hidden play
// screens' ticks (the title in front). The same game, and the same screens.
TEST_F(Wakes, AClockMovedInLongJumpsGivesTheSameGameAsOneMovedTickByTick) {
  struct Played {
    std::string state;
    QImage versus;  // (the training screen's big condensed digits are not drawn alike twice in one process)
    QString score, stageTime;
  };
  auto play = [this](bool tickByTick) {
    SetUp();
    // A play screen in front wakes the program at every tick in both sessions.
    auto tick = [&](int64_t ms) { time().advance(ms); };
    auto wait = [&](int64_t ms) {
      ASSERT_FALSE(wakes(Screen::Versus) || wakes(Screen::Training));
      if (tickByTick) {
        time().advance(ms);
      } else {
        screens_->clock().advanceBy(ms);
      }
    };
    startTitle();
    wait(1300);
    MenuForm->two1()->click();
    stage(MainForm, 1);
    const char keys[] = "sdsaa5d4s";
    for (char key : keys) {
      if (key == 0) break;
      press(MainForm, key);
      tick(700);
    }
    MainForm->item(QStringLiteral("title1"))->trigger();
    wait(4100);  // the title in front; both play screens out of sight
    MenuForm->one1()->click();
    stage(SubForm, 1);
    for (char key : {'s', 'd', 's'}) {
      press(SubForm, key);
      tick(900);
    }
    SubForm->item(QStringLiteral("title1"))->trigger();
    wait(2600);
    MenuForm->two1()->click();  // the versus screen again, as it was left
    Played played{screens_->stateJson(), shot(MainForm), caption(MainForm, "scoreA"), {}};
    MainForm->item(QStringLiteral("title1"))->trigger();
    MenuForm->one1()->click();
    played.stageTime = caption(SubForm, "cantime");
    return played;
  };
  const Played fine = play(true);
  const Played coarse = play(false);
  EXPECT_EQ(coarse.state, fine.state);
  EXPECT_EQ(coarse.score, fine.score);
  EXPECT_EQ(coarse.stageTime, fine.stageTime);
  EXPECT_TRUE(coarse.versus == fine.versus);


}

}  // namespace
}  // namespace rindel::ui::testing
