// The one-player rules: the norm, the stage clock, its drops, unlocking.
#include <gtest/gtest.h>

#include "sim/simulator.h"
#include "tests/core/sim_harness.h"

using rindel::testing::eventsOf;
using rindel::testing::runScript;

namespace {

const std::string kTraining = rindel::testing::kTrainingReady;

// A score exactly at the norm wins; each win opens the next stage, and the
// last built-in stage and the custom stage open nothing.
TEST(Training, WinningAtTheNormUnlocksTheNext) {
  std::string script = kTraining + "stage 1\nsetscore A 1499\nwait 200\nprint\nsetscore A 1500\nwait 100\nprint\n";
  for (int n = 2; n <= 14; ++n) {
    script += "stage " + std::to_string(n) + "\nsetscore A " + std::to_string(1200 + 300 * n) + "\nwait 100\n";
  }
  script += "print\nstage 15\nsetscore A 1500\nwait 100\nprint\n";
  auto r = runScript(script);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["training"]["roundActive"], 1);
  EXPECT_EQ(r[0]["training"]["enabledStages"], nlohmann::json({1, 15}));
  const auto& won = r[1]["training"];
  EXPECT_EQ(won["roundActive"], 0);
  EXPECT_EQ(won["enabledStages"], nlohmann::json({1, 2, 15}));
  EXPECT_EQ(won["A"]["winCount"], 1);
  EXPECT_EQ(won["A"]["winLabel"], "1");
  EXPECT_EQ(won["won"], 0);
  std::vector<std::string> sounds;
  for (const auto& e : r[1]["events"]) {
    if (e["event"] == "sound") sounds.push_back(e["player"].get<std::string>() + " " + e["op"].get<std::string>());
  }
  EXPECT_EQ(sounds, (std::vector<std::string>{"MediaBgm rewind", "MediaBgm stop", "MediaP1sw play"}));
  EXPECT_EQ(r[2]["training"]["enabledStages"].size(), 15u);
  EXPECT_EQ(r[2]["training"]["A"]["winCount"], 14);
  EXPECT_EQ(r[3]["training"]["A"]["winCount"], 15);
  EXPECT_EQ(eventsOf(r, "dialog").back()["form"], "SwForm");
}

// Player 2's keys do nothing in training.
TEST(Training, OnlyPlayerOnesKeys) {
  auto r = runScript(kTraining + "stage 1\nwait 600\nkey 4\nkey 5\nprint\nkey a\nprint\n");
  EXPECT_EQ(r[0]["training"]["A"]["slotCursor"], 3);
  EXPECT_EQ(r[0]["training"]["A"]["phase"], 1);
  EXPECT_EQ(r[1]["training"]["A"]["slotCursor"], 2);
}

