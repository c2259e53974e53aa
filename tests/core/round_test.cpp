// Countdowns, the start and end of a round, and leaving the screen.
#include <gtest/gtest.h>

#include "tests/core/sim_harness.h"

using rindel::testing::eventsOf;
using rindel::testing::runScript;

namespace {

const std::string kStage1 = std::string(rindel::testing::kVersusReady) + "stage 1\n";

// A side that never takes loses on the tenth tick of its WHAT countdown,
// which shows "0"; the other side wins the round.
TEST(Countdown, TenTicksToALoss) {
  // Stage loaded at t=500: ticks at 1000 .. 10000.
  auto r = runScript(kStage1 + "key 5\nwait 9000\nprint\nwait 500\nprint\nwait 500\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["versus"]["A"]["itime"], "1");
  EXPECT_EQ(r[0]["versus"]["roundActive"], 1);
  EXPECT_EQ(r[2]["versus"]["A"]["itime"], "0");
  EXPECT_EQ(r[2]["versus"]["A"]["whatTime"], 0);
  EXPECT_EQ(r[2]["versus"]["roundActive"], 0);
  EXPECT_EQ(r[2]["versus"]["boardsIdle"], 0);
  EXPECT_EQ(r[2]["versus"]["B"]["winCount"], 1);
  EXPECT_EQ(r[2]["versus"]["A"]["lost"], 0);  // consumed by the round end
  // B took at once and then waited in its WHERE phase: it kept counting too,
  // but from later, so A ran out first.
  EXPECT_EQ(r[2]["versus"]["B"]["phase"], 2);
}

// While the boards are busy no countdown of either side moves; both go on
// from the values they showed.
TEST(Countdown, FrozenWhileTheBoardsAreBusy) {
  // A mirror hanging over a gap keeps the boards busy for as long as its
  // landing row is held at 9.
  std::string hold;
  for (int i = 0; i < 30; ++i) hold += "landing A 1 9\nwait 100\n";
  auto r = runScript(kStage1 + "wait 1600\nprint\nput A 1 9 7\n" + hold + "print\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const auto before = r[0]["versus"];
  const auto after = r[1]["versus"];
  EXPECT_EQ(after["boardsIdle"], 0);
  EXPECT_EQ(after["A"]["whatTime"], before["A"]["whatTime"]);
  EXPECT_EQ(after["B"]["whatTime"], before["B"]["whatTime"]);
  EXPECT_EQ(after["pause"], nlohmann::json({"PAUSE", "PAUSE", "PAUSE", "PAUSE"}));
}

// A take at 1 stops the countdown before it reaches 0.
TEST(Countdown, TakeAtOneStopsIt) {
  auto r = runScript(kStage1 + "wait 9100\nkey s\nprint\nwait 300\nprint\n");
  EXPECT_EQ(r[0]["versus"]["A"]["itime"], "1");
  EXPECT_EQ(r[0]["versus"]["A"]["whatRunning"], 0);
  EXPECT_EQ(r[1]["versus"]["A"]["phase"], 2);
  EXPECT_EQ(r[1]["versus"]["A"]["itime"], "10");
  EXPECT_EQ(r[1]["versus"]["A"]["lost"], 0);
}

// A new round resets everything but the win counts.
TEST(Round, StartResetsAllButTheWins) {
  auto r = runScript(kStage1 +
                     "key s\nwait 300\nkey s\nsetscore A 500\ndrops B 2 3\nslotcount A 1 9\n"
                     "wait 11000\nprint\nstage 2\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  const auto& ended = r[0]["versus"];
  ASSERT_EQ(ended["roundActive"], 0);
  const int winsA = ended["A"]["winCount"];
  const int winsB = ended["B"]["winCount"];
  ASSERT_EQ(winsA + winsB, 1);
  const auto& v = r[1]["versus"];
  EXPECT_EQ(v["roundActive"], 1);
  EXPECT_EQ(v["boardsIdle"], 1);
  EXPECT_EQ(v["stage"], "2");
  EXPECT_EQ(v["checked"], nlohmann::json({"stage2", "bon1", "won1"}));
  for (const char* side : {"A", "B"}) {
    const auto& s = v[side];
    EXPECT_EQ(s["board"], nlohmann::json(std::vector<std::string>(10, "000000"))) << side;
    EXPECT_EQ(s["landingRow"], nlohmann::json({1, 1, 1, 1, 1, 1})) << side;
    EXPECT_EQ(s["pendingDrops"], nlohmann::json({0, 0, 0, 0, 0, 0})) << side;
    EXPECT_EQ(s["slotCount"], nlohmann::json({1, 1, 1, 1, 1, 1})) << side;
    EXPECT_EQ(s["score"], 0) << side;
    EXPECT_EQ(s["scoreLabel"], "0") << side;
    EXPECT_EQ(s["whatTime"], 10) << side;
    EXPECT_EQ(s["whereTime"], 10) << side;
    EXPECT_EQ(s["itime"], "10") << side;
    EXPECT_EQ(s["phase"], 1) << side;
    EXPECT_EQ(s["whatRunning"], 1) << side;
    EXPECT_EQ(s["whereRunning"], 0) << side;
    EXPECT_EQ(s["slotCursor"], 3) << side;
    EXPECT_EQ(s["columnCursor"], 3) << side;
    EXPECT_EQ(s["heldPiece"], 0) << side;
    EXPECT_EQ(s["cursorPicture"], "toumei") << side;
    EXPECT_EQ(s["refillForward"], 0) << side;
    EXPECT_EQ(s["whatColor"], "red") << side;
    EXPECT_EQ(s["whereColor"], "green") << side;
  }
  EXPECT_EQ(v["A"]["winCount"], winsA);
  EXPECT_EQ(v["B"]["winCount"], winsB);
  EXPECT_EQ(v["pause"], nlohmann::json({"", "", "", ""}));
}

// Either side's loss: the music stops, the winner's voice sounds, the win is
// counted and the winner's dialog shows; the final position stays.
TEST(Round, EndForEitherSide) {
  struct Case {
    const char* loser;
    const char* voice;
    const char* dialog;
    const char* winner;
  };
  for (const Case c : {Case{"A", "MediaP2mw", "Mw2Form", "B"}, Case{"B", "MediaP1mw", "Mw1Form", "A"}}) {
    // The loser's side is the one whose WHERE placement goes into row 10.
    const std::string select = std::string(c.loser) == "A" ? "s" : "5";
    auto r = runScript(kStage1 + "dialogs 700\nwait 600\nprint\nkey " + select + "\nwait 300\nlanding " + c.loser +
                       " 3 10\nkey " + select + "\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    const auto& v = r.last()["versus"];
    EXPECT_EQ(v[c.winner]["winCount"], 1) << c.loser;
    EXPECT_EQ(v[c.winner]["winLabel"], "1") << c.loser;
    EXPECT_EQ(v[c.loser]["board"][0], "001000") << c.loser;
    std::vector<std::string> ops;
    for (const auto& e : r.last()["events"]) {
      if (e["event"] == "sound") ops.push_back(e["player"].get<std::string>() + " " + e["op"].get<std::string>());
      if (e["event"] == "dialog") ops.push_back("dialog " + e["form"].get<std::string>());
      if (e["event"] == "closed") ops.push_back("closed " + e["form"].get<std::string>() + " " + e["t"].dump());
    }
    const std::vector<std::string> expected = {"MediaBgm rewind", "MediaBgm stop", std::string(c.voice) + " play",
                                               std::string("dialog ") + c.dialog,
                                               std::string("closed ") + c.dialog + " 2100"};
    EXPECT_EQ(ops, expected) << c.loser;
  }
}

// With music and effects switched off a round end touches no player, but
// still counts the win and shows the dialog.
TEST(Round, EndWithSoundSwitchedOff) {
  auto r = runScript(std::string(rindel::testing::kVersusReady) + "menu boff1\nmenu woff1\nstage 1\nwait 11000\nprint\n");
  for (const auto& e : eventsOf(r, "sound")) EXPECT_EQ(e["op"], "open") << e.dump();
  EXPECT_EQ(eventsOf(r, "dialog").size(), 1u);
  EXPECT_EQ(r.last()["versus"]["checked"], nlohmann::json({"stage1", "boff1", "woff1"}));
}

// Leaving the screen abandons the round without a winner; coming back shows
// the old boards and win counts, with nothing moving until a stage is chosen.
TEST(Round, LeavingAndComingBack) {
  for (const char* leave : {"title", "close"}) {
    auto r = runScript(kStage1 + "key s\nwait 300\nkey s\nwait 100\nprint\n" + leave +
                       "\nprint\nwait 20000\nmode versus\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    auto sounds = r[1]["events"];
    ASSERT_EQ(sounds.size(), 2u) << leave;
    EXPECT_EQ(sounds[0]["op"], "rewind");
    EXPECT_EQ(sounds[1]["op"], "stop");
    EXPECT_EQ(r[1]["front"], "title");
    const auto& back = r[2]["versus"];
    EXPECT_EQ(r[2]["front"], "versus");
    EXPECT_EQ(back["roundActive"], 0);
    EXPECT_EQ(back["A"]["board"], r[0]["versus"]["A"]["board"]) << leave;
    EXPECT_EQ(back["A"]["itime"], r[0]["versus"]["A"]["itime"]) << leave;
    EXPECT_TRUE(eventsOf(r, "dialog").empty()) << leave;
  }
}

// Choosing a stage during a round restarts at once, music from the start.
TEST(Round, StageDuringARoundRestarts) {
  auto r = runScript(kStage1 + "key s\nwait 300\nkey s\nwait 600\nprint\nstage 1\nprint\n");
  EXPECT_EQ(r[1]["versus"]["A"]["board"][9], "000000");
  const auto& events = r[1]["events"];
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0]["op"], "rewind");
  EXPECT_EQ(events[1]["op"], "play");
}

// "PAUSE" covers both sides while either board is busy and goes within 100 ms.
TEST(Round, PauseShowsOnBothSides) {
  auto r = runScript(kStage1 + "wait 600\nput B 2 9 7\nlanding B 2 9\nwait 100\nprint\nwait 100\nprint\nwait 100\nprint\n");
  EXPECT_EQ(r[0]["versus"]["pause"], nlohmann::json({"PAUSE", "PAUSE", "PAUSE", "PAUSE"}));
  EXPECT_EQ(r[2]["versus"]["pause"], nlohmann::json({"", "", "", ""}));
}

}  // namespace
