// The simulator refuses what its state cannot hold, and the additions that
// recordings rely on (held dialogs, the start directory, a failure's text).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

#include "tests/core/sim_harness.h"

using rindel::testing::eventsOf;
using rindel::testing::runScript;

namespace {

// Every fixture value outside the range of the state it writes is a bad
// line: status 2 with its line number, and nothing written.
TEST(SimLimits, FixtureValuesOutsideTheirStateAreBadLines) {
  const char* bad[] = {
      "put A 1 2 11",  "put A 1 2 -1",   "put A 0 1 1",  "put A 1 11 1",    "landing A 1 0",
      "landing A 1 12", "landing A 1 -5", "drops A 1 -1", "slotcount A 0 1", "slotcount A 1 10",
      "slotcount A 1 0", "refillforward A 2", "setscore A 2147483648", "setscore A -2147483649",
      "wait -1",       "wait 9223372036854775807", "wait 86400001", "dialogs 86400001", "dialogs soon",
      "stage 0",
  };
  for (const char* line : bad) {
    auto r = runScript(std::string(rindel::testing::kVersusReady) + "stage 1\n" + line + "\nprint\n");
    EXPECT_EQ(r.exitCode, 2) << line;
    EXPECT_TRUE(r.prints.empty()) << line;
    EXPECT_NE(r.errors.find("line 4"), std::string::npos) << line << ": " << r.errors;
  }
  // The edges themselves are fine.
  auto r = runScript(std::string(rindel::testing::kVersusReady) +
                     "put A 6 10 10\nlanding A 6 11\nsetscore B -2147483648\nsetscore A 2147483647\n"
                     "slotcount A 6 9\nwait 86400000\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r.last()["versus"]["A"]["scoreLabel"], "2147483647");
  EXPECT_EQ(r.last()["t"], 86400000 + 500);
}

// With `dialogs hold` a result dialog stays open until `ok`, however long
// the script waits, and the round beneath keeps its final position.
TEST(SimLimits, HeldDialogsCloseOnlyWithOk) {
  auto r = runScript(std::string(rindel::testing::kVersusReady) +
                     "dialogs hold\nstage 1\nwait 12000\nprint\nwait 60000\nprint\nok\nprint\n");
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["modal"].size(), 1u);
  EXPECT_EQ(r[1]["modal"].size(), 1u);
  EXPECT_EQ(r[1]["t"], 72500);
  EXPECT_EQ(r[2]["modal"].size(), 0u);
  ASSERT_EQ(eventsOf(r, "closed").size(), 1u);
  EXPECT_EQ(eventsOf(r, "closed")[0]["t"], 72500);
}

// A dialog opened by a key (a piece into the OUT ZONE) under `dialogs hold`
// hands the script on at once.
TEST(SimLimits, HeldDialogOpenedByAKeyLetsTheScriptGoOn) {
  std::string script = std::string(rindel::testing::kVersusReady) + "dialogs hold\nstage 1\n";
  for (int r = 1; r <= 9; ++r) script += "put A 3 " + std::to_string(r) + (r % 2 ? " 1\n" : " 2\n");
  script += "landing A 3 10\n";
  script += "wait 300\nkey s\nwait 300\nkey s\nprint\nok\nprint\n";
  auto r = runScript(script);
  ASSERT_EQ(r.exitCode, 0) << r.errors;
  EXPECT_EQ(r[0]["modal"], nlohmann::json({"Mw2Form"}));
  EXPECT_EQ(r[1]["modal"].size(), 0u);
  EXPECT_EQ(r[1]["versus"]["B"]["winCount"], 1);
}

// A recording names the folder it was made in and the exact text of a file
// that failed to open, so a replay shows the same messages.
TEST(SimLimits, StartDirectoryAndFailureTextReplayTheWindowsMessages) {
  auto r = runScript("startdir /home/player/rindel\nmediafail TOVA1.wav the voice is broken\nwait 500\n"
                     "mediaok TOVA1.wav\nmediafail Velmo.txt\nwait 500\nprint\nstartdir /elsewhere\n");
  EXPECT_EQ(r.exitCode, 0) << r.errors;
  const auto messages = eventsOf(r, "message");
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0]["text"], "the voice is broken");
  EXPECT_EQ(messages[1]["text"], "ﾌｧｲﾙ /home/player/rindel/Velmo.txt は開けません");
  r = runScript("wait 500\nstartdir /elsewhere\n");
  EXPECT_EQ(r.exitCode, 2);  // too late: the start-up step has taken its folder
}

// Whatever bytes are typed into an editor input, the JSON stays valid.
TEST(SimLimits, InvalidUtf8InTheEditorKeepsTheJsonValid) {
  for (const char* text : {"\xff", "\xe3\x81", "\xc0\xaf", "\xed\xa0\x80", "a\x01"}) {
    auto r = runScript(std::string("edit psc ") + text + "\nprint\n");
    ASSERT_EQ(r.exitCode, 0) << r.errors;  // runScript parses every line as JSON
    EXPECT_FALSE(r.last()["editor"]["psc"].get<std::string>().empty());
  }
}

// A folder or an unreadable file given as the script is an error.
TEST(SimLimits, AFolderIsNoScript) {
  const std::string dir = std::filesystem::temp_directory_path().string();
  EXPECT_NE(std::system((std::string(RINDEL_SIM_PATH) + " " + dir + " >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(std::system((std::string(RINDEL_SIM_PATH) + " /no/such/script >/dev/null 2>&1").c_str()), 0);
}

}  // namespace
