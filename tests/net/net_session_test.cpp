// Lockstep inside one process: a host and a guest session over 127.0.0.1,
// each with its own game, and a raw connection that sends what a broken or
// hostile peer would.
#include <gtest/gtest.h>

#include <unistd.h>

#include "net/session.h"
#include "net/state_hash.h"
#include "tests/net/net_process.h"

namespace rindel::net {
namespace {

using testing::testPort;

TEST(NetStateHash, FollowsTheGameButNotThePlayersOwnSoundSwitches) {
  Frontend quiet;
  Game reference(quiet, ".");
  const uint64_t base = stateHash(reference);
  struct Case {
    const char* what;
    void (*change)(Game&);
    bool counts;
  };
  const Case cases[] = {
      {"nothing", [](Game&) {}, false},
      {"the music switch", [](Game& g) { g.match.bgmOff = 1; }, false},
      {"the effects switch", [](Game& g) { g.match.seOff = 1; }, false},
      {"a cell of board B", [](Game& g) { g.match.sideB.board.at(6, 10) = 3; }, true},
      {"a queue entry of A", [](Game& g) { g.match.sideA.supply.master(6, 8) = 2; }, true},
      {"a pending drop", [](Game& g) { g.match.sideB.drops(1) = 1; }, true},
      {"the win count", [](Game& g) { g.match.sideA.winCount = 1; }, true},
      {"the round flag", [](Game& g) { g.match.roundActive = 1; }, true},
      {"a countdown label", [](Game& g) { g.versusView.B.whereTimeLabel = "9"; }, true},
  };
  for (const Case& c : cases) {
    Game game(quiet, ".");
    c.change(game);
    EXPECT_EQ(stateHash(game) != base, c.counts) << c.what;
  }
}

// Runs both sessions until both games stand at `ms`.
void bothTo(Session& host, Session& guest, int64_t ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  bool hostThere = false, guestThere = false;
  while ((!hostThere || !guestThere) && std::chrono::steady_clock::now() < until) {
    hostThere = host.advance(ms) == Session::Progress::Reached;
    guestThere = guest.advance(ms) == Session::Progress::Reached;
    host.waitForPeer(1);
    guest.waitForPeer(1);
  }
  ASSERT_TRUE(hostThere && guestThere) << "the sessions did not reach " << ms;
}

void connect(Session& host, Session& guest, int port) {
  std::string error;
  ASSERT_TRUE(host.host(static_cast<uint16_t>(port), error)) << error;
  ASSERT_TRUE(guest.join("127.0.0.1", static_cast<uint16_t>(port), error)) << error;
  for (int i = 0; i < 400 && (host.state() == SessionState::Connecting || guest.state() == SessionState::Connecting);
       ++i) {
    host.pollStart(5);
    guest.pollStart(5);
  }
  ASSERT_EQ(host.state(), SessionState::Connected) << host.message();
  ASSERT_EQ(guest.state(), SessionState::Connected) << guest.message();
}

TEST(NetSession, AnInputTakesEffectOnBothComputersExactlyDelayTicksLater) {
  for (int delay : {1, 2, 5}) {
    SCOPED_TRACE("delay " + std::to_string(delay));
    Frontend quietHost, quietGuest;
    Game hostGame(quietHost, "."), guestGame(quietGuest, ".");
    hostGame.scheduler().advanceTo(1700);  // the two programs were started at different times
    guestGame.custom.grid[0] = "9";        // the host's custom stage is played, the guest's own kept
    Session host(hostGame), guest(guestGame);
    host.setDelay(delay);
    connect(host, guest, testPort(1) + delay);
    ASSERT_EQ(host.startMs(), guest.startMs());
    EXPECT_EQ(guest.delay(), delay);
    ASSERT_TRUE(guestGame.networkStage.has_value());
    EXPECT_EQ(guestGame.networkStage->grid, hostGame.custom.grid);
    EXPECT_EQ(guestGame.custom.grid[0], "9");
    const int64_t start = host.startMs();
    auto at = [&](int tick) { return start + int64_t{tick} * Session::kTickMs; };

    host.chooseStage(2);  // typed at tick 0
    bothTo(host, guest, at(delay - 1));
    EXPECT_EQ(hostGame.match.roundActive, 0);
    EXPECT_EQ(guestGame.match.roundActive, 0);
    bothTo(host, guest, at(delay));
    EXPECT_EQ(hostGame.match.roundActive, 1);
    EXPECT_EQ(guestGame.match.roundActive, 1);
    EXPECT_EQ(guestGame.match.stageNumber, 2);

    // Both computers' keys use either key set; each moves its own side.
    bothTo(host, guest, at(delay + 3) + 40);
    EXPECT_TRUE(host.key('6'));   // the host's side A, with the keypad's key
    EXPECT_TRUE(guest.key('a'));  // the guest's side B, with A/D/S
    EXPECT_FALSE(host.key('x'));
    const int typed = delay + 3;
    bothTo(host, guest, at(typed + delay - 1));
    for (Game* g : {&hostGame, &guestGame}) {
      EXPECT_EQ(g->match.sideA.slotCursor, 3);
      EXPECT_EQ(g->match.sideB.slotCursor, 3);
    }
    bothTo(host, guest, at(typed + delay));
    for (Game* g : {&hostGame, &guestGame}) {
      EXPECT_EQ(g->match.sideA.slotCursor, 4);
      EXPECT_EQ(g->match.sideB.slotCursor, 2);
    }
    EXPECT_EQ(stateHash(hostGame), stateHash(guestGame));
    EXPECT_EQ(host.tick(), static_cast<uint32_t>(typed + delay));

    // The custom stage as the host has it now is the one both play.
    hostGame.custom.grid[3] = "2";
    guestGame.custom.grid[3] = "5";
    host.chooseStage(15);
    bothTo(host, guest, at(typed + 2 * delay + 1));
    EXPECT_EQ(guestGame.networkStage->grid, hostGame.custom.grid);
    EXPECT_EQ(guestGame.custom.grid[3], "5");
    EXPECT_EQ(guestGame.match.stageNumber, 15);
    EXPECT_EQ(guestGame.match.sideB.supply.slotQueue, hostGame.match.sideB.supply.slotQueue);
    EXPECT_EQ(stateHash(hostGame), stateHash(guestGame));
  }
}

TEST(NetSession, ABadPacketIsDroppedWithAReasonAndPlayGoesOn) {
  Frontend quiet;
  Game game(quiet, ".");
  Session host(game);
  std::vector<std::string> reports;
  host.report = [&](const std::string& text) { reports.push_back(text); };
  std::string error;
  const int port = testPort(0);
  ASSERT_TRUE(host.host(static_cast<uint16_t>(port), error)) << error;

  // A raw peer that speaks ENet but sends what it likes.
  Transport peer;
  ASSERT_TRUE(peer.connect("127.0.0.1", static_cast<uint16_t>(port), error)) << error;
  Message welcome;
  bool welcomed = false;
  for (int i = 0; i < 400 && !welcomed; ++i) {
    host.pollStart(5);
    const Transport::Event ev = peer.poll(5);
    if (ev.kind == Transport::Event::Kind::Connected) {
      peer.send({'n', 'o', 'i', 's', 'e'});
      Message hello;
      hello.type = Message::Type::Hello;
      hello.version = RINDEL_TEST_VERSION;
      hello.clockMs = 40000;
      peer.send(encode(hello));
    }
    if (ev.kind == Transport::Event::Kind::Received) {
      welcomed = !decode(ev.data.data(), ev.data.size(), welcome) && welcome.type == Message::Type::Welcome;
    }
  }
  ASSERT_TRUE(welcomed);
  ASSERT_EQ(host.state(), SessionState::Connected);
  EXPECT_EQ(welcome.clockMs, 42000);  // past both clocks, on a common beat
  EXPECT_EQ(host.badPackets(), 1);

  auto tick = [](uint32_t t, std::vector<Input> inputs) {
    Message m;
    m.type = Message::Type::Tick;
    m.tick = t;
    m.inputs = std::move(inputs);
    return encode(m);
  };
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    const char* reason;
  };
  const Case cases[] = {
      {"a tick from the future", tick(5, {}), "tick 5 where tick 1 was due"},
      {"the host's keys from the guest", tick(1, {{Input::Kind::Key, 'a', {}}}), "not one of that side's keys"},
      {"a stage from the guest", tick(1, {{Input::Kind::Stage, 3, {}}}), "only the host chooses"},
      {"half a message", {'R', 'N', kFormat, 4, 0, 0}, "ends early"},
  };
  for (const Case& c : cases) {
    peer.send(c.packet);
    for (int i = 0; i < 50 && host.badPackets() < 2 + static_cast<int>(&c - cases); ++i) {
      host.advance(game.scheduler().now());
      host.waitForPeer(5);
      peer.poll(0);
    }
    ASSERT_FALSE(reports.empty()) << c.what;
    EXPECT_NE(reports.back().find(c.reason), std::string::npos) << c.what << ": " << reports.back();
    EXPECT_EQ(host.state(), SessionState::Connected) << c.what;
    EXPECT_EQ(host.tick(), 0u) << c.what;
  }
  EXPECT_EQ(host.badPackets(), 5);

