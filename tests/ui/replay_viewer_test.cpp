// Watching a replay: pausing, the speeds, the jumps and stopping change only
// when each moment is shown, never the game the recording reaches; the
// title's start-up is not waited through; a stopped replay leaves a title
// that takes clicks at once.
#include <QPushButton>
#include <QTemporaryDir>

#include <fstream>

#include "ui/forms/replay_viewer.h"
#include "ui/forms/window_commands.h"
#include "tests/ui/ui_fixture.h"

namespace rindel::ui::testing {
namespace {

// How far the wall moves at each look.
constexpr int64_t kTickMs = 50;

// A viewer's action at a moment of real (here: virtual) time.
struct Action {
  int64_t atMs;
  enum { Pause, Resume, Speed, Jump, NextRound, Keys, Stop } what;
  int speed = 1;
};

class ReplayViewing : public ScreensTest {
 protected:
  // rindel-sim plays `script` and writes its recording, which is returned.
  std::string recordInSimulator(const std::string& script) {
    QTemporaryDir out;
    const std::string path = out.filePath(QStringLiteral("rec.txt")).toStdString();
    sim::Simulator simulator(dir_.path().toStdString());
    std::istringstream in("record " + path + "\n" + script);
    std::ostringstream printed, err;
    EXPECT_EQ(simulator.run(in, printed, err), 0) << err.str();
    std::ifstream file(path);
    return std::string(std::istreambuf_iterator<char>(file), {});
  }

  // Replays `recording` in a fresh program with its viewer, on a virtual
  // wall clock moved kTickMs at a time, doing `plan` on the way through the
  // viewer's buttons. Gives the state the replay ends in.
  std::string watch(const std::string& recording, const std::vector<Action>& plan,
                    const std::function<void(ReplayPlayer&, int64_t wall)>& look = {}) {
    auto parsed = script::parseScript(recording);
    if (!std::holds_alternative<std::vector<script::Command>>(parsed)) {
      ADD_FAILURE() << "not a valid script:\n" << recording;
      return {};
    }
    SetUpWithout({});
    GameClock& clock = screens_->clock();
    clock.useVirtualWall();
    ReplayPlayer player(*screens_, std::get<std::vector<script::Command>>(parsed));
    ReplayViewer viewer(player);
    player.onChanged = [&viewer] { viewer.refresh(); };
    QEventLoop loop;
    player.onFinished = [&loop] { loop.quit(); };
    screens_->showTitle();
    viewer.show();
    player.start();
    int64_t wall = 0;
    size_t next = 0;
    QTimer ticker;
    ticker.setInterval(0);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
      // A jump plays at engine speed: the wall does not move meanwhile.
      if (!player.jumping()) {
        wall += kTickMs;
        clock.advanceWall(kTickMs);
      }
      // While a result dialog is up the viewer, like every other window,
      // takes no clicks: what was planned then is done once it closes.
      if (QApplication::activeModalWidget() == nullptr) {
        for (; next < plan.size() && plan[next].atMs <= wall; ++next) act(viewer, plan[next]);
      }
      if (look) look(player, wall);
    });
    ticker.start();
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);  // a safety net, never reached
    if (!player.finished()) loop.exec();
    ticker.stop();
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(next, plan.size()) << "the replay ended before the plan did";
    return screens_->stateJson();
  }

  static void click(ReplayViewer& viewer, const QString& name) {
    auto* button = viewer.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    // A real click: the replay's filter lets the viewer's own through.
    QTest::mouseClick(button, Qt::LeftButton);
  }

  static void act(ReplayViewer& viewer, const Action& a) {
    switch (a.what) {
      case Action::Pause:
      case Action::Resume:
        click(viewer, QStringLiteral("replayPause"));
        break;
      case Action::Speed:
        click(viewer, QStringLiteral("replaySpeed%1").arg(a.speed));
        break;
      case Action::Jump:
        click(viewer, QStringLiteral("replayJump"));
        break;
      case Action::NextRound:
        click(viewer, QStringLiteral("replayNextRound"));
        break;
      case Action::Stop:
        click(viewer, QStringLiteral("replayStop"));
        break;
      case Action::Keys:
        // The player's own keys do nothing to the replayed game.
        for (QWidget* w : {static_cast<QWidget*>(MainForm), static_cast<QWidget*>(SubForm)}) {
          for (char c : std::string("adsADS465 p")) QTest::keyClick(w, c);
          QTest::keyClick(w, Qt::Key_Pause);
        }
        break;
    }
  }
};

