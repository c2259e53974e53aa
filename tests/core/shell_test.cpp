// The title screen's start-up step, the music loop, the editor's validation
// and the simulator's own contract.
#include <gtest/gtest.h>

#include "core/match/message.h"
#include "tests/core/sim_harness.h"

using rindel::testing::eventsOf;
using rindel::testing::runScript;

namespace {

// The start-up step opens the five players in order and enables the
// buttons; a missing file shows its message, keeps the buttons disabled and
// is tried again every 500 ms until the file is there.
TEST(StartUp, RetriesUntilTheFilesAreThere) {
  auto r = runScript("print\nmediafail LIRRA1.wav\nwait 500\nprint\nmode versus\nwait 500\nprint\n"
                     "mediaok LIRRA1.wav\nmediafail Velmo.txt\nwait 500\nprint\nmediaok Velmo.txt\nwait 500\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["buttonsEnabled"], 0);
  EXPECT_EQ(r[1]["buttonsEnabled"], 0);
  std::vector<std::string> opened;
  for (const auto& e : r[1]["events"]) {
    if (e["event"] == "sound") opened.push_back(e["file"]);
  }
  EXPECT_EQ(opened, (std::vector<std::string>{"Velmo.mid", "TOVA1.wav", "LIRRA1.wav"}));
  ASSERT_EQ(eventsOf(r, "message").size(), 3u);
  EXPECT_NE(r[1]["events"].back()["text"].get<std::string>().find("LIRRA1.wav"), std::string::npos);
  EXPECT_EQ(r[2]["events"][0]["event"], "refused");
  EXPECT_EQ(r[2]["front"], "title");
  const std::string helpMessage = r[3]["events"].back()["text"];
  EXPECT_EQ(helpMessage.rfind("ﾌｧｲﾙ ", 0), 0u) << helpMessage;
  EXPECT_NE(helpMessage.find("Velmo.txt は開けません"), std::string::npos) << helpMessage;
  EXPECT_EQ(r[4]["buttonsEnabled"], 1);
}

// Once started, the step never runs again and the picture animation cycles.
TEST(StartUp, RunsOnceAndTheAnimationCycles) {
  auto r = runScript("wait 500\nprint\nwait 5000\nprint\n");
  EXPECT_EQ(r[0]["animationPhase"], 1);
  EXPECT_EQ(eventsOf(r, "sound").size(), 5u);
  EXPECT_EQ(r[1]["animationPhase"], (1 + 10) % 4);
}

// A tune that played to its end starts again within 500 ms; one that was
// stopped stands at its start and stays silent.
TEST(Music, LoopsOnlyAfterItsEnd) {
  auto r = runScript(std::string(rindel::testing::kVersusReady) +
                     "stage 1\nprint\nmusicend\nwait 500\nprint\nwait 1000\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[1]["events"].size(), 1u);
  EXPECT_EQ(r[1]["events"][0]["op"], "play");
  EXPECT_TRUE(r[2]["events"].empty());
}

// Music switched on between rounds plays nothing until a stage is chosen;
// switched off and on during a round, it restarts from the beginning.
TEST(Music, SwitchesDuringAndBetweenRounds) {
  auto r = runScript(std::string(rindel::testing::kVersusReady) +
                     "menu boff1\nmenu bon1\nprint\nstage 1\nmenu boff1\nmenu bon1\nmenu bon1\nprint\n");
  EXPECT_TRUE(r[0]["events"].size() == 5u);  // only the start-up opens
  std::vector<std::string> ops;
  for (const auto& e : r[1]["events"]) ops.push_back(e["op"]);
  EXPECT_EQ(ops, (std::vector<std::string>{"rewind", "play", "rewind", "stop", "rewind", "play"}));
}

// The editor reports the first bad input; a value that passes is what the
// custom stage hands out in both modes.
TEST(Editor, Validation) {
  struct Case {
    const char* edits;
    const char* message;  // empty: accepted
  };
  const Case cases[] = {
      {"", ""},
      {"edit pa23 0\n", "範囲ﾁｪｯｸｴﾗｰ."},
      {"edit pa11 a\n", "'a' は整数ではありません."},
      {"edit pa68\n", "'' は整数ではありません."},
      {"edit pa12 x\nedit pa11 0\n", "範囲ﾁｪｯｸｴﾗｰ."},
      {"edit psc 99999\nedit ptm 1\n", ""},
      {"edit psc 0\n", "範囲ﾁｪｯｸｴﾗｰ."},
      {"edit ptm 0\n", "範囲ﾁｪｯｸｴﾗｰ."},
      {"edit ptm ab\n", "'ab' は整数ではありません."},
      {"edit psc 123456\n", ""},  // only five digits can be typed
      {"edit pa11 99\n", "範囲ﾁｪｯｸｴﾗｰ."},  // the 9 is dropped: "9" passes? no: one char "9" passes
  };
  for (const Case& c : cases) {
    auto r = runScript(std::string("wait 500\nmode training\n") + c.edits + "editor ok\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    auto messages = eventsOf(r, "message");
    if (std::string(c.message).empty() || std::string(c.edits) == "edit pa11 99\n") {
      EXPECT_TRUE(messages.empty()) << c.edits;
    } else {
      ASSERT_EQ(messages.size(), 1u) << c.edits;
      EXPECT_EQ(messages[0]["text"], c.message) << c.edits;
    }
  }
  auto cut = runScript("edit psc 123456\nedit ptm 123\nedit pa11 99\nprint\n");
  EXPECT_EQ(cut.last()["editor"]["psc"], "12345");
  EXPECT_EQ(cut.last()["editor"]["ptm"], "12");
  EXPECT_EQ(cut.last()["editor"]["pa11"], "9");
}

// After fixing the first bad box, the next attempt reports the second.
TEST(Editor, ReportsTheNextBadBoxAfterAFix) {
  auto r = runScript("wait 500\nmode versus\nstage 1\nopen st15sl\nedit pa21 z\nedit pa35 0\nok\nprint\n"
                     "edit pa21 2\nok\nprint\nedit pa35 3\nok\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["events"].back()["text"], "'z' は整数ではありません.");
  EXPECT_EQ(r[0]["modal"], nlohmann::json({"St15Form"}));
  EXPECT_EQ(r[1]["events"].back()["text"], "範囲ﾁｪｯｸｴﾗｰ.");
  EXPECT_EQ(r[2]["modal"], nlohmann::json::array());
  EXPECT_EQ(r[2]["events"].back()["event"], "closed");
}

// In versus the norm and time are greyed out and refuse edits; training
// enables them again. The grid is what stage 15 hands out in both modes.
TEST(Editor, NormInputsFollowTheModeAndTheGridFeedsStage15) {
  auto r = runScript("wait 500\nmode versus\nedit psc 2000\nedit pa31 7\nstage 15\nwait 200\nprint\n"
                     "title\nmode training\nedit psc 2000\nstage 15\nwait 200\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["editor"]["normEnabled"], 0);
  EXPECT_EQ(r[0]["editor"]["psc"], "1500");
  EXPECT_EQ(eventsOf(r, "refused").size(), 1u);
  EXPECT_EQ(r[0]["versus"]["A"]["slotPiece"], nlohmann::json({1, 1, 7, 1, 1, 1}));
  EXPECT_EQ(r[0]["versus"]["B"]["slotPiece"], nlohmann::json({1, 1, 7, 1, 1, 1}));
  EXPECT_EQ(r[1]["editor"]["normEnabled"], 1);
  EXPECT_EQ(r[1]["training"]["normScore"], 2000);
  EXPECT_EQ(r[1]["training"]["A"]["slotPiece"], nlohmann::json({1, 1, 7, 1, 1, 1}));
}

// A line the simulator does not understand stops it with status 2 and the
// line number; the rest of the script does not run.
TEST(SimContract, BadLinesStopWithStatus2) {
  for (const char* bad : {"jump", "wait", "wait x", "key ab", "stage 16", "put C 1 1 1", "menu foo", "open bar",
                          "edit px11 1", "put A 7 1 1"}) {
    auto r = runScript(std::string("# comment\n\nprint\n") + bad + "\nprint\n");
    EXPECT_EQ(r.exitCode, 2) << bad;
    EXPECT_EQ(r.prints.size(), 1u) << bad;
    EXPECT_NE(r.errors.find("line 4"), std::string::npos) << bad << ": " << r.errors;
  }
}

// Disabled controls are refused and reported as such; `end` ends the
// program at once, output flushed.
TEST(SimContract, RefusedCommands) {
  auto r = runScript("mode versus\nend\nwait 500\nmode training\nstage 2\nmenu playP3\n");
  EXPECT_EQ(r.exitCode, 2);  // playP3 is no menu item
  r = runScript("mode versus\nend\nwait 500\nmode training\nstage 2\ntitle\nstage 1\nok\nprint\nend\nprint\n");
  ASSERT_EQ(r.exitCode, 0);
  ASSERT_EQ(r.prints.size(), 1u);  // the program ended before the last print
  std::vector<std::string> refused;
  for (const auto& e : eventsOf(r, "refused")) refused.push_back(e["command"]);
  EXPECT_EQ(refused, (std::vector<std::string>{"mode versus", "end", "stage 2", "stage 1", "ok"}));
  EXPECT_EQ(r.last()["front"], "title");
}

// A wait that ends while a result dialog is open leaves it open: the next
// commands run with it on top, and later waits count towards its closing.
TEST(SimContract, DialogOutlivesAWait) {
  auto r = runScript(std::string(rindel::testing::kVersusReady) +
                     "stage 1\ndialogs 3000\nwait 10000\nprint\nkey s\nwait 2000\nprint\nwait 1000\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["modal"].size(), 1u);
  EXPECT_EQ(r[0]["t"], 10500);
  EXPECT_EQ(r[1]["modal"].size(), 1u);
  EXPECT_EQ(r[2]["modal"].size(), 0u);
  EXPECT_EQ(r[2]["events"][0]["event"], "closed");
  EXPECT_EQ(r[2]["events"][0]["t"], 13000);
  EXPECT_EQ(r[2]["t"], 13500);
}

// While a help screen is open the round goes on: a side can lose on time.
TEST(SimContract, HelpScreenDoesNotPauseTheRound) {
  auto r = runScript(std::string(rindel::testing::kVersusReady) + "stage 1\nopen sousashow\nkey s\nwait 3000\nprint\n"
                     "wait 8000\nprint\nok\nok\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["versus"]["A"]["itime"], "7");
  EXPECT_EQ(r[0]["versus"]["A"]["phase"], 1);  // the key went to the help screen
  EXPECT_EQ(r[1]["modal"], nlohmann::json({"SousaForm"}));
  EXPECT_EQ(r[1]["versus"]["roundActive"], 0);
  EXPECT_EQ(r[2]["modal"], nlohmann::json::array());
}

// A message's blanks are filled once each, in one pass: what the player
// typed or a file's name may hold a "%1" of its own, which stays as it is.
TEST(MessageText, FillsEachBlankOnce) {
  using rindel::fillBlanks;
  const struct {
    const char* pattern;
    std::vector<std::string> args;
    const char* expected;
  } cases[] = {
      {"'%1' は整数ではありません.", {"%2"}, "'%2' は整数ではありません."},
      {"\"%1\": %2.", {"%2", "x"}, "\"%2\": x."},
      {"%2 %1", {"a", "b"}, "b a"},
      {"a %1", {}, "a "},                 // a blank with nothing to fill is left out
      {"100% %0 %", {"x"}, "100% %0 %"},  // not a blank
  };
  for (const auto& c : cases) EXPECT_EQ(fillBlanks(c.pattern, c.args), c.expected) << c.pattern;
  EXPECT_EQ(rindel::messageText({rindel::MessageId::CannotOpenFile, {"/a/Velmo.txt"}}),
            "ﾌｧｲﾙ /a/Velmo.txt は開けません");
}

}  // namespace
