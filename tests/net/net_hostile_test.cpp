// A rindel-sim host against a guest that misbehaves on purpose (the
// rindel-hostile-peer tool): whatever the guest does, the host keeps its
// memory small, and within seconds either plays on, ends the game with the
// right message, or turns the guest away and goes on waiting.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/net/net_process.h"

namespace rindel::testing {
namespace {

using nlohmann::json;

// The host's memory stays under 50 MiB. Built with AddressSanitizer, whose
// shadow and quarantine of freed memory alone go past that, the bound is
// not checked (the other builds check it).
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryChecked = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kMemoryChecked = false;
#else
constexpr bool kMemoryChecked = true;
#endif
#else
constexpr bool kMemoryChecked = true;
#endif
constexpr long kMemoryKib = 50 * 1024;

const std::string kSim = RINDEL_SIM_PATH;
const std::string kHostile = RINDEL_HOSTILE_PATH;
const std::string kVersion = RINDEL_TEST_VERSION;

enum class Host { PlaysOn, Lost, Fault, TurnsAway };

struct Case {
  const char* mode;
  Host host;
  std::string hostSays;  // in its errors
  std::string peerSees;  // the tool's last line begins so
};

struct HostRun {
  const Case* c;
  std::string port;
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<Process> host, peer;
  int hostExit = -1, peerExit = -1;
  bool hostDone = false, peerDone = false;
  double hostSeconds = 0;
  long peakKib = 0;
};

int countLines(const std::string& text, const std::string& containing) {
  int n = 0;
  size_t at = 0;
  while ((at = text.find(containing, at)) != std::string::npos) {
    ++n;
    at += containing.size();
  }
  return n;
}

TEST(NetHostilePeer, TheHostStaysSmallAndEndsOrGoesOnWithinSeconds) {
  const Case cases[] = {
      {"future-ticks", Host::PlaysOn, "beyond tick", "closed"},
      {"future-hashes", Host::PlaysOn, "beyond tick", "closed"},
      {"garbage", Host::PlaysOn, "bad packets or connections in the last second", "closed"},
      {"pings", Host::Lost, "", "closed"},
      {"wrong-side", Host::Fault, "is not one of that side's keys", "refused: the key 97 at tick 1"},
      {"silent", Host::TurnsAway, "no Hello within 3 s", "closed"},
      {"wrong-version", Host::TurnsAway, "version mismatch", "refused: version mismatch"},
      {"huge-clock", Host::TurnsAway, "a clock of 1000000000000 ms", "refused: a clock of 1000000000000 ms"},
      {"overflow-clock", Host::TurnsAway, "a clock of 9200000000000000000 ms", "refused: a clock of 92000"},
      {"flipped-clock", Host::TurnsAway, "a clock of 17592186084416 ms", "refused: a clock of 17592186084416"},
  };
  // All at once, each on a port of its own.
  std::vector<HostRun> runs;
  const auto started = std::chrono::steady_clock::now();
  for (const Case& c : cases) {
    HostRun r;
    r.c = &c;
    r.dir = std::make_unique<TempDir>(std::string("hostile-") + c.mode);
    r.port = std::to_string(testPort(static_cast<int>(&c - cases)));
    std::ofstream(r.dir->file("host.txt"))
        << "wait 500\nmode versus\nnet patience 8\nnet host " << r.port << "\nnet pace on\nwait 8000\nprint\n";
    r.host = std::make_unique<Process>(std::vector<std::string>{kSim, r.dir->file("host.txt")}, r.dir->path.string(),
                                       r.dir->file("host.out"), r.dir->file("host.err"));
    runs.push_back(std::move(r));
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (HostRun& r : runs) {
    r.peer = std::make_unique<Process>(std::vector<std::string>{kHostile, r.port, r.c->mode, kVersion, "10"},
                                       r.dir->path.string(), r.dir->file("peer.out"), r.dir->file("peer.err"));
  }
  // Nobody may take longer than 12 s; the hosts' memory is read as they run.
  while (std::chrono::steady_clock::now() - started < std::chrono::seconds(12)) {
    bool all = true;
    for (HostRun& r : runs) {
      r.peakKib = std::max(r.peakKib, r.host->peakKib());
      if (!r.hostDone && r.host->ended(r.hostExit)) {
        r.hostDone = true;
        r.hostSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
      }
      if (!r.peerDone) r.peerDone = r.peer->ended(r.peerExit);
      all = all && r.hostDone && r.peerDone;
    }
    if (all) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  for (HostRun& r : runs) {
    SCOPED_TRACE(r.c->mode);
    const std::string hostErrors = readFile(r.dir->file("host.err"));
    const std::string peerSaid = readFile(r.dir->file("peer.out"));
    EXPECT_TRUE(r.hostDone) << "the host hung";
    EXPECT_TRUE(r.peerDone) << "the peer hung";
    EXPECT_GT(r.peakKib, 0);
    if (kMemoryChecked) {
      EXPECT_LT(r.peakKib, kMemoryKib) << "KiB at most";
    }
    EXPECT_NE(hostErrors.find(r.c->hostSays), std::string::npos) << hostErrors;
    const size_t lastLine = peerSaid.rfind('\n', peerSaid.size() - 2);
    const std::string ending = peerSaid.substr(lastLine == std::string::npos ? 0 : lastLine + 1);
    EXPECT_EQ(ending.rfind(r.c->peerSees, 0), 0u) << peerSaid;
    // Bad packets are counted, at most a line a second.
    EXPECT_LE(countLines(hostErrors, "\n"), 14) << hostErrors;
    const std::vector<json> prints = readPrints(r.dir->file("host.out"));
    if (r.c->host == Host::TurnsAway) {
      // Still hosting after it: it gave up only when its patience ran out.
      EXPECT_EQ(r.hostExit, 3);
      EXPECT_NE(hostErrors.find("no guest connected within 8 s"), std::string::npos) << hostErrors;
      EXPECT_EQ(peerSaid.find("welcomed"), std::string::npos);
      continue;
    }
    EXPECT_EQ(r.hostExit, 0) << hostErrors;
    EXPECT_NE(peerSaid.find("welcomed"), std::string::npos);
    ASSERT_EQ(prints.size(), 1u) << hostErrors;
    const json& net = prints[0]["net"];
    std::vector<std::string> messages;
    for (const json& e : prints[0]["events"]) {
      if (e["event"] == "message") messages.push_back(e["text"]);
    }
    switch (r.c->host) {
      case Host::PlaysOn:
        EXPECT_EQ(net["state"], "connected") << net.dump();
        EXPECT_GE(net["tick"].get<int>(), 60) << "it played along at the real clock's pace";
        EXPECT_GT(net["badPackets"].get<int>(), 100);
        EXPECT_TRUE(messages.empty());
        break;
      case Host::Lost:
        EXPECT_EQ(net["state"], "lost") << net.dump();
        EXPECT_EQ(messages, std::vector<std::string>{"通信が切れました。この対戦は勝敗なしで終わります。"});
        break;
      case Host::Fault:
        EXPECT_EQ(net["state"], "fault") << net.dump();
        EXPECT_EQ(net["tick"], 0);
        EXPECT_EQ(messages, std::vector<std::string>{"相手から正しくない入力が届きました。この対戦を中止します。"});
        break;
      case Host::TurnsAway: break;
    }
    std::cout << r.c->mode << ": host done after " << r.hostSeconds << " s, peak " << r.peakKib << " KiB, "
              << net.dump() << "\n";
  }
}

// A silent connection and a wrong version come first; the host turns both
// away and the real guest, who comes while they still hang on, plays.
TEST(NetHostilePeer, TheRealGuestPlaysThoughStrangersCameFirst) {
  TempDir dir("strangers");
  const std::string port = std::to_string(testPort(0));
  std::ofstream(dir.file("host.txt")) << "wait 500\nmode versus\nnet patience 15\nnet host " << port
                                      << "\nstage 1\nwait 3000\nprint\n";
  std::ofstream(dir.file("guest.txt")) << "wait 500\nmode versus\nnet join 127.0.0.1:" << port
                                       << "\nwait 1000\nkey 4\nwait 2000\nprint\n";
  Process host({kSim, dir.file("host.txt")}, dir.path, dir.file("host.out"), dir.file("host.err"));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Process silent({kHostile, port, "silent", kVersion, "6"}, dir.path, dir.file("silent.out"), dir.file("silent.err"));
  Process older({kHostile, port, "wrong-version", kVersion, "6"}, dir.path, dir.file("older.out"), dir.file("older.err"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Process guest({kSim, dir.file("guest.txt")}, dir.path, dir.file("guest.out"), dir.file("guest.err"));
  EXPECT_EQ(guest.wait(20000), 0) << readFile(dir.file("guest.err"));
  EXPECT_EQ(host.wait(20000), 0) << readFile(dir.file("host.err"));
  silent.wait(10000);
  older.wait(10000);
  const std::vector<json> h = readPrints(dir.file("host.out")), g = readPrints(dir.file("guest.out"));
  ASSERT_EQ(h.size(), 1u);
  ASSERT_EQ(g.size(), 1u);
  EXPECT_EQ(h[0]["versus"], g[0]["versus"]);
  EXPECT_EQ(h[0]["versus"]["B"]["slotCursor"], 2);
  EXPECT_EQ(h[0]["net"]["state"], "connected");
  EXPECT_NE(readFile(dir.file("older.out")).find("refused: version mismatch"), std::string::npos);
  EXPECT_NE(readFile(dir.file("silent.out")).find("closed after"), std::string::npos);
  EXPECT_NE(readFile(dir.file("host.err")).find("turned a connection away"), std::string::npos);
}

}  // namespace
}  // namespace rindel::testing
