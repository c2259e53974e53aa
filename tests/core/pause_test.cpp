// The player's pause: every task of the paused screen holds, keys do
// nothing, and the round goes on exactly where it stopped.
#include <gtest/gtest.h>

#include "tests/core/sim_harness.h"

using rindel::testing::eventsOf;
using rindel::testing::runScript;

namespace {

// The state of both play screens, which a pause must not change.
nlohmann::json screens(const nlohmann::json& print) { return {print["versus"], print["training"]}; }

struct PauseCase {
  const char* name;
  const char* screen;   // "versus" or "training"
  std::string before;   // a round under way, paused part way through a period
};

const PauseCase kPauseCases[] = {
    {"versus", "versus",
     std::string(rindel::testing::kVersusReady) +
         "stage 1\nkey s\nkey 5\nwait 400\nkey d\nkey s\nkey 4\nkey 5\ndrops A 2 3\ndrops B 5 2\nwait 350\n"},
    {"training", "training",
     std::string(rindel::testing::kTrainingReady) + "stage 1\nkey s\nwait 400\nkey a\nkey s\nwait 1350\n"},
};

class PauseTest : public ::testing::TestWithParam<PauseCase> {};

// Paused for a virtual minute, with keys pressed meanwhile, the screen shows
// what it showed when paused; resumed, it reaches every later state at the
// same time after the resume as the unpaused round reaches it after the
// same moment, to the tick (the checks sit either side of a due tick).
TEST_P(PauseTest, AMinutePausedChangesNothing) {
  const PauseCase& c = GetParam();
  const std::string after = "wait 640\nprint\nwait 20\nprint\nwait 3000\nprint\nkey d\nkey 6\nwait 5000\nprint\n";
  auto plain = runScript(c.before + "print\n" + after);
  auto paused = runScript(c.before + "print\npause\nprint\nwait 30000\nkey a\nkey s\nkey 4\nkey 5\nkey d\nkey 6\nwait 30000\n"
                          "print\npause\n" + after);
  ASSERT_EQ(plain.exitCode, 0) << plain.errors;
  ASSERT_EQ(paused.exitCode, 0) << paused.errors;
  ASSERT_EQ(paused.prints.size(), plain.prints.size() + 2);

  EXPECT_EQ(paused[1][c.screen]["paused"], 1);
  EXPECT_EQ(paused[2][c.screen]["paused"], 1);
  EXPECT_EQ(paused[2]["t"].get<int>() - paused[1]["t"].get<int>(), 60000);
  nlohmann::json atPause = screens(paused[0]);
  atPause[c.screen == std::string("versus") ? 0 : 1]["paused"] = 1;
  EXPECT_EQ(screens(paused[1]), atPause);
  EXPECT_EQ(screens(paused[2]), atPause) << "the paused minute moved something";

  for (size_t i = 1; i < plain.prints.size(); ++i) {
    EXPECT_EQ(screens(paused[i + 2]), screens(plain[i])) << "print " << i << " after the resume";
    EXPECT_EQ(paused[i + 2]["t"].get<int>() - plain[i]["t"].get<int>(), 60000);
  }
  EXPECT_EQ(plain.last()[c.screen]["roundActive"], 1) << "the round should still be under way";
}

INSTANTIATE_TEST_SUITE_P(Screens, PauseTest, ::testing::ValuesIn(kPauseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Only a round in progress pauses; elsewhere `pause` is refused and changes nothing.
TEST(Pause, RefusedOutsideARound) {
  const std::string ready = rindel::testing::kVersusReady;
  const char* const scripts[] = {
      "pause\n",                                     // the title screen, before the start-up step
      "wait 500\npause\n",                           // the title screen
      "wait 500\nmode versus\npause\n",              // a play screen before any stage
      "wait 500\nmode training\nstage 1\nopen sousashow\npause\n",  // a screen open on top
      "wait 500\nmode versus\nstage 1\nwait 11000\npause\n",        // after the round ended
  };
  for (const char* script : scripts) {
    auto r = runScript(std::string(script) + "print\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const auto refused = eventsOf(r, "refused");
    ASSERT_EQ(refused.size(), 1u) << script;
    EXPECT_EQ(refused[0]["command"], "pause") << script;
    EXPECT_EQ(r.last()["versus"]["paused"], 0) << script;
    EXPECT_EQ(r.last()["training"]["paused"], 0) << script;
  }
  auto bad = runScript("pause now\n");
  EXPECT_EQ(bad.exitCode, 2);
}

// Choosing a stage or leaving the screen ends the pause: the new round, or
// the next visit, runs on a clock that moves.
TEST(Pause, StageOrLeavingEndsIt) {
  const std::string paused = std::string(rindel::testing::kVersusReady) + "stage 1\nwait 300\npause\n";
  auto stage = runScript(paused + "stage 2\nprint\nwait 1000\nprint\n");
  ASSERT_EQ(stage.exitCode, 0) << stage.errors;
  EXPECT_EQ(stage[0]["versus"]["paused"], 0);
  EXPECT_EQ(stage[0]["versus"]["stage"], "2");
  EXPECT_EQ(stage[1]["versus"]["A"]["itime"], "9") << "the new round's countdown should run";

  auto left = runScript(paused + "title\nprint\nmode versus\nstage 1\nwait 1000\nprint\n");
  ASSERT_EQ(left.exitCode, 0) << left.errors;
  EXPECT_EQ(left[0]["versus"]["paused"], 0);
  EXPECT_EQ(left[1]["versus"]["A"]["itime"], "9");

  // The other play screen is not held by this one's pause.
  auto other = runScript(paused + "title\nmode training\nstage 1\nwait 1000\nprint\n");
  EXPECT_EQ(other[0]["training"]["cantime"], "94");
}

// The title's animation goes on under a paused play screen.
TEST(Pause, TheTitleAnimationGoesOn) {
  auto r = runScript(std::string(rindel::testing::kVersusReady) + "stage 1\npause\nprint\nwait 500\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_NE(r[0]["animationPhase"], r[1]["animationPhase"]);
}

}  // namespace
