// Every periodic task names the parts of the game that decide what its run
// does (Task::reads, core/match/parts.h); the quiet tasks keep a task known
// to change nothing through a change of the other parts. A part forgotten
// there would leave a task skipped that should act: a countdown that stops,
// a slot that no longer follows its piece, a round that never goes on.
//
// So every task is run on game states met in play (the scenario scripts
// and random games on the virtual clock), and again on the same states with
// parts it does not name taken from another such state, one part at a time
// and all at once. It must change something on both or on neither, leave
// the parts it names the same on both, and tell the world the same events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "core/match/game.h"
#include "core/match/parts.h"
#include "core/navigation/game_parts.h"
#include "core/navigation/navigation.h"
#include "core/report/event_log.h"
#include "sim/simulator.h"
#include "tests/core/sim_harness.h"

namespace rindel {
namespace {

constexpr Screen kScreens[] = {Screen::Title, Screen::Pictures, Screen::Versus, Screen::Training};

const char* partName(int bit) {
  static const char* const names[] = {
      "animation",     "title faces", "shell",          "versus rules",        "versus countdowns",
      "versus slots",  "versus view", "training rules", "training countdowns", "training slots",
      "training view", "screens",     "events"};
  return bit >= 0 && bit < part::kCount ? names[bit] : "?";
}

std::string partNames(uint32_t parts) {
  std::string names;
  for (int bit = 0; bit < part::kCount; ++bit) {
    if ((parts & (1u << bit)) == 0) continue;
    if (!names.empty()) names += ", ";
    names += partName(bit);
  }
  return names.empty() ? "none" : names;
}

// A random game: both modes, keys, waits short and long (countdowns and the
// stage clock run out), the test fixtures (boards, runs to clear, drops,
// slot counters, every slot used up, a score past the norm), pauses, stage
// changes, the sound switches and the character, leaving to the title, a
// computer player now and then.
std::string randomGame(uint32_t seed, bool trainingFirst) {
  std::mt19937 rng(seed);
  auto pick = [&rng](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::ostringstream s;
  bool training = trainingFirst;
  s << "dialogs 300\ncpuseed " << seed << "\nwait 500\n";
  // A stage: in training stage 1, or the custom stage with a stage clock
  // of a few seconds (it runs out, and a row of mirrors drops, often).
  auto stage = [&] {
    if (!training) {
      s << "stage " << pick(1, 15) << "\n";
    } else if (pick(0, 1) == 0) {
      s << "stage 1\n";
    } else {
      s << "open st15sl\nedit ptm " << pick(1, 4) << "\nok\nstage 15\n";
    }
  };
  auto enter = [&] {
    s << (training ? "mode training\n" : "mode versus\n");
    stage();
  };
  enter();
  for (int step = 0; step < 200; ++step) {
    const char* side = training || pick(0, 1) == 0 ? "A" : "B";
    const int what = pick(0, 99);
    if (what < 40) {
      static const char kKeys[] = {'a', 'd', 's', 's', '4', '6', '5', '5'};
      s << "key " << kKeys[pick(0, 7)] << "\n";
    } else if (what < 70) {
      s << "wait " << pick(30, 900) << "\n";
    } else if (what < 73) {
      // Long enough for a countdown or the stage clock to run out; a new
      // round follows.
      s << "wait " << pick(3000, 15000) << "\n";
      stage();
    } else if (what < 76) {
      s << "put " << side << " " << pick(1, 6) << " " << pick(1, 10) << " " << pick(0, 10) << "\n";
    } else if (what < 78) {
      s << "landing " << side << " " << pick(1, 6) << " " << pick(1, 11) << "\n";
    } else if (what < 80) {
      s << "drops " << side << " " << pick(1, 6) << " " << pick(0, 2) << "\n";
    } else if (what < 81) {
      s << "slotcount " << side << " " << pick(1, 6) << " " << pick(1, 9) << "\n";
    } else if (what < 82) {
      for (int slot = 1; slot <= 6; ++slot) s << "slotcount " << side << " " << slot << " 9\n";  // all used up
    } else if (what < 83) {
      s << "refillforward " << side << " " << pick(0, 1) << "\n";
    } else if (what < 84) {
      s << "setscore " << side << " " << (pick(0, 1) == 0 ? 0 : 99999) << "\n";
    } else if (what < 85) {
      // Four of a face part in a column or a row: a run to clear.
      const int code = pick(1, 6), c = pick(1, 3), r = pick(1, 6);
      const bool column = pick(0, 1) == 0;
      for (int k = 0; k < 4; ++k) {
        s << "put " << side << " " << (column ? c : c + k) << " " << (column ? r + k : r) << " " << code << "\n";
      }
    } else if (what < 87) {
      s << "pause\n";
    } else if (what < 89) {
      static const char* const kItems[] = {"bon1", "boff1", "won1", "woff1", "playP1", "playP2"};
      s << "menu " << kItems[pick(0, 5)] << "\n";
    } else if (what < 92) {
      stage();
    } else if (what < 94) {
      s << "cpu A " << pick(1, 3) << "\nwait " << pick(1000, 6000) << "\ncpu A off\n";
    } else if (what < 96) {
      s << "ok\n";
    } else {
      s << "title\nwait " << pick(0, 1200) << "\n";
      training = pick(0, 1) == 0;
      enter();
    }
  }
  return s.str();
}

constexpr uint32_t kBlinks = part::kAnimation | part::kTitleFaces | part::kVersusSlots | part::kVersusCountdowns |
                             part::kTrainingSlots | part::kTrainingCountdowns;

// The states the game passes through, before and after each task (so also
// the one each input left).
std::vector<GameParts> statesMet() {
  std::vector<std::string> scripts = {testing::dataScript("scenarios/run_scores_and_attacks.txt"),
                                      testing::dataScript("scenarios/take_then_place.txt"),
                                      testing::dataScript("scenarios/two_attacks_on_one_column.txt")};
  for (uint32_t seed = 1; seed <= 10; ++seed) scripts.push_back(randomGame(seed, seed % 2 == 0));
  std::vector<GameParts> states;
  for (const std::string& script : scripts) {
    sim::Simulator sim(".");
    GameParts last;
    last.take(sim.game(), sim.navigation(), sim.eventLog());
    states.push_back(last);
    // The blinks of an idle game (the frames, the slots, the faces, the
    // countdowns) make most of the states and differ little: one in eight
    // of those is kept, every other change.
    int blinks = 0;
    const auto changed = [&] {
      const uint32_t parts = last.update(sim.game(), sim.navigation(), sim.eventLog()) & part::kGame;
      if ((parts & ~kBlinks) != 0) return true;
      return parts != 0 && ++blinks % 8 == 0;
    };
    sim.game().scheduler().changesNothing = [&](Screen, const Task&) {
      if (changed()) states.push_back(last);
      return false;  // asked before every task: it runs
    };
    sim.game().scheduler().afterTask = [&](Screen) {
      if (changed()) states.push_back(last);
    };
    std::istringstream in(script);
    std::ostringstream out, err;
    EXPECT_EQ(sim.run(in, out, err), 0) << err.str();
  }
  return states;
}

// A game of its own to run single tasks on, with any state put into it.
struct Runner {
  Frontend silent;
  report::EventLog log{[this] { return game.scheduler().now(); }};
  report::LoggedFrontend frontend{silent, log};
  Game game{frontend, "/tmp"};
  Navigation navigation{game};

  struct Outcome {
    uint32_t changed = 0;
    GameParts after;
    std::vector<std::string> events;
  };
  // Runs `task` on the state `base`, with the parts `taken` put in from
  // `other` when given.
  Outcome run(Task& task, const GameParts& base, const GameParts* other = nullptr, uint32_t taken = 0) {
    base.putInto(game, part::kGame);
    if (other != nullptr) other->putInto(game, taken);
    log.take();
    Outcome o;
    o.after.take(game, navigation, log);
    task.run();
    o.changed = o.after.update(game, navigation, log);
    o.events = log.take();
    return o;
  }
};

TEST(TaskParts, EveryTaskDependsOnlyOnThePartsItNames) {
  const std::vector<GameParts> states = statesMet();
  ASSERT_GT(states.size(), 1000u);
  Runner runner;
  std::mt19937 rng(7);
  constexpr size_t kBases = 60;  // of those it changed nothing on, and as many it changed something on
  constexpr int kOthers = 2;     // states of each kind the parts it does not name come from
  for (Screen form : kScreens) {
    for (Task& task : runner.game.tasks(form)) {
      // A task that names every part has none to change under it.
      const uint32_t unnamed = ~task.reads & part::kGame;
      if (unnamed == 0) continue;
      const std::string what = std::string(formName(form)) + " task " + std::to_string(task.timer);
      // The states it changes nothing on and those it changes something on:
      // a part forgotten often shows only on a few of the latter (a round
      // won, every slot used up), so both kinds are bases and sources.
      std::vector<size_t> kinds[2];
      for (size_t i = 0; i < states.size(); ++i) kinds[runner.run(task, states[i]).changed == 0 ? 0 : 1].push_back(i);
      // Each changes something on some state, so that a part it reads on
      // its way to a change is seen missing. But the training screen's
      // PAUSE: its board is never left unsettled between two tasks while
      // its round runs, so the labels change only at the round's start.
      const bool pauseOfTraining = form == Screen::Training && task.timer == 35;
      EXPECT_TRUE(!kinds[1].empty() || pauseOfTraining) << what << " changes nothing on any state met";
      uint32_t perturbed = 0;       // parts changed under it at least once
      uint32_t perturbedQuiet = 0;  // ... on a state where it changed nothing
      int failures = 0;
      for (const std::vector<size_t>& bases : kinds) {
        for (size_t b = 0; b < std::min(kBases, bases.size()) && failures < 5; ++b) {
          const size_t base = bases[b * bases.size() / std::min(kBases, bases.size())];
          const Runner::Outcome own = runner.run(task, states[base]);
          std::vector<size_t> others;
          for (const std::vector<size_t>& from : kinds) {
            for (int k = 0; k < kOthers && !from.empty(); ++k) {
              others.push_back(from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)]);
            }
          }
          for (size_t other : others) {
            const uint32_t differ = states[base].differsFrom(states[other]) & unnamed;
            // Each part it does not name on its own, then all of them together.
            std::vector<uint32_t> trials;
            for (int bit = 0; bit < part::kCount; ++bit) {
              if ((differ & (1u << bit)) != 0) trials.push_back(1u << bit);
            }
            if (trials.size() > 1) trials.push_back(differ);
            for (uint32_t taken : trials) {
              const Runner::Outcome mixed = runner.run(task, states[base], &states[other], taken);
              perturbed |= taken;
              if (own.changed == 0) perturbedQuiet |= taken;
              const uint32_t namedDiffer = own.after.differsFrom(mixed.after) & task.reads & part::kGame;
              const bool sameQuiet = (own.changed == 0) == (mixed.changed == 0);
              if (sameQuiet && namedDiffer == 0 && own.events == mixed.events) continue;
              ++failures;
              ADD_FAILURE() << what << ", which names " << partNames(task.reads) << ", run on state " << base
                            << " with " << partNames(taken) << " of state " << other << ": it changed "
                            << partNames(own.changed) << " on the one and " << partNames(mixed.changed)
                            << " on the other"
                            << (namedDiffer != 0 ? ", and left " + partNames(namedDiffer) + " otherwise" : "")
                            << (own.events != mixed.events ? ", with other events" : "");
            }
          }
        }
      }
      // Every part it does not name was changed under it, also while it was
      // quiet (a task that always changes something is never quiet).
      EXPECT_EQ(perturbed, unnamed) << what << ": never changed under it: " << partNames(unnamed & ~perturbed);
      if (!kinds[0].empty()) {
        EXPECT_EQ(perturbedQuiet, unnamed)
            << what << ": never changed under it while quiet: " << partNames(unnamed & ~perturbedQuiet);
      }
    }
  }
}

}  // namespace
}  // namespace rindel
