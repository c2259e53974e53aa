// Two rindel-sim processes play a network game on 127.0.0.1, each writing
// its recording: on its own, with no network and no other computer, each
// recording must play the whole game again to the state it ends with.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tests/net/net_process.h"

namespace rindel::testing {
namespace {

const std::string kSim = RINDEL_SIM_PATH;
const std::string kRelay = RINDEL_RELAY_PATH;

// Keys of both key sets at seeded moments, for `durationMs` from now.
std::string keys(uint32_t seed, int64_t durationMs) {
  std::mt19937 random(seed);
  std::string lines;
  for (int64_t t = 0; t < durationMs;) {
    const int64_t gap = std::uniform_int_distribution<int64_t>(50, 500)(random);
    lines += "wait " + std::to_string(gap) + "\nkey " + "adsADS465"[std::uniform_int_distribution<int>(0, 8)(random)] + "\n";
    t += gap;
  }
  return lines;
}

int runReplay(const TempDir& dir, const std::string& recording, std::string& output, std::string& errors) {
  Process replay({kSim, dir.file(recording)}, dir.path, dir.file(recording + ".out"), dir.file(recording + ".err"));
  const int status = replay.wait(60000);
  output = readFile(dir.file(recording + ".out"));
  errors = readFile(dir.file(recording + ".err"));
  return status;
}

std::string finalState(const std::string& recording) {
  const std::string marker = "# final ";
  const size_t at = recording.find(marker);
  if (at == std::string::npos) return "";
  const size_t end = recording.find('\n', at);
  return recording.substr(at + marker.size(), end - at - marker.size());
}

bool holds(const std::string& recording, const std::string& line) {
  return recording.find("\n" + line + "\n") != std::string::npos;
}

// A first round that ends in a result dialog (the two players press OK at
// different times), then the host's own custom stage, then the end: the host
// leaves the screen, or the guest's program just goes away. The guest's own
// custom stage differs from the host's, and each goes on alone afterwards.
TEST(NetRecording, EachComputersRecordingReplaysTheWholeGame) {
  struct Case {
    const char* what;
    bool guestGoesAway;
    const char* hostEnd;
    const char* guestEnd;
    std::string guestBefore;  // before the game starts
    std::string hostDuring;   // just after the first stage is chosen
    std::vector<std::string> hostRefusals;  // the reasons the host's live round gave
    bool firstRoundEnds = true;              // in a result dialog, within the time played
    std::vector<std::string> line = {};      // the relay's line between the two, if any
  };
  const Case cases[] = {
      {"the host leaves", false, "netend left", "netend peerleft", "", "", {}},
      {"the line is lost", true, "netend lost", nullptr, "", "", {}},
      // Computer players on each computer's own side, and what the round
      // refuses: the recordings hold them and the replay refuses alike.
      {"computer players and refusals", false, "netend left", "netend peerleft", "cpu B 2\ncpuseed 7\n",
       "pause\nput A 1 1 1\ncpu B 3\ncpu A 1\n", {"network-pause", "network-fixture", "other-side"}, false},
      // Ticks lost, late and sent again on the way: each recording holds
      // every input at the tick it took effect, whenever it arrived.
      {"a lossy line", false, "netend left", "netend peerleft", "", "", {}, true,
       {"0", "0", "120", "--loss", "10", "--jitter", "40", "--seed", "11"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir("record");
    const std::string port = std::to_string(testPort(3));
    // The guest joins the relay's port when there is one.
    const std::string guestPort = c.line.empty() ? port : std::to_string(testPort(4));
    const std::string hostScript = "record host.rec\nedit pa11 5\nedit pa12 7\nwait 500\nmode versus\nnet host " + port +
                                   "\ndialogs 300\nstage 1\n" + c.hostDuring + keys(1, 8000) + "wait 16000\nprint\nstage 15\n" + keys(2, 6000) +
                                   "print\ntitle\nwait 3000\nmode versus\nstage 3\n" + keys(3, 1000) + "print\n";
    std::string guestScript = "record guest.rec\nedit pa11 3\nwait 500\nmode versus\n" + c.guestBefore +
                              "net join 127.0.0.1:" + guestPort +
                              "\ndialogs 1700\n" + keys(4, 8000) + "wait 16000\nprint\n";
    guestScript += c.guestGoesAway ? "end\n" : keys(5, 6000) + "wait 3000\nprint\nmode versus\nstage 2\n" + keys(6, 1000) + "print\n";
    std::ofstream(dir.file("host.txt")) << hostScript;
    std::ofstream(dir.file("guest.txt")) << guestScript;
    Process host({kSim, dir.file("host.txt")}, dir.path, dir.file("host.out"), dir.file("host.err"));
    std::vector<std::string> relayArgs = {kRelay, guestPort, port};
    relayArgs.insert(relayArgs.end(), c.line.begin(), c.line.end());
    std::unique_ptr<Process> relay;
    if (!c.line.empty()) relay = std::make_unique<Process>(relayArgs, dir.path, dir.file("relay.out"), dir.file("relay.err"));
    Process guest({kSim, dir.file("guest.txt")}, dir.path, dir.file("guest.out"), dir.file("guest.err"));
    ASSERT_EQ(guest.wait(60000), 0) << readFile(dir.file("guest.err"));
    ASSERT_EQ(host.wait(60000), 0) << readFile(dir.file("host.err"));
    if (relay) {
      // The line did lose packets on the way (its summary counts them).
      relay->terminate();
      const std::string summary = readFile(dir.file("relay.err"));
      EXPECT_EQ(summary.find(", 0 lost"), std::string::npos) << summary;
      EXPECT_NE(summary.find(" lost"), std::string::npos) << summary;
    }

    for (const char* role : {"host", "guest"}) {
      SCOPED_TRACE(role);
      const bool isHost = std::string(role) == "host";
      const std::string recording = readFile(dir.file(std::string(role) + ".rec"));
      // Every input of both sides at its tick, the stage choices, the
      // dialog's closing and the end, from both computers' point of view.
      EXPECT_TRUE(holds(recording, std::string("netstart ") + role + " 2")) << recording;
      EXPECT_TRUE(holds(recording, "netcustom 57" + std::string(46, '1'))) << recording;
      EXPECT_TRUE(holds(recording, "netstage 1")) << recording;
      if (c.firstRoundEnds) {
        EXPECT_TRUE(holds(recording, "ok")) << recording;
      }
      bool sideA = false, sideB = false;
      for (const char k : std::string("ads")) sideA = sideA || holds(recording, std::string("netkey ") + k);
      for (const char k : std::string("465")) sideB = sideB || holds(recording, std::string("netkey ") + k);
      EXPECT_TRUE(sideA && sideB) << recording;
      const size_t start = recording.find("\nnetstart "), over = recording.find("\nnetend ");
      EXPECT_EQ(recording.substr(start, over - start).find("\nkey "), std::string::npos) << "a key outside the ticks";
      const char* end = isHost ? c.hostEnd : c.guestEnd;
      if (end != nullptr) {
        EXPECT_TRUE(holds(recording, end)) << recording;
      }
      if (!c.guestGoesAway) {
        EXPECT_TRUE(holds(recording, "netstage 15")) << recording;
      }

      const std::string final = finalState(recording);
      ASSERT_FALSE(final.empty()) << recording;
      if (isHost) {
        for (const std::string& reason : c.hostRefusals) {
          EXPECT_NE(final.find("\"reason\": \"" + reason + "\""), std::string::npos) << reason;
        }
      }
      if (c.firstRoundEnds) {
        EXPECT_NE(final.find("\"dialog\""), std::string::npos) << "a result dialog was played";
      }
      std::string output, errors;
      ASSERT_EQ(runReplay(dir, std::string(role) + ".rec", output, errors), 0) << errors;
      EXPECT_EQ(output, final + "\n") << recording;
      // The guest's own custom stage was never replaced by the host's.
      EXPECT_NE(final.find(isHost ? "\"pa11\": \"5\"" : "\"pa11\": \"3\""), std::string::npos);
    }
  }
}

}  // namespace
}  // namespace rindel::testing
