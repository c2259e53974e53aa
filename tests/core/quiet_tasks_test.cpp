// The tasks known to change nothing: a quiet task is skipped only on the
// very game it was found quiet on, whatever changed it since (a switch, a
// hold, a task that is run without being compared).
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/match/game.h"
#include "core/navigation/navigation.h"
#include "core/navigation/quiet_tasks.h"
#include "core/report/event_log.h"

namespace rindel {
namespace {

constexpr Screen kScreens[] = {Screen::Title, Screen::Pictures, Screen::Versus, Screen::Training};

// A game whose tasks are all switched off, for tasks of the test's own.
struct QuietGame {
  Frontend frontend;
  report::EventLog log{[this] { return game.scheduler().now(); }};
  Game game{frontend, "/tmp"};
  Navigation navigation{game};

  QuietGame() {
    for (Screen form : kScreens) {
      for (const Task& task : game.tasks(form)) game.setTaskEnabled(form, task.timer, false);
    }
  }
  // Makes the task `timer` of `form` run `run` every `periodMs`.
  void use(Screen form, int timer, int periodMs, std::function<void()> run) {
    Task* task = game.task(form, timer);
    ASSERT_NE(task, nullptr);
    task->periodMs = periodMs;
    task->run = std::move(run);
    game.setTaskEnabled(form, timer, true);
  }
};

// What a task did besides the rules' state: each counts as a change, so the
// task is not quiet and every other task counts again.
struct SwitchCase {
  const char* name;
  std::function<void(Game&)> before;  // how the game stands when the task runs
  std::function<void(Game&)> change;  // what the task does on its second run
  bool changes;
};

const SwitchCase kSwitchCases[] = {
    {"nothing", [](Game&) {}, [](Game&) {}, false},
    {"switches a task on", [](Game&) {}, [](Game& g) { g.setTaskEnabled(Screen::Training, 13, true); }, true},
    {"switches a task off", [](Game& g) { g.setTaskEnabled(Screen::Training, 13, true); },
     [](Game& g) { g.setTaskEnabled(Screen::Training, 13, false); }, true},
    {"holds a screen", [](Game&) {}, [](Game& g) { g.scheduler().hold(Screen::Training, true); }, true},
    {"lets a screen go", [](Game& g) { g.scheduler().hold(Screen::Training, true); },
     [](Game& g) { g.scheduler().hold(Screen::Training, false); }, true},
};

class QuietSwitches : public ::testing::TestWithParam<SwitchCase> {};

TEST_P(QuietSwitches, ASwitchOrAHoldIsAChange) {
  const SwitchCase& c = GetParam();
  QuietGame q;
  QuietTasks quiet(q.game, q.navigation, q.log);
  c.before(q.game);
  int runs = 0;
  q.use(Screen::Title, 2, 100, [&] {
    if (++runs == 2) c.change(q.game);
  });
  const Task* task = q.game.task(Screen::Title, 2);
  std::vector<bool> changed;  // what the checks after the test's task said
  q.game.scheduler().afterTask = [&](Screen) {
    const bool change = quiet.afterTask();
    if (q.game.scheduler().lastRun() == task) changed.push_back(change);
  };
  q.game.scheduler().advanceTo(q.game.scheduler().now() + 300);
  // The first run is the first look. A second run that changed something
  // is followed by a third, which finds the game as the second left it; one
  // that changed nothing leaves the task quiet, and the third tick passes.
  const std::vector<bool> expected = c.changes ? std::vector<bool>{true, true, false} : std::vector<bool>{true, false};
  EXPECT_EQ(changed, expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuietSwitches, ::testing::ValuesIn(kSwitchCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

// A task of an unchecked screen changes, now and then, what a compared task
// reads. Played with the quiet tasks and without: the compared task shows
// the change at the same tick (also between the moments the wake is asked
// for), and once the unchecked task has moved it, the wake named is the
// compared task's next tick (the unchecked screen
// does not wake the program itself; between its changes the compared task
// is quiet and no wake is named).
TEST(QuietUnchecked, AChangeByAnUncheckedTaskMakesTheQuietOnesCountAgain) {
  struct Step {
    int32_t phase;
    Pic face;
    int64_t wake;
  };
  auto play = [](bool withQuiet) {
    QuietGame q;
    std::unique_ptr<QuietTasks> quiet;
    if (withQuiet) {
      quiet = std::make_unique<QuietTasks>(q.game, q.navigation, q.log);
      quiet->unchecked = [](Screen form) { return form == Screen::Versus || form == Screen::Training; };
      q.game.scheduler().afterTask = [&quiet](Screen) { quiet->afterTask(); };
    }
    Game& game = q.game;
    // The compared task shows the phase; the unchecked one moves it every
    // seventh run, after the compared task's tick (its screen comes later).
    q.use(Screen::Title, 2, 100, [&game] { game.shell.face1 = Pic(1 + game.shell.animationPhase % 8); });
    q.use(Screen::Versus, 13, 100, [&game, n = 0]() mutable {
      if (++n % 7 == 0) ++game.shell.animationPhase;
    });
    std::vector<Step> steps;
    const auto seen = [](Screen form) { return form == Screen::Title; };
    for (int i = 0; i < 60; ++i) {
      game.scheduler().advanceTo(game.scheduler().now() + 100);
      // The wake is asked for only now and then (as after a wake-up that
      // ran several ticks): in between, a skip is decided on its own.
      const bool ask = i % 7 == 3 || i % 7 == 6;
      const int64_t wake = !ask ? -1 : quiet ? quiet->nextDue(seen) : game.scheduler().nextDue(seen);
      steps.push_back({game.shell.animationPhase, game.shell.face1, wake});
    }
    return steps;
  };
  const std::vector<Step> every = play(false);
  const std::vector<Step> skipping = play(true);
  ASSERT_EQ(skipping.size(), every.size());
  bool slept = false;
  for (size_t i = 0; i < every.size(); ++i) {
    EXPECT_EQ(skipping[i].phase, every[i].phase) << "step " << i;
    EXPECT_EQ(skipping[i].face, every[i].face) << "step " << i;
    const int64_t nextTick = 100 * (int64_t(i) + 2);
    if (i > 0 && every[i].phase != every[i - 1].phase && skipping[i].wake != -1) {
      EXPECT_EQ(skipping[i].wake, nextTick) << "step " << i;
    }
    slept = slept || skipping[i].wake > nextTick;
  }
  EXPECT_TRUE(slept) << "the compared task is never quiet";
}

}  // namespace
}  // namespace rindel
