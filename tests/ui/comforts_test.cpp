// What a player of a desktop game expects besides the rules: the pause,
// progress and settings kept between sessions, keys of one's own and game
// controllers. All of it driven through the real widgets on virtual time.
#include <QAction>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include <SDL.h>

#include <sstream>

#include "core/match/pause.h"
#include "core/report/state_json.h"
#include "sim/simulator.h"
#include "ui/forms/play_extras.h"
#include "ui/forms/st15_form.h"
#include "ui/input/gamepads.h"
#include "ui/input/key_bindings.h"
#include "ui/input/key_config_form.h"
#include "ui/settings/settings.h"
#include "ui_fixture.h"

namespace rindel::ui::testing {
namespace {

class Comforts : public ScreensTest {
 protected:
  // From here on the clock is virtual and stands on a tick shared by every
  // period, so two programs fed the same inputs play the same game.
  void manualTime() {
    GameClock& clock = screens_->clock();
    clock.useManualTime();
    clock.advanceBy(3000 - game().scheduler().now() % 3000);
  }
  void advance(int64_t ms) { screens_->clock().advanceBy(ms); }

  TPlayScreen* openScreen(bool versus) {
    if (versus) {
      openVersus();
      return MainForm;
    }
    openTraining();
    return SubForm;
  }
  std::string state(bool versus) {
    return versus ? report::versusJson(game()) : report::trainingJson(game());
  }
  PausePanel* panel(TPlayScreen* screen) { return screen->clientArea()->findChild<PausePanel*>("pausePanel"); }

  // A new start of the program with the same configuration folder.
  void restart() {
    SetUpWithout({});
    startTitle();
  }
  QString settingsPath() const { return config_.path() + QStringLiteral("/rindel/rindel.ini"); }
};

// The inputs of a short stretch of play: a key (0: none) and then the time
// that passes.
struct Step {
  char key;
  int ms;
};
const Step kPlay[] = {{'s', 0}, {'5', 350}, {'d', 0}, {'6', 0}, {'s', 0}, {'4', 120}, {'5', 300},
                      {'a', 0}, {'s', 700}, {'6', 0}, {'5', 1000}, {'d', 0}, {'s', 2300}};

// Paused for a virtual minute, nothing on the screen moves however the
// players press their keys, the panel hides the boards, and the title's
// animation goes on; resumed, every countdown, stage clock and drop is
// where an unpaused round has it the same time after the same moment.
TEST_F(Comforts, PauseHoldsEveryTaskForAMinuteAndResumesToTheTick) {
  for (const bool versus : {true, false}) {
    std::vector<std::string> plain, paused;
    for (const bool pausing : {false, true}) {
      SetUpWithout({});
      TPlayScreen* screen = openScreen(versus);
      manualTime();
      screen->item(QStringLiteral("stage1"))->trigger();
      game().versusSide(0).st.drops(2) = 2;  // a drop under way when paused (versus only)
      std::vector<std::string>& seen = pausing ? paused : plain;
      for (const Step& step : kPlay) QTest::keyClick(screen, step.key), advance(step.ms);
      advance(650);
      if (pausing) {
        const std::string atPause = state(versus);
        QTest::keyClick(screen, 'p');
        ASSERT_TRUE(isPaused(game(), screen->formId()));
        EXPECT_TRUE(panel(screen)->isVisible());
        EXPECT_EQ(panel(screen)->geometry(), screen->clientArea()->rect());
        std::set<int> phases;
        for (int i = 0; i < 600; ++i) {
          if (i % 50 == 0) {
            for (const Step& step : kPlay) QTest::keyClick(screen, step.key);
          }
          advance(100);
          phases.insert(game().shell.animationPhase);
        }
        EXPECT_EQ(phases.size(), 4u) << "the title's animation should go on";
        std::string expected = atPause;
        const std::string off = "\"paused\": 0", on = "\"paused\": 1";
        expected.replace(expected.find(off), off.size(), on);
        EXPECT_EQ(state(versus), expected) << "the paused minute moved something";
        QTest::keyClick(screen, Qt::Key_Pause);
        EXPECT_FALSE(isPaused(game(), screen->formId()));
        EXPECT_FALSE(panel(screen)->isVisible());
      }
      for (int ms : {340, 20, 640, 20, 1500}) {
        advance(ms);
        seen.push_back(state(versus));
      }
    }
    EXPECT_EQ(paused, plain) << (versus ? "versus" : "training");
  }
}

// The menu item toggles like the key; outside a round there is nothing to
// pause and the panel stays hidden.
TEST_F(Comforts, PauseItemAndRefusal) {
  openVersus();
  manualTime();
  QAction* item = MainForm->item(QStringLiteral("pause1"));
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->text(), QStringLiteral("一時停止(&P)"));
  item->trigger();
  QTest::keyClick(MainForm, 'P');
  EXPECT_FALSE(isPaused(game(), FormId::MainForm));
  EXPECT_FALSE(panel(MainForm)->isVisible());
  MainForm->item(QStringLiteral("stage1"))->trigger();
  item->trigger();
  EXPECT_TRUE(isPaused(game(), FormId::MainForm));
  EXPECT_TRUE(panel(MainForm)->isVisible());
  // Choosing a stage ends the pause and starts the round on a running clock.
  MainForm->item(QStringLiteral("stage2"))->trigger();
  EXPECT_FALSE(isPaused(game(), FormId::MainForm));
  EXPECT_FALSE(panel(MainForm)->isVisible());
  advance(1000);
  EXPECT_EQ(caption(MainForm, "itimeA"), QStringLiteral("9"));
}

}  // namespace
}  // namespace rindel::ui::testing
