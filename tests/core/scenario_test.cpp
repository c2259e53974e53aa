// Whole rounds played from keys alone, and the engine left running for hours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "sim/simulator.h"
#include "tests/core/sim_harness.h"

using rindel::testing::dataScript;
using rindel::testing::eventsOf;
using rindel::testing::runScript;

namespace {

// Player 1 scores a run of four eyes and board B receives the mirror; the
// script says how (tests/data/scenarios/run_scores_and_attacks.txt). (A
// single drop is delivered in the tick that found the run, so "PAUSE" comes
// and goes within that tick.)
TEST(VersusScenario, ARunScoresAndAttacks) {
  auto r = runScript(dataScript("scenarios/run_scores_and_attacks.txt"));
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  bool sawDrop = false;
  for (const auto& p : r.prints) {
    const auto& v = p["versus"];
    if (v["B"]["board"][1].get<std::string>()[0] == '7' || v["B"]["board"][9].get<std::string>()[0] == '7') {
      sawDrop = true;
    }
  }
  const auto& end = r.last()["versus"];
  EXPECT_EQ(end["A"]["score"], 100);
  EXPECT_EQ(end["A"]["scoreLabel"], "100");
  EXPECT_EQ(end["A"]["board"][9].get<std::string>()[0], '0');
  EXPECT_TRUE(sawDrop);
  EXPECT_EQ(end["B"]["pendingDrops"], nlohmann::json({0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(end["boardsIdle"], 1);
  EXPECT_EQ(end["pause"][0], "");
  EXPECT_EQ(end["roundActive"], 1);
  bool voice = false;
  for (const auto& e : eventsOf(r, "sound")) voice = voice || (e["player"] == "MediaP1mw" && e["op"] == "play");
  EXPECT_TRUE(voice);
}

// Two attacks on the same column in one tick: board B is owed two mirrors
// in its column 1; the second waits for the first to fall, and meanwhile
// "PAUSE" covers both sides (tests/data/scenarios/two_attacks_on_one_column.txt).
TEST(VersusScenario, TwoAttacksOnOneColumnShowThePause) {
  auto r = runScript(dataScript("scenarios/two_attacks_on_one_column.txt"));
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  int pausedAt = -1;
  for (size_t i = 0; i < r.prints.size(); ++i) {
    if (r[i]["versus"]["pause"] == nlohmann::json({"PAUSE", "PAUSE", "PAUSE", "PAUSE"})) {
      pausedAt = static_cast<int>(i);
      break;
    }
  }
  ASSERT_GE(pausedAt, 0) << "the pause never showed";
  const auto& paused = r[pausedAt]["versus"];
  EXPECT_EQ(paused["boardsIdle"], 0);
  EXPECT_EQ(paused["A"]["score"], 700);  // nine eyes (600) and four in row 1 (100)
  EXPECT_EQ(paused["B"]["pendingDrops"][0], 1);
  const auto& after = r[pausedAt + 1]["versus"];
  EXPECT_EQ(after["pause"], nlohmann::json({"", "", "", ""}));
  EXPECT_EQ(after["boardsIdle"], 1);
  EXPECT_EQ(after["B"]["pendingDrops"], nlohmann::json({0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(r.last()["versus"]["roundActive"], 1);
}

// Random play: both players press random keys at random moments on every
// stage; after every task the engine's invariants hold.
struct Invariants {
  int violations = 0;
  std::string first;
  void fail(const std::string& why) {
    if (violations++ == 0) first = why;
  }
};

void checkSide(const rindel::SideState& s, const rindel::ModeFlags& mode, Invariants& inv, const char* name) {
  if (mode.stageNumber == 0) return;  // nothing is set up before the first stage
  for (int32_t v : s.board.cells) {
    if (v < 0 || v > 9) inv.fail(std::string(name) + ": cell outside 0..9");
  }
  for (int32_t h : s.landingRow) {
    if (h < 1 || h > 11) inv.fail(std::string(name) + ": landing row outside 1..11");
  }
  for (int32_t d : s.pendingDrops) {
    if (d < 0) inv.fail(std::string(name) + ": negative pending drops");
  }
  if (s.heldPiece < 0 || s.heldPiece > 9) inv.fail(std::string(name) + ": held piece outside 0..9");
}

// Virtual hours of play; RINDEL_SOAK_HOURS makes it longer on demand.
TEST(Soak, RandomPlayKeepsTheInvariants) {
  const char* env = std::getenv("RINDEL_SOAK_HOURS");
  const double hours = env ? std::atof(env) : 2.0;
  rindel::sim::Simulator sim;
  std::mt19937 rng(20261218);
  runScript("wait 500\n", &sim);
  rindel::Game& game = sim.game();
  Invariants inv;
  const char keys[] = "aAdDsS456xq";
  int64_t rounds = 0;
  int32_t lastScoreA = 0, lastScoreB = 0, lastScoreT = 0;
  std::string script;
  const int64_t total = static_cast<int64_t>(hours * 3600000);
  int64_t elapsed = 0;
  bool training = false;
  while (elapsed < total) {
    // Choose a mode and a stage now and then, as players would.
    script.clear();
    if (!rindel::isSet(training ? game.training.roundActive : game.match.roundActive)) {
      ++rounds;
      if (rng() % 4 == 0) {
        training = !training;
        script += "title\n";
        script += training ? "mode training\n" : "mode versus\n";
      }
      int stage = 1 + static_cast<int>(rng() % 15);
      if (training && !game.stageEnabled(rindel::Screen::Training, stage)) stage = 1;
      script += "stage " + std::to_string(stage) + "\n";
      lastScoreA = lastScoreB = lastScoreT = 0;
    }
    script += std::string("key ") + keys[rng() % (sizeof keys - 1)] + "\n";
    const int wait = 50 + static_cast<int>(rng() % 700);
    script += "wait " + std::to_string(wait) + "\n";
    elapsed += wait;
    auto r = runScript(script, &sim);
    ASSERT_EQ(r.exitCode, 0) << r.errors << script;

    checkSide(game.match.sideA, game.match, inv, "A");
    checkSide(game.match.sideB, game.match, inv, "B");
    checkSide(game.training.side, game.training, inv, "training");
    if (rindel::isSet(game.match.roundActive)) {
      if (game.match.sideA.score < lastScoreA || game.match.sideB.score < lastScoreB) inv.fail("score went down");
      lastScoreA = game.match.sideA.score;
      lastScoreB = game.match.sideB.score;
      if (game.match.sideA.lost || game.match.sideB.lost) inv.fail("a loss left pending in a running round");
    } else if (game.match.sideA.lost || game.match.sideB.lost) {
      inv.fail("a loss was not consumed by the round end");
    }
    if (rindel::isSet(game.training.roundActive)) {
      if (game.training.side.score < lastScoreT) inv.fail("training score went down");
      lastScoreT = game.training.side.score;
    }
    if (inv.violations) break;
  }
  EXPECT_EQ(inv.violations, 0) << inv.first;
  EXPECT_GT(rounds, 10);
  const int wins = game.match.sideA.winCount + game.match.sideB.winCount + game.training.side.winCount +
                   game.training.loseCount;
  EXPECT_GT(wins, 0);
  RecordProperty("virtual_hours", std::to_string(hours));
  RecordProperty("rounds", std::to_string(rounds));
}

}  // namespace
