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
    SetUpForReplay();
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
    std::string strayDialog;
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
      // A dialog still open once the replay has ended is one the recording
      // lacks; it is closed so that the test can end.
      if (player.finished()) {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
          strayDialog = dialog->objectName().toStdString();
          dialog->done(QDialog::Rejected);
        }
        loop.quit();
      }
    });
    ticker.start();
    QTimer::singleShot(120000, &loop, &QEventLoop::quit);  // a safety net, never reached
    if (!player.finished()) loop.exec();
    ticker.stop();
    EXPECT_TRUE(player.finished());
    EXPECT_EQ(strayDialog, "") << "a dialog stayed open after the replay";
    EXPECT_EQ(next, plan.size()) << "the replay ended before the plan did";
    return screens_->stateJson();
  }

  static void click(ReplayViewer& viewer, const QString& name) {
    auto* button = viewer.findChild<QPushButton*>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(button->isEnabled()) << name.toStdString();
    // A real click, handed to the viewer's window as the window system
    // does: the replay's filter lets the viewer's own through.
    ASSERT_NE(viewer.windowHandle(), nullptr);
    QTest::mouseClick(viewer.windowHandle(), Qt::LeftButton, {}, button->mapTo(&viewer, button->rect().center()));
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
        // The player's own keys do nothing to the replayed game, handed to
        // a screen or to its window.
        for (QWidget* w : {static_cast<QWidget*>(MainForm), static_cast<QWidget*>(SubForm)}) {
          for (char c : std::string("adsADS465 p")) QTest::keyClick(w, c);
          QTest::keyClick(w, Qt::Key_Pause);
          if (QWindow* window = w->windowHandle(); window != nullptr && w->isVisible()) {
            for (char c : std::string("adsADS465 p")) QTest::keyClick(window, c);
            QTest::keyClick(window, Qt::Key_Pause);
          }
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

// A 10-minute session of versus rounds, keys, switches, pauses, training
// stages that end in their result dialogs, and a help screen.
std::string tenMinuteMixedSession() {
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
  return s.str();
}

TEST_F(ReplayViewing, WhateverIsDoneWhileWatchingTheRecordingsGameIsReached) {
  using A = Action;
  const struct {
    const char* name;
    std::string script;
    std::vector<std::pair<const char*, std::vector<Action>>> plans;
  } kSessions[] = {
      {"two rounds and training",
       twoRoundsAndTraining(),
       {
           {"as recorded", {}},
           {"paused and resumed, twice", {{2000, A::Pause}, {9000, A::Resume}, {15000, A::Pause}, {15020, A::Resume}}},
           {"every speed", {{1000, A::Speed, 2}, {5000, A::Speed, 8}, {9000, A::Speed, 4}, {12000, A::Speed, 1}}},
           {"jumps", {{500, A::Jump}, {1500, A::NextRound}, {2500, A::Jump}, {3000, A::Jump}, {3500, A::Speed, 8}}},
           {"paused jumps and the player's keys",
            {{1000, A::Pause}, {1100, A::Keys}, {1200, A::Jump}, {1300, A::NextRound}, {4000, A::Resume},
             {4100, A::Speed, 8}, {5000, A::Keys}}},
       }},
      // Long enough for jumps to land in and around the training stages'
      // result dialogs, which close by the recording's own OK.
      {"ten minutes, mixed",
       tenMinuteMixedSession(),
       {
           {"as recorded", {}},
           {"8x", {{100, A::Speed, 8}}},
           {"8x with jumps",
            {{100, A::Speed, 8}, {3000, A::Jump}, {9000, A::Jump}, {20000, A::Jump}, {33000, A::Jump},
             {41000, A::Jump}, {47000, A::Jump}, {52000, A::Jump}, {58000, A::Jump}}},
           {"next round, again and again",
            {{100, A::Speed, 4}, {1000, A::NextRound}, {5000, A::NextRound}, {9000, A::NextRound},
             {13000, A::NextRound}, {17000, A::NextRound}, {18000, A::Jump}, {18500, A::NextRound}}},
           {"paused jumps",
            {{100, A::Speed, 8}, {2000, A::Pause}, {2100, A::Jump}, {2200, A::Jump}, {2300, A::NextRound},
             {2400, A::Resume}, {20000, A::Pause}, {20050, A::NextRound}, {20100, A::Jump}, {20150, A::Resume},
             {40000, A::Pause}, {40100, A::Jump}, {40200, A::Jump}, {40300, A::Resume}}},
       }},
  };
  for (const auto& session : kSessions) {
    SCOPED_TRACE(session.name);
    const std::string recording = recordInSimulator(session.script);
    const std::string final = finalState(recording);
    ASSERT_FALSE(final.empty()) << recording;
    ASSERT_EQ(simulatorOutput(recording), final + "\n");
    for (const auto& [name, plan] : session.plans) {
      SCOPED_TRACE(name);
      EXPECT_EQ(watch(recording, plan), final);
    }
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

// Between two inputs the round runs on by itself at the pace chosen, as it
// did for the player: it neither stands still until the next input and then
// jumps to it, nor runs ahead of the wall.
TEST_F(ReplayViewing, TheRoundRunsOnBetweenInputsAtThePaceChosen) {
  std::ostringstream s;
  s << "dialogs 1500\nwait 2000\nmode versus\ncpuseed 5\ncpu B 2\nstage 1\n";
  for (int i = 0; i < 5; ++i) s << "wait 4000\nkey " << "ads"[i % 3] << "\n";
  s << "wait 2000\n";
  const std::string recording = recordInSimulator(s.str());
  for (const int rate : {1, 4}) {
    SCOPED_TRACE(rate);
    // The game time the screens' tasks have run to, at each look of the wall.
    std::vector<int64_t> seen;
    std::vector<Action> plan;
    if (rate != 1) plan.push_back({0, Action::Speed, rate});
    watch(recording, plan, [&](ReplayPlayer& player, int64_t wall) {
      if (wall > 4 * kTickMs && !player.jumping() && !player.finished()) seen.push_back(game().scheduler().now());
    });
    const size_t perSecond = 1000 / kTickMs;
    ASSERT_GT(seen.size(), 4 * perSecond);
    for (size_t i = 0; i + 2 < seen.size(); ++i) {
      ASSERT_GT(seen[i + 2], seen[i]) << "the round stood still at " << seen[i] << " ms";
      if (i + perSecond < seen.size()) {
        const int64_t ran = seen[i + perSecond] - seen[i];
        ASSERT_GE(ran, (1000 - kTickMs) * rate) << "from " << seen[i] << " ms";
        ASSERT_LE(ran, (1000 + kTickMs) * rate) << "from " << seen[i] << " ms";
      }
    }
  }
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
    SetUpForReplay();
    screens_->clock().useVirtualWall();
    ReplayPlayer player(*screens_, parsed);
    ReplayViewer viewer(player);
    player.onChanged = [&viewer] { viewer.refresh(); };
    player.onFinished = [&player] { player.returnToTitle(); };
    screens_->showTitle();
    viewer.show();
    player.start();
    // Into the first round.
    for (int i = 0; i < 3000 && !game().modeOf(Screen::Versus).roundActive; ++i) {
      screens_->clock().advanceWall(20);
      QCoreApplication::processEvents();
    }
    ASSERT_TRUE(game().modeOf(Screen::Versus).roundActive);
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
    const int64_t before = screens_->clock().now();
    screens_->clock().advanceWall(500);
    QCoreApplication::processEvents();
    EXPECT_EQ(screens_->clock().now(), before + 500);
    EXPECT_GT(game().scheduler().now(), before);
  }
}

// The same 10 minutes at engine speed, as `rindel --replay` plays them
// with a manual clock: the window's replay ends where rindel-sim's does.
TEST_F(ReplayViewing, ATenMinuteMixedSessionEndsAsInTheSimulator) {
  const std::string recording = recordInSimulator(tenMinuteMixedSession());
  const std::string final = finalState(recording);
  ASSERT_FALSE(final.empty());
  ASSERT_EQ(simulatorOutput(recording), final + "\n");
  EXPECT_EQ(replayInWindow(recording), final);
}

}  // namespace
}  // namespace rindel::ui::testing