// Two versus rounds with the computer on side B and keys on side A, then a
// training stage with the computer playing: rounds that end, dialogs that
// close by themselves, a pause.
std::string twoRoundsAndTraining() {
  std::ostringstream s;
  s << "dialogs 1500\nwait 3000\nmode versus\ncpuseed 3\ncpu B 3\n";
  for (int stage : {2, 5}) {
    s << "stage " << stage << "\n";
    for (int i = 0; i < 90; ++i) s << "wait 400\nkey " << "adsdsa"[i % 6] << "\n";
    s << "pause\nwait 1500\npause\nwait 12000\n";
  }
  s << "title\nwait 800\nmode training\ncpu A 2\nstage 1\nwait 40000\n";
  return s.str();
}

TEST_F(ReplayViewing, WhateverIsDoneWhileWatchingTheRecordingsGameIsReached) {
  const std::string recording = recordInSimulator(twoRoundsAndTraining());
  const std::string final = finalState(recording);
  ASSERT_FALSE(final.empty()) << recording;
  ASSERT_EQ(simulatorOutput(recording), final + "\n");
  using A = Action;
  const struct {
    const char* name;
    std::vector<Action> plan;
  } kPlans[] = {
      {"as recorded", {}},
      {"paused and resumed, twice", {{2000, A::Pause}, {9000, A::Resume}, {15000, A::Pause}, {15020, A::Resume}}},
      {"every speed", {{1000, A::Speed, 2}, {5000, A::Speed, 8}, {9000, A::Speed, 4}, {12000, A::Speed, 1}}},
      {"jumps", {{500, A::Jump}, {1500, A::NextRound}, {2500, A::Jump}, {3000, A::Jump}, {3500, A::Speed, 8}}},
      {"paused jumps and the player's keys",
       {{1000, A::Pause}, {1100, A::Keys}, {1200, A::Jump}, {1300, A::NextRound}, {4000, A::Resume},
        {4100, A::Speed, 8}, {5000, A::Keys}}},
  };
  for (const auto& plan : kPlans) {
    SCOPED_TRACE(plan.name);
    EXPECT_EQ(watch(recording, plan.plan), final);
  }
}

TEST_F(ReplayViewing, TheGameTimeFollowsThePaceChosen) {
  const std::string recording = recordInSimulator(twoRoundsAndTraining());
  using A = Action;
  // The game time at each wall moment the test looks at.
  std::map<int64_t, int64_t> seen;
  bool jumpedAtOnce = false;
  watch(recording,
        {{2000, A::Pause}, {4000, A::Resume}, {6000, A::Speed, 4}, {8000, A::Speed, 1}, {10000, A::Jump}},
        [&](ReplayPlayer& player, int64_t wall) {
          // The first look at each wall moment (a jump looks again at once).
          seen.emplace(wall, player.position());
          // A jump is played through at once, without the wall moving on.
          if (wall == 10000 + kTickMs) jumpedAtOnce = !player.jumping() && player.position() >= seen[10000] + 10000;
        });
  // From the first input on, a second of the wall is a second of the game.
  EXPECT_EQ(seen[2000] - seen[1000], 1000);
  EXPECT_EQ(seen[4000], seen[2000]);  // paused
  EXPECT_EQ(seen[6000] - seen[5000], 1000);
  EXPECT_EQ(seen[8000] - seen[7000], 4000);
  EXPECT_EQ(seen[9500] - seen[8500], 1000);
  EXPECT_TRUE(jumpedAtOnce);
}