  // The right tick goes through.
  peer.send(tick(1, {{Input::Kind::Key, '4', {}}}));
  for (int i = 0; i < 100 && host.tick() < 1; ++i) {
    host.advance(host.startMs() + Session::kTickMs);
    host.waitForPeer(5);
    peer.poll(0);
  }
  EXPECT_EQ(host.tick(), 1u);
  EXPECT_EQ(host.state(), SessionState::Connected);
}

// A raw host that sends the stage it likes: a stage the editor would refuse
// is never played, and the guest's own custom stage is never touched.
TEST(NetSession, AHostsCustomStageThatTheEditorWouldRefuseChangesNothingOnTheGuest) {
  struct Case {
    const char* what;
    std::string welcomeCell, psc, ptm;
    std::string stageCell;  // of a later choice of stage 15
    const char* reason;
  };
  const Case cases[] = {
      {"all zeros at the start", "0", "-0000", "00", "", "custom stage is not valid"},
      {"a letter at the start", "x", "1500", "95", "", "custom stage is not valid"},
      {"zeros with a later stage choice", "2", "1500", "95", "0", "custom stage is not valid"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frontend quiet;
    Game game(quiet, ".");
    game.custom.grid[0] = "7";
    const CustomStage own = game.custom;
    Session guest(game);
    std::vector<std::string> reports;
    guest.report = [&](const std::string& text) { reports.push_back(text); };
    Transport host;
    std::string error;
    const int port = testPort(2);
    ASSERT_TRUE(host.listen(static_cast<uint16_t>(port), error)) << error;
    ASSERT_TRUE(guest.join("127.0.0.1", static_cast<uint16_t>(port), error)) << error;
    for (int i = 0; i < 400 && guest.state() == SessionState::Connecting; ++i) {
      guest.pollStart(5);
      const Transport::Event ev = host.poll(5);
      Message hello;
      if (ev.kind == Transport::Event::Kind::Received && !decode(ev.data.data(), ev.data.size(), hello) &&
          hello.type == Message::Type::Hello) {
        Message welcome;
        welcome.type = Message::Type::Welcome;
        welcome.version = RINDEL_TEST_VERSION;
        welcome.clockMs = 42000;
        welcome.delay = 1;
        welcome.grid.fill(c.welcomeCell);
        welcome.psc = c.psc;
        welcome.ptm = c.ptm;
        host.send(encode(welcome));
      }
    }
    if (c.stageCell.empty()) {
      EXPECT_EQ(guest.state(), SessionState::Failed);
      EXPECT_NE(guest.message().find(c.reason), std::string::npos) << guest.message();
      EXPECT_EQ(game.scheduler().now(), 0) << "the clock stayed";
      EXPECT_FALSE(game.networkStage.has_value());
    } else {
      ASSERT_EQ(guest.state(), SessionState::Connected) << guest.message();
      Message tick;
      tick.type = Message::Type::Tick;
      tick.tick = 1;
      tick.inputs = {{Input::Kind::Stage, 15, std::vector<std::string>(48, c.stageCell)}};
      host.send(encode(tick));
      for (int i = 0; i < 100 && reports.empty(); ++i) {
        guest.advance(guest.startMs() + Session::kTickMs);
        guest.waitForPeer(5);
        host.poll(0);
      }
      ASSERT_FALSE(reports.empty());
      EXPECT_NE(reports.back().find(c.reason), std::string::npos) << reports.back();
      EXPECT_NE(game.match.stageNumber, 15);
      ASSERT_TRUE(game.networkStage.has_value());
      EXPECT_EQ(game.networkStage->grid[0], c.welcomeCell);
    }
    EXPECT_EQ(game.custom.grid, own.grid);
    EXPECT_EQ(game.custom.psc, own.psc);
    EXPECT_EQ(game.custom.ptm, own.ptm);
  }
}

}  // namespace
}  // namespace rindel::net
