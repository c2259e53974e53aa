// A restored start: the commands that put back an earlier session's
// progress and choices reach the same state as playing them.
#include <gtest/gtest.h>

#include "tests/core/sim_harness.h"

using rindel::testing::eventsOf;
using rindel::testing::runScript;

namespace {

// Each restoring line, given at the very start of a script, leaves the
// screens as the player's own steps do later on.
TEST(Restore, SameStateAsPlayingIt) {
  struct Case {
    const char* restore;   // at the start, before the start-up step
    const char* played;    // on the training screen
  };
  const Case cases[] = {
      {"character 2\n", "menu playP2\n"},
      {"switch training boff1\nswitch training woff1\n", "menu boff1\nmenu woff1\n"},
      {"switch versus boff1\n", "title\nmode versus\nmenu boff1\ntitle\nmode training\n"},
      {"character 2\ncharacter 1\n", "menu playP2\nmenu playP1\n"},
  };
  for (const Case& c : cases) {
    auto restored = runScript(std::string(c.restore) + rindel::testing::kTrainingReady + "print\n");
    auto played = runScript(std::string(rindel::testing::kTrainingReady) + c.played + "print\n");
    ASSERT_EQ(restored.exitCode, 0) << restored.errors;
    ASSERT_EQ(played.exitCode, 0) << played.errors;
    EXPECT_EQ(restored.last()["training"], played.last()["training"]) << c.restore;
    EXPECT_EQ(restored.last()["versus"], played.last()["versus"]) << c.restore;
  }
}

// The restored character opens its voices once the start-up step knows the
// start directory, and not before.
TEST(Restore, CharacterWaitsForTheStartUpStep) {
  auto r = runScript("character 2\nprint\nwait 500\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["training"]["character"], 1);
  EXPECT_EQ(r[1]["training"]["character"], 2);
  EXPECT_EQ(r[1]["training"]["voiceWon"], "LIRRA2.wav");
  bool opened = false;
  for (const auto& e : eventsOf(r, "sound")) opened = opened || (e["op"] == "open" && e["file"] == "LIRRA3.wav");
  EXPECT_TRUE(opened);
}

// An unlocked stage is open as winning the stage before it leaves it; a
// relock closes all but the first and the custom stage again.
TEST(Restore, UnlockAndRelock) {
  auto r = runScript("unlock 3\nunlock 14\n" + std::string(rindel::testing::kTrainingReady) +
                     "print\nstage 3\nprint\nrelock\nstage 14\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["training"]["enabledStages"], nlohmann::json({1, 3, 14, 15}));
  EXPECT_EQ(r[1]["training"]["stageNumber"], 3);
  EXPECT_EQ(r[2]["training"]["enabledStages"], nlohmann::json({1, 15}));
  EXPECT_EQ(eventsOf(r, "refused").size(), 1u) << "stage 14 should be closed again";
  for (const char* bad : {"unlock 1\n", "unlock 15\n", "character 3\n", "switch title boff1\n", "switch versus playP1\n"}) {
    EXPECT_EQ(runScript(bad).exitCode, 2) << bad;
  }
}

}  // namespace
