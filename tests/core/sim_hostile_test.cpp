// Scripts no player would write, run through the real rindel-sim in a
// process of its own: each ends with an exit status (0, or 2 with a
// message for a refused line), never by a signal and never hanging. Inputs
// the fuzzer found are kept here as they were found.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

struct Outcome {
  bool exited = false;  // ended by itself, not by a signal or the time limit
  int status = -1;
};

// Runs the simulator on `script` with a limit of 30 seconds of real time.
Outcome runSim(const std::string& script) {
  char name[] = "/tmp/rindel-hostile-XXXXXX";
  const int fd = mkstemp(name);
  EXPECT_GE(fd, 0);
  std::ofstream(name, std::ios::binary) << script;
  close(fd);
  const std::string command =
      std::string("timeout -s KILL 30 '") + RINDEL_SIM_PATH + "' '" + name + "' >/dev/null 2>&1";
  const int raw = std::system(command.c_str());
  std::remove(name);
  Outcome outcome;
  // timeout passes the simulator's own status on; a signal shows as 128+n.
  if (WIFEXITED(raw) && WEXITSTATUS(raw) < 128) {
    outcome.exited = true;
    outcome.status = WEXITSTATUS(raw);
  }
  return outcome;
}

struct Case {
  const char* name;
  std::string script;
};

const std::string kVersus = "wait 500\nmode versus\nstage 1\n";

void expectCleanEnd(const Case& c) {
  SCOPED_TRACE(c.name);
  const Outcome outcome = runSim(c.script);
  EXPECT_TRUE(outcome.exited) << "killed by a signal or the time limit";
  EXPECT_TRUE(outcome.status == 0 || outcome.status == 2) << "exit status " << outcome.status;
}

TEST(HostileScripts, EndWithAStatusNeverASignal) {
  const Case cases[] = {
      {"empty", ""},
      {"only blank lines and spaces", "\n\n   \n\t\n"},
      {"no final line break", kVersus + "print"},
      {"binary bytes", std::string("\0\x01\xFF\xFE wait\0 500\n", 16)},
      {"a line of a megabyte", std::string(1 << 20, 'k') + "\nprint\n"},
      {"unknown command", "frobnicate 1 2 3\nprint\n"},
      {"keys nobody has", kVersus + "key \xE3\x81\x82\nkey\nkey ab\nkey \x7F\nprint\n"},
      {"invalid UTF-8 in an editor field", "wait 500\nmenu boff1\nedit psc \xC3\x28\xFF\nprint\n"},
      {"numbers that are not numbers", kVersus + "wait -1\nwait 1e9\nwait 0x10\nwait 99999999999999999999\nprint\n"},
      {"stage out of range", "wait 500\nmode versus\nstage 0\nstage 16\nstage -1\nprint\n"},
      {"dialog commands with none open", "ok\nclose\nok\nprint\n"},
      {"mode before start-up", "mode versus\nmode training\nmode nothing\nprint\n"},
      {"media names that are paths", "mediafail ../../etc/passwd\nmediaok /\nwait 500\nprint\n"},
      {"many prints", [] {
         std::string s = kVersus;
         for (int i = 0; i < 5000; ++i) s += "print\n";
         return s;
       }()},
  };
  for (const Case& c : cases) expectCleanEnd(c);
}

// Fixture values outside the board or the ranges of the state they write
// would write outside the board or crash the engine; the simulator refuses
// each with its line number and exit status 2, before anything is written.
TEST(HostileScripts, FixtureValuesOutOfRangeAreRefused) {
  const Case cases[] = {
      {"landing at row 0", kVersus + "landing A 1 0\nwait 100\nprint\n"},
      {"landing at a negative row", kVersus + "landing A 1 -5\nwait 100\nprint\n"},
      {"put then landing at row 0 (fuzzer)", kVersus + "put A 1 2 1\nlanding A 1 0\nwait 100\nprint\n"},
      {"slot count beyond the slots", kVersus + "slotcount A 99 9\nwait 100\nprint\n"},
      {"drops into no column", kVersus + "drops B 0 3\ndrops B 9 -3\nwait 100\nprint\n"},
      {"refill of no slot", kVersus + "refillforward B -1\nwait 100\nprint\n"},
      {"a wait of a virtual eternity", kVersus + "wait 9223372036854775807\nprint\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = runSim(c.script);
    EXPECT_TRUE(outcome.exited);
    EXPECT_EQ(outcome.status, 2);
  }
}

}  // namespace
