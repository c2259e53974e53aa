// The computer player: its scratch board settles like the real one, it plays
// only by keys a person could press, at its level's pace, and a seeded game
// against it replays.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "core/opponent/opponent.h"
#include "core/training/training.h"
#include "tests/core/board_fixture.h"
#include "sim/simulator.h"
#include "tests/core/sim_harness.h"

namespace rindel {
namespace {

using opponent::Seat;
using testing::runScript;

// --- the scratch board against the real one ---

using OpponentModel = board_test::BoardFixture;

// One tick of the board tasks, in timer order: the versus screen's side A,
// or the training screen, whose landing-row correction (timer 9) comes first.
void engineTick(Side side) {
  if (side.training()) landingRowCorrection(side);
  columnRunPass(side);
  gravityPass(side);
  mirrorPass(side);
  rowRunPass(side);
  if (!side.training()) {
    dropPass(side);  // side B's attack lands on board A
    landingRowCorrection(side);
  }
}

// Random boards with random pieces, gaps, mirrors and incoming attacks (in
// training, the stage clock's drop): the plan is only as good as its picture
// of what the board will do next.
TEST_F(OpponentModel, SettlesLikeTheBoard) {
  for (const bool training : {false, true}) {
    SCOPED_TRACE(training ? "training" : "versus");
    opponent::Rng rng(7);
    int runsSeen = 0, lossesSeen = 0;
    for (int trial = 0; trial < 400; ++trial) {
      ModeFlags& mode = training ? static_cast<ModeFlags&>(game.training) : game.match;
      mode.roundActive = 1;
      mode.boardsSettled = 1;
      SideState& st = training ? t() : a();
      st.board.clear();
      st.score = 0;
      st.pendingDrops.fill(0);
      b().pendingDrops.fill(0);
      for (int c = 1; c <= kColumns; ++c) {
        const int height = rng.below(10);
        for (int r = 1; r <= height; ++r) {
          // Mostly face parts, so runs and chains happen; now and then a gap.
          const int roll = rng.below(20);
          st.board.at(c, r) = roll == 0 ? Empty : roll < 12 ? 1 + rng.below(5) : 6 + rng.below(4);
        }
        st.landing(c) = height + 1;
        if (!training) st.drops(c) = rng.below(8) == 0 ? 1 + rng.below(2) : 0;
      }
      opponent::Position pos;
      pos.board = st.board;
      pos.landingRow = st.landingRow;
      pos.incoming = st.pendingDrops;
      pos.correctionFirst = training;
      opponent::Settled settled;
      const int column = 1 + rng.below(kColumns);
      const int32_t piece = 1 + rng.below(9);
      if (st.landing(column) <= 9) {
        opponent::place(pos, column, piece, settled);
        st.board.at(column, st.landing(column)) = piece;
        st.landing(column) += 1;
      }
      if (training && rng.below(3) == 0) {
        opponent::clockDrop(pos, settled);
        TrainingRound round = game.trainingRound();
        dropMirrors(round);
      }
      opponent::settle(pos, settled);
      for (int i = 0; i < settled.ticks && isSet(mode.roundActive); ++i) engineTick(training ? T() : A());

      SCOPED_TRACE("trial " + std::to_string(trial));
      ASSERT_EQ(settled.lost, !isSet(mode.roundActive));
      if (settled.lost) {
        ++lossesSeen;
        continue;
      }
      EXPECT_EQ(st.board.cells, pos.board.cells);
      EXPECT_EQ(st.landingRow, pos.landingRow);
      EXPECT_EQ(st.score, settled.points);
      if (!training) {
        EXPECT_EQ(b().pendingDrops, settled.sent);
      }
      runsSeen += settled.runs;
    }
    // The random boards really exercised runs and overflows.
    EXPECT_GT(runsSeen, 50);
    EXPECT_GT(lossesSeen, 0);
  }
}

// --- choosing a move ---

struct ChoiceCase {
  const char* name;
  board_test::Rows board;
  std::array<int32_t, kSlots> offer;
  std::array<int32_t, kSlots> slotCount;
  int slot;    // expected, 0 = any takeable slot
  int column;  // expected, 0 = wait (every column loses)
};

// Whatever the level, a used-up slot is never chosen, nor a column that
// would refuse the piece or lose the round; with nothing safe left the
// player waits, since the other side may still lose first.
TEST(OpponentChoice, NeverPicksWhatTheGameWouldRefuse) {
  const std::vector<ChoiceCase> cases = {
      {"only slot 6 and column 6 are left",
       {"123450", "234510", "345120", "451230", "512340", "123450", "234510", "345120", "451230"},
       {10, 10, 10, 10, 10, 2},
       {9, 9, 9, 9, 9, 4},
       6,
       6},
      {"a used-up slot still showing its last piece is not taken",
       {},
       {1, 10, 10, 10, 10, 3},
       {9, 9, 9, 9, 9, 2},
       6,
       -1},
      {"every column full to row 9: wait",
       {"123451", "234512", "345123", "451234", "512345", "123451", "234512", "345123", "451234"},
       {1, 2, 3, 4, 5, 1},
       {1, 1, 1, 1, 1, 1},
       0,
       0},
  };
  for (const ChoiceCase& k : cases) {
    for (int level = 1; level <= 3; ++level) {
      SCOPED_TRACE(std::string(k.name) + ", level " + std::to_string(level));
      SideState st;
      board_test::loadBoard(st, k.board.empty() ? board_test::Rows{"000000"} : k.board);
      opponent::Sight sight;
      sight.own.board = st.board;
      sight.own.landingRow = st.landingRow;
      sight.offer = k.offer;
      sight.slotCount = k.slotCount;
      sight.phase = PhaseWhat;
      sight.versus = true;
      sight.otherLanding.fill(1);
      opponent::Rng rng(1);
      const opponent::Plan plan = opponent::choose(sight, level, rng);
      if (k.slot != 0) {
        EXPECT_EQ(plan.slot, k.slot);
      }
      if (k.column >= 0) {
        EXPECT_EQ(plan.column, k.column);
      }
      if (plan.slot != 0) {
        EXPECT_NE(k.slotCount[plan.slot - 1], 9);
      }
    }
  }
}

// --- playing through the game's own keys ---

// What the game would do with a key at this moment: every press a computer
// player makes must act, or it would be pressing keys for nothing.
std::string refusalOf(Game& game, Seat seat, char key) {
  const bool training = seat == Seat::Training;
  const ModeFlags& mode = training ? static_cast<ModeFlags&>(game.training) : game.match;
  SideState& st = training ? game.training.side : seat == Seat::VersusA ? game.match.sideA : game.match.sideB;
  const bool sideA = seat != Seat::VersusB;
  const std::string own = sideA ? "ads" : "465";
  if (own.find(key) == std::string::npos) return "not its own key";
  if (!isSet(mode.roundActive) || !isSet(mode.boardsSettled)) return "board not live";
  const bool left = key == own[0], right = key == own[1];
  if (st.phase == PhaseWhat) {
    if (left && st.slotCursor == 1) return "slot cursor at the left edge";
    if (right && st.slotCursor == 6) return "slot cursor at the right edge";
    if (!left && !right && st.supply.count(st.slotCursor) == 9) return "used-up slot";
  } else if (st.phase == PhaseWhere) {
    if (left && st.columnCursor == 1) return "column cursor at the left edge";
    if (right && st.columnCursor == 6) return "column cursor at the right edge";
    if (!left && !right && st.landing(st.columnCursor) > 9) return "full column or the OUT ZONE";
  } else {
    return "between phases";
  }
  return "";
}

struct PaceCase {
  const char* name;
  std::string script;
  std::vector<Seat> seats;
};

// Over whole rounds, through refills, attack pauses and the stage clock:
// no press comes sooner after the previous one than its level allows, every
// press acts, and the players keep pressing until the round is over.
TEST(Opponent, PressesOnlyKeysThatActAtItsPace) {
  const std::string versus = std::string(testing::kVersusReady) + "dialogs 2000\n";
  // Right after the round starts, all but the last two pieces of each
  // side's supply are used up, so a refill comes early in every round.
  auto nearlyUsedUp = [](const std::string& sides) {
    std::string lines;
    for (char side : sides) {
      for (int s = 1; s <= 5; ++s) lines += std::string("slotcount ") + side + " " + std::to_string(s) + " 9\n";
      lines += std::string("slotcount ") + side + " 6 7\n";
    }
    return lines;
  };
  // A custom training stage that is never won and drops mirrors every 10 s.
  const std::string endless = std::string(testing::kTrainingReady) +
                              "open st15sl\nedit psc 99999\nedit ptm 10\nok\ndialogs 2000\ncpu A 3\nstage 15\n";
  const std::vector<PaceCase> cases = {
      {"level 1 against level 1", versus + "cpu A 1\ncpu B 1\nstage 1\n" + nearlyUsedUp("AB") + "wait 200000\n",
       {Seat::VersusA, Seat::VersusB}},
      {"level 2 against level 2", versus + "cpu A 2\ncpu B 2\nstage 13\n" + nearlyUsedUp("AB") + "wait 200000\n",
       {Seat::VersusA, Seat::VersusB}},
      {"level 3 against level 3", versus + "cpu A 3\ncpu B 3\nstage 1\n" + nearlyUsedUp("AB") + "wait 200000\n",
       {Seat::VersusA, Seat::VersusB}},
      {"level 3 on a training stage that never ends", endless + nearlyUsedUp("A") + "wait 200000\n", {Seat::Training}},
  };
  for (const PaceCase& k : cases) {
    SCOPED_TRACE(k.name);
    sim::Simulator sim;
    Game& game = sim.game();
    std::map<Seat, int64_t> last;
    std::map<Seat, int> slotsUsed, refills, presses, afterBothScored;
    int32_t lastTimeLeft = 0;
    int clockDrops = 0;
    game.opponents.onPress = [&](Seat seat, char key) {
      const int level = game.opponents.level(seat);
      const int64_t now = game.scheduler().now();
      if (last.count(seat)) {
        EXPECT_GE(now - last[seat], opponent::pressInterval(level)) << "at " << now;
      }
      last[seat] = now;
      const std::string refusal = refusalOf(game, seat, key);
      EXPECT_EQ(refusal, "") << "key " << key << " at " << now;
      ++presses[seat];
      const SideState& st = seat == Seat::Training ? game.training.side
                            : seat == Seat::VersusA ? game.match.sideA
                                                    : game.match.sideB;
      if (st.phase == PhaseWhat && (key == 's' || key == '5')) {
        // The slots' counters only rise within a round until the refill.
        int used = 0;
        for (int32_t n : st.supply.slotCount) used += n;
        if (used < slotsUsed[seat]) ++refills[seat];
        slotsUsed[seat] = used;
      }
      if (game.match.sideA.score > 0 && game.match.sideB.score > 0) ++afterBothScored[seat];
      if (seat == Seat::Training) {
        // The stage clock only counts down; a higher value means it ran out
        // and dropped a mirror into every column since the last press.
        if (game.training.timeLeft > lastTimeLeft) ++clockDrops;
        lastTimeLeft = game.training.timeLeft;
      }
    };
    const testing::SimResult result = runScript(k.script + "print\n", &sim);
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    for (Seat seat : k.seats) {
      EXPECT_GT(presses[seat], 50);
      // Every slot was used up and refilled, and the player went on.
      EXPECT_GT(refills[seat], 0);
    }
    if (k.seats.size() == 2) {
      // Both sides have cleared runs, so both have sat through attacks.
      EXPECT_GT(afterBothScored[Seat::VersusA] + afterBothScored[Seat::VersusB], 0);
    } else {
      EXPECT_GE(clockDrops, 3);
    }
  }
}

// The same script with the same seed is the same game, key for key; another
// seed is another game.
TEST(Opponent, SeededGameIsTheSameGameTwice) {
  auto play = [](int seed) {
    const std::string script = std::string(testing::kVersusReady) + "dialogs 2000\ncpuseed " + std::to_string(seed) +
                               "\ncpu A 1\ncpu B 2\nstage 6\nwait 90000\nprint\nstage 2\nwait 90000\nprint\n";
    sim::Simulator sim;
    std::string keys;
    sim.game().opponents.onPress = [&](Seat seat, char key) {
      keys += std::to_string(sim.game().scheduler().now()) + (seat == Seat::VersusA ? "A" : "B") + key + " ";
    };
    const testing::SimResult result = runScript(script, &sim);
    EXPECT_EQ(result.exitCode, 0) << result.errors;
    return std::make_pair(keys, result.last().dump());
  };
  const auto first = play(11);
  const auto again = play(11);
  EXPECT_FALSE(first.first.empty());
  EXPECT_EQ(first.first, again.first);
  EXPECT_EQ(first.second, again.second);
  EXPECT_NE(first.first, play(12).first);
}

// `cpu B off` hands side B back to a person at once: the computer presses
// nothing more, the person's keys act, and an idle person loses on time.
TEST(Opponent, OffReturnsControl) {
  sim::Simulator sim;
  int64_t lastB = -1;
  sim.game().opponents.onPress = [&](Seat seat, char) {
    if (seat == Seat::VersusB) lastB = sim.game().scheduler().now();
  };
  const testing::SimResult result = runScript(std::string(testing::kVersusReady) +
                                                  "dialogs 2000\ncpu A 3\ncpu B 3\nstage 1\nwait 8000\nprint\n"
                                                  "cpu B off\nprint\nwait 30000\nprint\n",
                                              &sim);
  ASSERT_EQ(result.exitCode, 0) << result.errors;
  EXPECT_EQ(result[0]["versus"]["B"]["cpu"], 3);
  EXPECT_EQ(result[1]["versus"]["B"]["cpu"], 0);
  EXPECT_GT(lastB, 0);
  EXPECT_LE(lastB, 8500);
  EXPECT_EQ(result[2]["versus"]["A"]["winCount"], 1);
  EXPECT_EQ(result[2]["versus"]["B"]["winCount"], 0);
  EXPECT_FALSE(sim.game().scheduler().enabled(Screen::Versus, opponent::kVersusTimerB));

  // A person's key for side B acts again once the computer is off.
  const testing::SimResult person = runScript(std::string(testing::kVersusReady) +
                                              "cpu B 2\ncpu B off\nstage 1\nwait 200\nkey 6\nprint\n");
  EXPECT_EQ(person.last()["versus"]["B"]["slotCursor"], 4);
}

// While the computer plays a side, a person's keys for that side go nowhere,
// so a stray key cannot spoil its move; the other side's keys still act, and
// the computer's own presses still reach its side.
TEST(Opponent, APersonsKeysSkipTheComputersSide) {
  struct Case {
    const char* script;  // up to a round in progress
    Seat seat;
    char key;            // moves that seat's cursor to the right
    int side;            // the side that key belongs to (0 = A, 1 = B)
  };
  const std::vector<Case> cases = {
      {"wait 500\nmode versus\nstage 1\nwait 100\n", Seat::VersusB, '6', 1},
      {"wait 500\nmode versus\nstage 1\nwait 100\n", Seat::VersusA, 'd', 0},
      {"wait 500\nmode training\nstage 1\nwait 100\n", Seat::Training, 'd', 0},
  };
  for (const Case& tc : cases) {
    SCOPED_TRACE(tc.script);
    sim::Simulator sim;
    ASSERT_EQ(runScript(tc.script, &sim).exitCode, 0);
    Game& game = sim.game();
    const bool training = tc.seat == Seat::Training;
    const Screen screen = training ? Screen::Training : Screen::Versus;
    SideState& own = training ? game.training.side : tc.side == 0 ? game.match.sideA : game.match.sideB;
    game.opponents.setLevel(game, tc.seat, 2);

    game.playerKey(screen, tc.key);
    EXPECT_EQ(own.slotCursor, 3) << "a person's key moved the computer's side";
    game.keyPress(screen, tc.key);
    EXPECT_EQ(own.slotCursor, 4) << "the computer's own press did not act";
    if (!training) {
      SideState& other = tc.side == 0 ? game.match.sideB : game.match.sideA;
      game.playerKey(screen, tc.side == 0 ? '6' : 'd');
      EXPECT_EQ(other.slotCursor, 4) << "the person's own side stopped taking keys";
    }
    game.opponents.setLevel(game, tc.seat, 0);
    game.playerKey(screen, tc.key);
    EXPECT_EQ(own.slotCursor, 5) << "the side did not come back to the person";
  }
}

// Bad lines are reported with their number and change nothing; on the title
// screen there is no side to give to the computer, so the command is refused.
TEST(Opponent, BadCommandsAreReported) {
  const std::vector<std::pair<std::string, std::string>> bad = {
      {"cpu C 1", "expected side A or B"},
      {"cpu A 4", "expected level 1, 2, 3 or off"},
      {"cpu A", "expected 2 argument(s)"},
      {"cpuseed -1", "out of range, expected a seed of 0 or more"},
      {"cpuseed x", "expected a number"},
  };
  for (const auto& [line, why] : bad) {
    SCOPED_TRACE(line);
    const testing::SimResult r = runScript(std::string(testing::kVersusReady) + "print\n" + line + "\nprint\n");
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_EQ(r.prints.size(), 1u);
    EXPECT_NE(r.errors.find("line 4: " + why), std::string::npos) << r.errors;
  }
  const testing::SimResult training = runScript(std::string(testing::kTrainingReady) + "cpu B 1\n");
  EXPECT_EQ(training.exitCode, 2);
  EXPECT_NE(training.errors.find("side A only"), std::string::npos);

  const testing::SimResult title = runScript("wait 500\ncpu A 1\nprint\nmode versus\nprint\n");
  ASSERT_EQ(title.exitCode, 0);
  ASSERT_EQ(testing::eventsOf(title, "refused").size(), 1u);
  EXPECT_EQ(title.last()["versus"]["A"]["cpu"], 0);
}

// The desktop's menu choice waits for the next round of its own screen.
TEST(Opponent, MenuChoiceJoinsAtTheNextRound) {
  board_test::RecordingFrontend frontend;
  Game game(frontend, "/rindel");
  game.opponents.chooseLevel(Seat::VersusB, 2);
  game.opponents.chooseLevel(Seat::Training, 3);
  EXPECT_EQ(game.opponents.level(Seat::VersusB), 0);
  EXPECT_FALSE(game.scheduler().enabled(Screen::Versus, opponent::kVersusTimerB));
  game.loadStage(Screen::Versus, 1);
  EXPECT_EQ(game.opponents.level(Seat::VersusB), 2);
  EXPECT_TRUE(game.scheduler().enabled(Screen::Versus, opponent::kVersusTimerB));
  EXPECT_EQ(game.opponents.level(Seat::Training), 0);  // the training screen's round has not started
  game.opponents.chooseLevel(Seat::VersusB, 0);
  game.loadStage(Screen::Versus, 2);
  EXPECT_EQ(game.opponents.level(Seat::VersusB), 0);
  EXPECT_FALSE(game.scheduler().enabled(Screen::Versus, opponent::kVersusTimerB));
}

}  // namespace
}  // namespace rindel