TEST_F(ReplayViewing, TheTitlesStartUpIsNotWaitedThrough) {
  // The recording waits 27 s at the title before its first click.
  const std::string recording = recordInSimulator("wait 27000\nmode versus\nstage 1\nwait 3000\n");
  int64_t firstSeen = -1;
  bool buttonsShownEnabled = false;
  watch(recording, {}, [&](ReplayPlayer& player, int64_t wall) {
    if (wall != kTickMs || firstSeen >= 0) return;
    firstSeen = player.position();
    buttonsShownEnabled = game().shell.buttonsEnabled != 0;
  });
  // The first moment shown is the first click's.
  EXPECT_EQ(firstSeen, 27000);
  EXPECT_TRUE(buttonsShownEnabled);
}

TEST_F(ReplayViewing, StoppedOrItsWindowClosedTheTitleTakesClicksAtOnce) {
  const std::string recording = recordInSimulator(twoRoundsAndTraining());
  for (const bool byClosing : {false, true}) {
    SCOPED_TRACE(byClosing ? "viewer closed" : "stop");
    auto parsed = std::get<std::vector<script::Command>>(script::parseScript(recording));
    SetUpWithout({});
    screens_->clock().useVirtualWall();
    ReplayPlayer player(*screens_, parsed);
    ReplayViewer viewer(player);
    player.onChanged = [&viewer] { viewer.refresh(); };
    player.onFinished = [&player] { player.returnToTitle(); };
    screens_->showTitle();
    viewer.show();
    player.start();
    // Into the first round.
    for (int i = 0; i < 3000 && !isSet(game().modeOf(Screen::Versus).roundActive); ++i) {
      screens_->clock().advanceWall(20);
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(isSet(game().modeOf(Screen::Versus).roundActive));
    if (byClosing) {
      viewer.close();
    } else {
      click(viewer, QStringLiteral("replayStop"));
    }
    EXPECT_TRUE(player.finished());
    EXPECT_FALSE(player.ended());
    EXPECT_EQ(screens_->navigation().front(), Screen::Title);
    EXPECT_FALSE(viewer.findChild<QPushButton*>(QStringLiteral("replayPause"))->isEnabled());
    // The title answers a real click, and the game goes on by itself.
    ASSERT_TRUE(MenuForm->isVisible());
    ASSERT_TRUE(MenuForm->one1()->isEnabled());
    QTest::mouseClick(MenuForm->one1(), Qt::LeftButton);
    EXPECT_EQ(screens_->navigation().front(), Screen::Training);
    const int64_t before = game().scheduler().now();
    screens_->clock().advanceWall(500);
    EXPECT_EQ(game().scheduler().now(), before + 500);
  }
}

// A 10-minute session of versus rounds, keys, switches, pauses, training
// and help screens: the window's replay ends where rindel-sim's does.
TEST_F(ReplayViewing, ATenMinuteMixedSessionEndsAsInTheSimulator) {
  std::ostringstream s;
  s << "dialogs 1200\nwait 2500\nmode versus\ncpuseed 11\ncpu B 2\n";
  int64_t t = 2500;
  for (int round = 0; round < 5; ++round) {
    s << "stage " << 1 + round * 3 << "\nmenu " << (round % 2 ? "bon1" : "boff1") << "\n";
    for (int i = 0; i < 150; ++i) s << "wait 350\nkey " << "asdsda"[(i + round) % 6] << "\n";
    s << "pause\nwait 2000\npause\nwait 8000\n";
    t += 150 * 350 + 10000;
  }
  s << "open sousashow\nwait 3000\nok\ntitle\nwait 1000\nmode training\ncpu A 3\n";
  t += 4000;
  for (int stage = 1; t < 600000; ++stage, t += 61000) s << "stage " << stage << "\nwait 60000\nmenu woff1\nwait 1000\n";
  const std::string recording = recordInSimulator(s.str());
  const std::string final = finalState(recording);
  ASSERT_FALSE(final.empty());
  ASSERT_EQ(simulatorOutput(recording), final + "\n");
  EXPECT_EQ(replayInWindow(recording), final);
}

}  // namespace
}  // namespace rindel::ui::testing