// On the clock's last tick a MirrorDown drops into every column; the clock
// starts again at the stage time.
TEST(Training, StageClockDropsIntoEveryColumn) {
  auto r = runScript(kTraining + "edit ptm 5\nedit psc 99999\nstage 15\nwait 4000\nprint\nwait 500\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["training"]["cantime"], "1");
  const auto& after = r[1]["training"];
  EXPECT_EQ(after["A"]["board"][9], "777777");
  EXPECT_EQ(after["A"]["landingRow"], nlohmann::json({2, 2, 2, 2, 2, 2}));
  EXPECT_EQ(after["timeLeft"], 5);
  EXPECT_EQ(after["cantime"], "5");
  EXPECT_EQ(after["stageTime"], 5);
  EXPECT_EQ(after["normScore"], 99999);
  EXPECT_EQ(after["nscore"], "99999");
}

// Stage 1 counts down from 95, one per second of unpaused play.
TEST(Training, StageOneClockCountsFrom95) {
  auto r = runScript(kTraining + "stage 1\nprint\nwait 5000\nprint\n");
  EXPECT_EQ(r[0]["training"]["cantime"], "95");
  EXPECT_EQ(r[0]["training"]["nscore"], "1500");
  EXPECT_EQ(r[1]["training"]["timeLeft"], 90);
}

// A drop into a column full to row 9 loses the stage; the columns to its
// right still get their mirrors once the dialog is closed.
TEST(Training, OverflowingDropLosesAndTheRestStillDrop) {
  std::string fill;
  for (int r = 1; r <= 9; ++r) fill += "put A 3 " + std::to_string(r) + " " + std::to_string(1 + r % 3) + "\n";
  auto r = runScript(kTraining + "edit ptm 2\nedit psc 99999\nstage 15\n" + fill +
                     "landing A 3 10\ndialogs 1000\nwait 1600\nprint\nwait 1000\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const auto& open = r[0];
  EXPECT_EQ(open["modal"], nlohmann::json({"SlForm"}));
  EXPECT_EQ(open["training"]["A"]["board"][0], "007000");
  EXPECT_EQ(open["training"]["A"]["board"][1].get<std::string>().substr(3), "000");
  const auto& closed = r[1]["training"];
  EXPECT_EQ(closed["A"]["board"][1], "771777");  // nothing falls after the stage
  EXPECT_EQ(closed["loseCount"], 1);
  EXPECT_EQ(closed["loseLabel"], "1");
  EXPECT_EQ(closed["roundActive"], 0);
  EXPECT_EQ(eventsOf(r, "dialog").size(), 1u);
  std::vector<std::string> sounds;
  for (const auto& e : eventsOf(r, "sound")) {
    if (e["op"] != "open") sounds.push_back(e["player"].get<std::string>() + " " + e["op"].get<std::string>());
  }
  EXPECT_EQ(sounds.back(), "MediaP1sl play");
}

// The clock stands still while the board is busy: its tick looks at the
// shared pause before anything else.
TEST(Training, ClockStandsStillWhileBusy) {
  rindel::sim::Simulator sim;
  runScript(kTraining + "stage 1\nwait 1500\n", &sim);
  rindel::Game& game = sim.game();
  const int before = game.training.timeLeft;
  game.training.boardsSettled = 0;
  game.task(rindel::Screen::Training, 8)->run();
  EXPECT_EQ(game.training.timeLeft, before);
  game.training.boardsSettled = 1;
  game.task(rindel::Screen::Training, 8)->run();
  EXPECT_EQ(game.training.timeLeft, before - 1);
  EXPECT_EQ(game.trainingView.stageTimeLabel, std::to_string(before - 1));
}

// Choosing the second character changes face, name, dialogs and voices at
// once and leaves the game alone; a voice that fails to open stops the
// change after the check marks moved.
TEST(Training, CharacterChoice) {
  auto r = runScript(kTraining + "stage 1\nwait 300\nprint\nmenu playP2\nprint\nmediafail TOVA3.wav\nmenu playP1\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  r.prints.erase(r.prints.begin());
  const auto& lirra = r[0]["training"];
  EXPECT_EQ(lirra["subname"], "LIRRA");
  EXPECT_EQ(lirra["subface"], "uface2b");
  EXPECT_EQ(lirra["swface"], "uface2a");
  EXPECT_EQ(lirra["slface"], "uface2c");
  EXPECT_EQ(lirra["resultColor"], "red");
  EXPECT_EQ(lirra["voiceWon"], "LIRRA2.wav");
  EXPECT_EQ(lirra["voiceLost"], "LIRRA3.wav");
  EXPECT_EQ(lirra["roundActive"], 1);
  EXPECT_EQ(lirra["checked"], nlohmann::json({"stage1", "playP2", "bon1", "won1"}));
  std::vector<std::string> opened;
  for (const auto& e : r[0]["events"]) {
    if (e["event"] == "sound") opened.push_back(e["player"].get<std::string>() + " " + e.value("file", ""));
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"MediaP1sw LIRRA2.wav", "MediaP1sl LIRRA3.wav"}));

  const auto& failed = r[1]["training"];
  EXPECT_EQ(failed["checked"], nlohmann::json({"stage1", "playP1", "bon1", "won1"}));
  EXPECT_EQ(failed["subname"], "LIRRA");
  EXPECT_EQ(eventsOf(r, "message").size(), 1u);
}

// The versus and training screens keep their own sound switches.
TEST(Training, SwitchesArePerScreen) {
  auto r = runScript(kTraining + "menu boff1\ntitle\nmode versus\nprint\n");
  EXPECT_EQ(r[0]["training"]["bgmOff"], 1);
  EXPECT_EQ(r[0]["versus"]["bgmOff"], 0);
}

}  // namespace
