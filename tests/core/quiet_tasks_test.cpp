// The tasks known to change nothing: a quiet task is skipped only on a game
// that differs from the one it was found quiet on in none of the parts it
// depends on, whatever changed it since (a switch, a hold, a task that is
// run without being compared); and how a change is told part by part.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/match/game.h"
#include "core/match/parts.h"
#include "core/navigation/game_parts.h"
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
  // Makes the task `timer` of `form` run `run` every `periodMs`, reading
  // `reads` (every part unless named).
  void use(Screen form, int timer, int periodMs, std::function<void()> run, uint32_t reads = part::kEverything) {
    Task* task = game.task(form, timer);
    ASSERT_NE(task, nullptr);
    task->periodMs = periodMs;
    task->run = std::move(run);
    task->reads = reads;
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

// Each field a task can change is found in its part: compared, taken, and
// put back into a game, the same part and no other.
struct PartCase {
  const char* name;
  std::function<void(QuietGame&)> change;
  uint32_t parts;
};

const PartCase kPartCases[] = {
    {"a frame's still", [](QuietGame& q) { q.game.shell.pieceFrameVariant[3] = 'b'; }, part::kAnimation},
    {"the animation's step", [](QuietGame& q) { q.game.shell.animationPhase = 2; }, part::kAnimation},
    {"a face's expression", [](QuietGame& q) { q.game.shell.faceFrameVariant[2] = 'c'; }, part::kAnimation},
    {"a title face", [](QuietGame& q) { q.game.shell.face2 = faceStill(2, 'c'); }, part::kTitleFaces},
    {"a player's file", [](QuietGame& q) { q.game.shell.playerFile[1] = "/elsewhere/TOVA1.wav"; }, part::kShell},
    {"the buttons", [](QuietGame& q) { q.game.shell.buttonsEnabled = true; }, part::kShell},
    {"a WHAT second", [](QuietGame& q) { q.game.match.sideB.whatTime = 4; }, part::kVersusCountdowns},
    {"a WHERE second", [](QuietGame& q) { q.game.match.sideA.whereTime = 7; }, part::kVersusCountdowns},
    {"a WHERE label", [](QuietGame& q) { q.game.versusView.A.whereTimeLabel = "3"; }, part::kVersusCountdowns},
    {"a slot's still", [](QuietGame& q) { q.game.versusView.B.slotFrame[5] = pieceStill(2, 'b'); }, part::kVersusSlots},
    {"a slot's frame", [](QuietGame& q) { q.game.versusView.A.slotPicture[0] = pieceFrame(4); }, part::kVersusSlots},
    {"a board's cell", [](QuietGame& q) { q.game.match.sideA.board.at(2, 1) = Eye; }, part::kVersusRules},
    {"the boards settled", [](QuietGame& q) { q.game.match.boardsSettled = true; }, part::kVersusRules},
    {"a slot's counter", [](QuietGame& q) { q.game.match.sideB.supply.count(3) = 5; }, part::kVersusRules},
    {"a cell's picture", [](QuietGame& q) { q.game.versusView.B.cell(1, 1) = pieceStill(7, 'a'); }, part::kVersusView},
    {"a score label", [](QuietGame& q) { q.game.versusView.A.score = "100"; }, part::kVersusView},
    {"a countdown's colour", [](QuietGame& q) { q.game.versusView.A.whatColor = Color::Green; }, part::kVersusView},
    {"the stage clock", [](QuietGame& q) { q.game.training.timeLeft = 40; }, part::kTrainingCountdowns},
    {"a training WHAT second", [](QuietGame& q) { q.game.training.side.whatTime = 2; }, part::kTrainingCountdowns},
    {"the stage clock's label", [](QuietGame& q) { q.game.trainingView.stageTimeLabel = "40"; },
     part::kTrainingCountdowns},
    {"a training slot", [](QuietGame& q) { q.game.trainingView.A.slotFrame[2] = pieceStill(5, 'c'); },
     part::kTrainingSlots},
    {"the training board", [](QuietGame& q) { q.game.training.side.board.at(6, 9) = MirrorDown; },
     part::kTrainingRules},
    {"the norm", [](QuietGame& q) { q.game.training.normScore = 10; }, part::kTrainingRules},
    {"the character's name", [](QuietGame& q) { q.game.trainingView.characterName = "LIRRA"; }, part::kTrainingView},
    {"a result dialog's face", [](QuietGame& q) { q.game.trainingResult.wonFace = faceStill(2, 'a'); },
     part::kTrainingView},
    {"a switch", [](QuietGame& q) { q.game.setTaskEnabled(Screen::Versus, 13, true); }, part::kScreens},
    {"an event", [](QuietGame& q) { q.log.message("a message"); }, part::kEvents},
    {"a countdown and a slot",
     [](QuietGame& q) {
       q.game.versusView.A.whatTimeLabel = "9";
       q.game.versusView.A.slotFrame[1] = pieceStill(3, 'c');
     },
     part::kVersusCountdowns | part::kVersusSlots},
};

class GamePartsOf : public ::testing::TestWithParam<PartCase> {};

TEST_P(GamePartsOf, AChangeIsFoundInItsPartAndPutBackAlone) {
  const PartCase& c = GetParam();
  QuietGame q;
  GameParts before;
  before.take(q.game, q.navigation, q.log);
  c.change(q);
  GameParts after = before;
  EXPECT_EQ(after.update(q.game, q.navigation, q.log), c.parts);
  EXPECT_EQ(after.update(q.game, q.navigation, q.log), 0u) << "what changed was not taken";
  EXPECT_EQ(after.differsFrom(before), c.parts);
  EXPECT_EQ(before.differsFrom(after), c.parts);
  // Every other part put back changes nothing; the part itself puts the
  // game back as it was (but the screens and events, not the game's own).
  before.putInto(q.game, part::kGame & ~c.parts);
  GameParts now = after;
  EXPECT_EQ(now.update(q.game, q.navigation, q.log), 0u);
  before.putInto(q.game, c.parts);
  now = before;
  EXPECT_EQ(now.update(q.game, q.navigation, q.log), c.parts & ~part::kGame);
}

INSTANTIATE_TEST_SUITE_P(Cases, GamePartsOf, ::testing::ValuesIn(kPartCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

// A quiet task and a task that changes one part at every tick (it runs
// first: its screen comes first). The quiet one runs once (the first look
// finds it changing nothing) and stays quiet through changes of parts it
// does not read; a change of one it reads makes it run at every tick.
struct ReadCase {
  const char* name;
  uint32_t reads;                               // what the quiet task reads
  std::function<void(QuietGame&, int)> change;  // what the other one changes at its n-th run
  bool runsAgain;
};

const ReadCase kReadCases[] = {
    {"the rules through the animation", part::kVersusRules,
     [](QuietGame& q, int n) { q.game.shell.animationPhase = n % 4; }, false},
    {"the rules through a countdown", part::kVersusRules,
     [](QuietGame& q, int n) { q.game.match.sideA.whatTime = 10 - n % 10; }, false},
    {"the rules through a slot", part::kVersusRules,
     [](QuietGame& q, int n) { q.game.versusView.A.slotFrame[0] = pieceStill(1 + n % 3, 'a'); }, false},
    {"the rules through an event", part::kVersusRules, [](QuietGame& q, int n) { q.log.message(std::to_string(n)); },
     false},
    {"the rules through a board", part::kVersusRules,
     [](QuietGame& q, int n) { q.game.match.sideB.board.at(1, 1) = n % 2 == 0 ? Eye : Nose; }, true},
    {"a countdown through it", part::kVersusRules | part::kVersusCountdowns,
     [](QuietGame& q, int n) { q.game.match.sideA.whatTime = 10 - n % 10; }, true},
    {"a slot through the animation", part::kVersusSlots | part::kAnimation,
     [](QuietGame& q, int n) { q.game.shell.animationPhase = n % 4; }, true},
    {"everything through the animation", part::kEverything,
     [](QuietGame& q, int n) { q.game.shell.animationPhase = n % 4; }, true},
    {"everything through an event", part::kEverything, [](QuietGame& q, int n) { q.log.message(std::to_string(n)); },
     true},
};

class QuietReads : public ::testing::TestWithParam<ReadCase> {};

TEST_P(QuietReads, AQuietTaskCountsAgainOnlyAfterAChangeOfWhatItReads) {
  const ReadCase& c = GetParam();
  QuietGame q;
  QuietTasks quiet(q.game, q.navigation, q.log);
  q.game.scheduler().afterTask = [&quiet](Screen) { quiet.afterTask(); };
  int n = 0;
  q.use(Screen::Title, 2, 100, [&] { c.change(q, ++n); });
  int runs = 0;
  Game& game = q.game;
  q.use(
      Screen::Versus, 13, 100,
      [&] {
        ++runs;
        game.match.sideA.score = game.match.sideA.winCount;
      },
      c.reads);
  game.scheduler().advanceTo(1000);
  EXPECT_EQ(runs, c.runsAgain ? 10 : 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, QuietReads, ::testing::ValuesIn(kReadCases), [](const auto& info) {
  std::string name = info.param.name;
  for (char& ch : name) ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

}  // namespace
}  // namespace rindel
