// The window asks the command layer what a network round allows: every way
// to pause is refused there with a note on the screen, and the other
// computer's side cannot be given to the computer player.
#include <QLabel>

#include "core/command/network_round.h"
#include "tests/ui/ui_fixture.h"
#include "ui/forms/play_extras.h"

namespace rindel::ui::testing {
namespace {

// A network round that runs without a network: it only notes what it was sent.
class NotedRound : public command::NetworkRound {
 public:
  bool running() const override { return true; }
  int ownSide() const override { return 0; }
  bool choosesStage() const override { return true; }
  void key(char key) override { keys += key; }
  void stage(int n) override { stages.push_back(n); }
  void leave() override { ++leaves; }
  int64_t keyDelayMs() const override { return 200; }
  std::string keys;
  std::vector<int> stages;
  int leaves = 0;
};

class NetworkRules : public ScreensTest {
 protected:
  void SetUp() override {
    ScreensTest::SetUp();
    openVersus();
    MainForm->item(QStringLiteral("stage1"))->trigger();
    time().advance(700);
    screens_->commands().attach(&round_);
  }
  void TearDown() override {
    screens_->commands().attach(nullptr);
    ScreensTest::TearDown();
  }
  QLabel* note() const { return MainForm->clientArea()->findChild<QLabel*>(QStringLiteral("refusalNote")); }

  NotedRound round_;
};

TEST_F(NetworkRules, EveryWayToPauseIsRefusedWithANote) {
  const std::vector<std::pair<const char*, std::function<void()>>> ways = {
      {"P key", [] { QTest::keyClick(MainForm, 'p'); }},
      {"Pause key", [] { QTest::keyClick(MainForm, Qt::Key_Pause); }},
      {"menu item", [] { MainForm->item(QStringLiteral("pause1"))->trigger(); }},
  };
  for (const auto& [name, pause] : ways) {
    pause();
    time().advance(100);
    EXPECT_FALSE(game().versusView.paused) << name;
    ASSERT_NE(note(), nullptr) << name;
    EXPECT_FALSE(note()->isHidden()) << name;
    EXPECT_EQ(note()->text(), QStringLiteral("ネット対戦中は一時停止できません")) << name;
    time().advance(kNoteShownMs);  // the note goes by itself (the round lasts: 10 s of countdown)
    EXPECT_TRUE(note()->isHidden()) << name;
  }
  // The keys and the stage went to the round, not straight to the game.
  QTest::keyClick(MainForm, 'd');
  MainForm->item(QStringLiteral("stage2"))->trigger();
  EXPECT_EQ(round_.keys, "d");
  EXPECT_EQ(round_.stages, std::vector<int>{2});
  EXPECT_EQ(game().match.stageNumber, 1);
}

TEST_F(NetworkRules, TheOtherSideCannotBeGivenToTheComputer) {
  MainForm->item(QStringLiteral("cpuB3"))->trigger();
  EXPECT_EQ(game().opponents.chosenLevel(opponent::Seat::VersusB), 0);
  EXPECT_TRUE(MainForm->item(QStringLiteral("cpuB0"))->isChecked());
  MainForm->item(QStringLiteral("cpuA2"))->trigger();
  EXPECT_EQ(game().opponents.chosenLevel(opponent::Seat::VersusA), 2);
  // A person's key on a side the computer plays is not sent.
  game().opponents.setLevel(game(), opponent::Seat::VersusA, 2);
  QTest::keyClick(MainForm, 'a');
  EXPECT_EQ(round_.keys, "");
}

// A player who last played against the computer on side B (restored from
// the settings as the menu's choice) does not take it into a network round.
TEST_F(NetworkRules, ASavedOpponentForTheOtherSideDoesNotJoin) {
  screens_->commands().attach(nullptr);
  game().opponents.chooseLevel(opponent::Seat::VersusB, 3);
  screens_->commands().attach(&round_);
  MainForm->item(QStringLiteral("stage2"))->trigger();  // the next round starts over there
  EXPECT_EQ(game().opponents.chosenLevel(opponent::Seat::VersusB), 0);
  EXPECT_EQ(game().opponents.level(opponent::Seat::VersusB), 0);
  MainForm->sync();
  EXPECT_TRUE(MainForm->item(QStringLiteral("cpuB0"))->isChecked());
  EXPECT_TRUE(MainForm->clientArea()->findChild<QWidget*>(QStringLiteral("cpuB"))->isHidden());
}

}  // namespace
}  // namespace rindel::ui::testing
