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
    ASSERT_TRUE(guestGame.networkStage().has_value());
    EXPECT_EQ(guestGame.networkStage()->grid, hostGame.custom.grid);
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
    EXPECT_EQ(guestGame.networkStage()->grid, hostGame.custom.grid);
    EXPECT_EQ(guestGame.custom.grid[3], "5");
    EXPECT_EQ(guestGame.match.stageNumber, 15);
    EXPECT_EQ(guestGame.match.sideB.supply.slotQueue, hostGame.match.sideB.supply.slotQueue);
    EXPECT_EQ(stateHash(hostGame), stateHash(guestGame));
  }
}

// A raw guest that speaks ENet and our messages but sends what it likes,
// against a real host session.
struct RawGuest {
  Frontend quiet;
  Game game{quiet, "."};
  Session host{game};
  Transport peer;
  std::vector<std::string> reports;
  Message welcome;
  Message lastFromHost;
  bool refused = false;
  uint32_t sequence = 0;

  std::vector<std::string> recorded;  // the host's recording

  void start(int port) {
    host.report = [&](const std::string& text) { reports.push_back(text); };
    host.record = [&](int64_t, const std::string& line) { recorded.push_back(line); };
    std::string error;
    ASSERT_TRUE(host.host(static_cast<uint16_t>(port), error)) << error;
    ASSERT_TRUE(peer.connect("127.0.0.1", static_cast<uint16_t>(port), error)) << error;
    bool welcomed = false;
    for (int i = 0; i < 400 && !welcomed; ++i) {
      host.pollStart(5);
      const Transport::Event ev = peer.poll(5);
      if (ev.kind == Transport::Event::Kind::Connected) {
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
  }
  std::vector<uint8_t> step(uint32_t first, std::vector<std::vector<Input>> ticks, uint32_t ack = 0,
                            uint32_t hashTick = 0, uint64_t hash = 0) {
    Message m;
    m.type = Message::Type::Step;
    m.sequence = ++sequence;
    m.ack = ack;
    m.tick = ticks.empty() ? 0 : first;
    m.ticks = std::move(ticks);
    m.hashTick = hashTick;
    m.hash = hash;
    return encode(m);
  }
  // Sends `packet` and runs the host on until `done` (or a while).
  void deliver(const std::vector<uint8_t>& packet, const std::function<bool()>& done, int64_t to = -1) {
    peer.send(packet);
    for (int i = 0; i < 100 && !done(); ++i) {
      host.advance(to < 0 ? game.scheduler().now() : to);
      host.waitForPeer(5);
      const Transport::Event ev = peer.poll(0);
      if (ev.kind == Transport::Event::Kind::Received && !decode(ev.data.data(), ev.data.size(), lastFromHost)) {
        refused = refused || lastFromHost.type == Message::Type::Refuse;
      }
    }
  }
};

TEST(NetSession, ABadPacketIsDroppedWithAReasonAndPlayGoesOn) {
  RawGuest g;
  g.start(testPort(0));
  EXPECT_EQ(g.welcome.clockMs, 42000);  // past both clocks, on a common beat
  EXPECT_EQ(g.host.badPackets(), 0);

  // Delay 2: the host has sent tick 1, so it takes the guest's ticks up to
  // 1 + 2 + the margin.
  const uint32_t last = 1 + Session::kDefaultDelay + Session::kTickMargin;
  std::vector<std::vector<Input>> tooMany(last + 1);
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    std::string reason;
  };
  const Case cases[] = {
      {"a gap before the ticks", g.step(5, {{}}), "tick 5 where tick 1 was due"},
      {"ticks far ahead of the host", g.step(1, tooMany), "tick " + std::to_string(last + 1) + ", beyond tick " + std::to_string(last)},
      {"a far-future hash", g.step(0, {}, 0, 4000000000u, 1), "a state hash for tick 4000000000, beyond"},
      {"a hash between hashes", g.step(0, {}, 0, 5, 1), "a state hash for tick 5"},
      {"an acknowledgement of what was never sent", g.step(0, {}, 900), "tick 900, never sent"},
      {"a desync with no hash behind it", [] {
         Message m;
         m.type = Message::Type::Desync;
         m.tick = 10;
         m.hash = 3;
         return encode(m);
       }(), "not one we hashed"},
      {"half a message", {'R', 'N', kFormat, 4, 0, 0}, "ends early"},
  };
  for (const Case& c : cases) {
    const int before = g.host.badPackets();
    g.deliver(c.packet, [&] { return g.host.badPackets() > before; });
    EXPECT_EQ(g.host.badPackets(), before + 1) << c.what;
    EXPECT_NE(g.host.lastDropReason().find(c.reason), std::string::npos) << c.what << ": " << g.host.lastDropReason();
    EXPECT_EQ(g.host.state(), SessionState::Connected) << c.what;
    EXPECT_EQ(g.host.tick(), 0u) << c.what;
  }
  // The first bad packet was reported at once, the rest within the same
  // second only as a count, later.
  ASSERT_FALSE(g.reports.empty());
  EXPECT_NE(g.reports[0].find("tick 5 where tick 1 was due"), std::string::npos) << g.reports[0];
  EXPECT_LE(g.reports.size(), 2u);

  // The right ticks go through, the ones already held are passed over.
  g.deliver(g.step(1, {{{Input::Kind::Key, '4', {}}}, {}}), [&] { return g.host.tick() >= 2; },
            g.host.startMs() + 2 * Session::kTickMs);
  g.deliver(g.step(1, {{{Input::Kind::Key, '4', {}}}, {}, {}}), [&] { return g.host.tick() >= 3; },
            g.host.startMs() + 3 * Session::kTickMs);
  EXPECT_EQ(g.host.tick(), 3u);
  EXPECT_EQ(g.host.state(), SessionState::Connected);
}

// A tick that cannot be applied ends the game at once, with its reason, on
// this computer and, told so, on the other.
TEST(NetSession, AnInputThatCannotBeAppliedEndsTheGameOnBoth) {
  struct Case {
    const char* what;
    Input input;
    const char* reason;
  };
  const Case cases[] = {
      {"the host's key from the guest", {Input::Kind::Key, 'a', {}}, "not one of that side's keys"},
      {"a stage from the guest", {Input::Kind::Stage, 3, {}}, "a stage chosen by the guest"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawGuest g;
    g.start(testPort(2) + static_cast<int>(&c - cases));
    g.deliver(g.step(1, {{c.input}}), [&] { return g.refused; });
    EXPECT_EQ(g.host.state(), SessionState::Fault);
    EXPECT_EQ(g.host.endMessage(), (rindel::Message{MessageId::NetworkFault, {}}));
    ASSERT_FALSE(g.recorded.empty());
    EXPECT_EQ(g.recorded.back(), "netend fault");
    EXPECT_EQ(g.host.tick(), 0u);
    ASSERT_TRUE(g.refused);
    EXPECT_NE(g.lastFromHost.text.find(c.reason), std::string::npos) << g.lastFromHost.text;
  }

  // And the other way round: a session told its input was refused ends too.
  RawGuest g;
  g.start(testPort(4));
  Message no;
  no.type = Message::Type::Refuse;
  no.text = "key 52 is not one of that side's keys";
  g.deliver(encode(no), [&] { return !g.host.active(); });
  EXPECT_EQ(g.host.state(), SessionState::Fault);
  EXPECT_EQ(g.host.endMessage(), (rindel::Message{MessageId::NetworkRefused, {}}));
  ASSERT_FALSE(g.recorded.empty());
  EXPECT_EQ(g.recorded.back(), "netend refused");
}

// A host's start time is checked before the guest's clock jumps to it: a
// hostile or broken host cannot send the guest's game years ahead.
TEST(NetSession, TheGuestRefusesAStartTimeThatDoesNotFitItsClock) {
  struct Case {
    const char* what;
    int64_t startMs;
    bool fits;
  };
  const Case cases[] = {
      {"the common beat ahead", 6000, true},
      {"years ahead", 1000000000000, false},
      {"off the common beat", 7000, false},
      {"behind the guest's clock", 3000, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Frontend quiet;
    Game game(quiet, ".");
    game.scheduler().advanceTo(4000);
    Session guest(game);
    Transport host;
    std::string error;
    const int port = testPort(5) + static_cast<int>(&c - cases);
    ASSERT_TRUE(host.listen(static_cast<uint16_t>(port), error)) << error;
    ASSERT_TRUE(guest.join("127.0.0.1", static_cast<uint16_t>(port), error)) << error;
    for (int i = 0; i < 400 && guest.state() == SessionState::Connecting; ++i) {
      guest.pollStart(5);
      const Transport::Event ev = host.poll(5);
      Message hello;
      if (ev.kind == Transport::Event::Kind::Received && !decode(ev.data.data(), ev.data.size(), hello)) {
        Message welcome;
        welcome.type = Message::Type::Welcome;
        welcome.version = RINDEL_TEST_VERSION;
        welcome.clockMs = c.startMs;
        welcome.delay = 2;
        const CustomStage fine;
        welcome.grid = fine.grid;
        welcome.psc = fine.psc;
        welcome.ptm = fine.ptm;
        host.sendTo(ev.from, encode(welcome));
      }
    }
    if (c.fits) {
      EXPECT_EQ(guest.state(), SessionState::Connected) << guest.message();
      EXPECT_EQ(game.scheduler().now(), c.startMs);
    } else {
      EXPECT_EQ(guest.state(), SessionState::Failed);
      EXPECT_NE(guest.message().find("does not fit"), std::string::npos) << guest.message();
      EXPECT_EQ(game.scheduler().now(), 4000);
    }
  }
}

// A raw host that sends the stage it likes: a stage the editor would refuse
// is never played (at the start the guest does not begin; later it ends the
// game as an input it cannot apply), and the guest's own custom stage is
// never touched.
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
    Transport::PeerId guestId = 0;
    for (int i = 0; i < 400 && guest.state() == SessionState::Connecting; ++i) {
      guest.pollStart(5);
      const Transport::Event ev = host.poll(5);
      Message hello;
      if (ev.kind == Transport::Event::Kind::Received && !decode(ev.data.data(), ev.data.size(), hello) &&
          hello.type == Message::Type::Hello) {
        guestId = ev.from;
        Message welcome;
        welcome.type = Message::Type::Welcome;
        welcome.version = RINDEL_TEST_VERSION;
        welcome.clockMs = 42000;
        welcome.delay = 1;
        welcome.grid.fill(c.welcomeCell);
        welcome.psc = c.psc;
        welcome.ptm = c.ptm;
        host.sendTo(guestId, encode(welcome));
      }
    }
    if (c.stageCell.empty()) {
      EXPECT_EQ(guest.state(), SessionState::Failed);
      EXPECT_NE(guest.message().find(c.reason), std::string::npos) << guest.message();
      EXPECT_EQ(game.scheduler().now(), 0) << "the clock stayed";
      EXPECT_FALSE(game.networkStage().has_value());
    } else {
      // The start's stage was fine and is played; a later stage 15 the
      // editor would refuse cannot be applied and ends the game on both.
      ASSERT_EQ(guest.state(), SessionState::Connected) << guest.message();
      ASSERT_TRUE(game.networkStage().has_value());
      EXPECT_EQ(game.networkStage()->grid[0], c.welcomeCell);
      std::vector<std::string> recorded;
      guest.record = [&](int64_t, const std::string& line) { recorded.push_back(line); };
      Message step;
      step.type = Message::Type::Step;
      step.sequence = 1;
      step.tick = 1;
      step.ticks = {{{Input::Kind::Stage, 15, std::vector<std::string>(48, c.stageCell)}}};
      host.sendTo(guestId, encode(step));
      Message refuse;
      for (int i = 0; i < 200 && refuse.type != Message::Type::Refuse; ++i) {
        guest.advance(guest.startMs() + Session::kTickMs);
        guest.waitForPeer(5);
        const Transport::Event ev = host.poll(0);
        if (ev.kind == Transport::Event::Kind::Received && decode(ev.data.data(), ev.data.size(), refuse)) {
          refuse.type = Message::Type::Ping;
        }
      }
      EXPECT_EQ(guest.state(), SessionState::Fault);
      EXPECT_EQ(guest.endMessage(), (rindel::Message{MessageId::NetworkFault, {}}));
      ASSERT_EQ(refuse.type, Message::Type::Refuse);
      EXPECT_NE(refuse.text.find(c.reason), std::string::npos) << refuse.text;
      ASSERT_FALSE(recorded.empty());
      EXPECT_EQ(recorded.back(), "netend fault");
      EXPECT_NE(game.match.stageNumber, 15);
      EXPECT_FALSE(game.networkStage().has_value()) << "the borrowed stage went with the game";
    }
    EXPECT_EQ(game.custom.grid, own.grid);
    EXPECT_EQ(game.custom.psc, own.psc);
    EXPECT_EQ(game.custom.ptm, own.ptm);
  }
}

// A raw match server on 127.0.0.1 that answers a session's request with a
// Welcome and then relays what it likes.
struct RawServer {
  Frontend quiet;
  Game game{quiet, "."};
  Session client{game};
  Transport server;
  std::vector<Message> received;  // what the session sent the server
  std::vector<std::string> recorded;

  void start(int port, Message::RoomAction action) {
    client.record = [&](int64_t, const std::string& line) { recorded.push_back(line); };
    std::string error;
    ASSERT_TRUE(server.listen(static_cast<uint16_t>(port), error)) << error;
    ASSERT_TRUE(client.viaServer("127.0.0.1", static_cast<uint16_t>(port), action, "ACEFGH", "bob", error)) << error;
    for (int i = 0; i < 400 && client.state() == SessionState::Connecting; ++i) {
      client.pollStart(5);
      const Transport::Event ev = server.poll(5);
      Message m;
      if (ev.kind != Transport::Event::Kind::Received || decode(ev.data.data(), ev.data.size(), m)) continue;
      received.push_back(m);
      if (m.type != Message::Type::RoomRequest) continue;
      Message welcome;
      welcome.type = Message::Type::Welcome;
      welcome.version = RINDEL_TEST_VERSION;
      welcome.clockMs = 6000;
      welcome.delay = 2;
      const CustomStage fine;
      welcome.grid = fine.grid;
      welcome.psc = fine.psc;
      welcome.ptm = fine.ptm;
      server.sendTo(ev.from, encode(welcome));
      server.choose(ev.from);
    }
    ASSERT_EQ(client.state(), SessionState::Connected) << client.message();
  }
  static std::vector<uint8_t> tick(uint32_t t, std::vector<Input> inputs = {}) {
    Message m;
    m.type = Message::Type::Tick;
    m.tick = t;
    m.inputs = std::move(inputs);
    return encode(m);
  }
  static std::vector<uint8_t> inputs(uint8_t side, uint32_t through, std::vector<std::pair<uint32_t, Input>> logged) {
    Message m;
    m.type = Message::Type::Inputs;
    m.side = side;
    m.tick = through;
    m.logged = std::move(logged);
    return encode(m);
  }
  // Sends `packet` (if any) and runs the session on to `to` until `done`.
  void deliver(const std::vector<uint8_t>& packet, const std::function<bool()>& done, int64_t to = -1) {
    if (!packet.empty()) server.send(packet);
    for (int i = 0; i < 100 && !done(); ++i) {
      client.advance(to < 0 ? game.scheduler().now() : to);
      client.waitForPeer(5);
      for (Transport::Event ev = server.poll(0); ev.kind != Transport::Event::Kind::None; ev = server.poll(0)) {
        Message m;
        if (ev.kind == Transport::Event::Kind::Received && !decode(ev.data.data(), ev.data.size(), m)) received.push_back(m);
      }
    }
  }
  int64_t at(uint32_t t) const { return client.startMs() + int64_t{t} * Session::kTickMs; }
};

// Through a server a player sends each tick once, reliably, and its hashes
// to the server alone; what the server relays is held to the same bounds
// as a peer's Steps.
TEST(NetSession, ThroughAServerEveryTickGoesOnceAndWhatTheServerRelaysIsChecked) {
  RawServer g;
  g.start(testPort(0), Message::RoomAction::Join);
  ASSERT_EQ(g.client.role(), Role::Guest);
  // The guest has sealed tick 1: it takes the host's ticks up to 1 + 2 + the margin.
  const uint32_t last = 1 + 2 + Session::kTickMargin;
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    std::string reason;
  };
  Message step;
  step.type = Message::Type::Step;
  const Case cases[] = {
      {"a gap before the tick", RawServer::tick(5), "tick 5 where tick 1 was due"},
      {"direct play's Step", encode(step), "does not send during a match"},
      {"a spectator's inputs", RawServer::inputs(0, 1, {}), "a spectator's message to a player"},
      {"a tick 0", {'R', 'N', kFormat, 18, 0, 0, 0, 0, 0}, "inputs for tick 0"},
      {"a message type of no format", {'R', 'N', kFormat, 7}, "unknown message type 7"},
  };
  for (const Case& c : cases) {
    const int before = g.client.badPackets();
    g.deliver(c.packet, [&] { return g.client.badPackets() > before; });
    EXPECT_EQ(g.client.badPackets(), before + 1) << c.what;
    EXPECT_NE(g.client.lastDropReason().find(c.reason), std::string::npos) << c.what << ": " << g.client.lastDropReason();
    EXPECT_EQ(g.client.state(), SessionState::Connected) << c.what;
  }
  // The host's ticks in order go through, up to the bound; one sent again
  // is passed over; one beyond the bound is dropped.
  const int before = g.client.badPackets();
  const std::vector<Input> stage{{Input::Kind::Stage, 2, {}}}, right{{Input::Kind::Key, 'd', {}}};
  for (uint32_t t = 1; t <= last; ++t) g.server.send(RawServer::tick(t, t == 1 ? stage : t == 4 ? right : std::vector<Input>{}));
  g.server.send(RawServer::tick(2));
  g.deliver(RawServer::tick(last + 1), [&] { return g.client.badPackets() > before; });
  EXPECT_EQ(g.client.badPackets(), before + 1);
  EXPECT_NE(g.client.lastDropReason().find("beyond tick " + std::to_string(last)), std::string::npos) << g.client.lastDropReason();
  g.deliver({}, [&] { return g.client.tick() >= last; }, g.at(last));
  EXPECT_EQ(g.client.tick(), last);
  for (uint32_t t = last + 1; t <= 10; ++t) g.server.send(RawServer::tick(t));
  g.deliver({}, [&] { return g.client.tick() >= 10; }, g.at(10));
  ASSERT_EQ(g.client.tick(), 10u);
  EXPECT_EQ(g.game.match.sideA.slotCursor, 4);  // the host's key, at its tick
  const uint64_t hash = stateHash(g.game);
  g.deliver({}, [&] { return g.received.back().type == Message::Type::Hash; });

  std::vector<uint32_t> ticks;
  std::vector<std::pair<uint32_t, uint64_t>> hashes;
  for (const Message& m : g.received) {
    EXPECT_NE(m.type, Message::Type::Step);
    if (m.type == Message::Type::Tick) ticks.push_back(m.tick);
    if (m.type == Message::Type::Hash) hashes.emplace_back(m.tick, m.hash);
  }
  ASSERT_FALSE(ticks.empty());
  for (size_t i = 0; i < ticks.size(); ++i) EXPECT_EQ(ticks[i], i + 1);
  EXPECT_EQ(hashes, (std::vector<std::pair<uint32_t, uint64_t>>{{10, hash}}));

  // A relayed tick with a key of this computer's own side ends the game,
  // and nothing is sent back to the server about it.
  RawServer f;
  f.start(testPort(1), Message::RoomAction::Join);
  const size_t sent = f.received.size();
  f.deliver(RawServer::tick(1, {{Input::Kind::Key, '4', {}}}), [&] { return !f.client.active(); });
  EXPECT_EQ(f.client.state(), SessionState::Fault);
  EXPECT_EQ(f.client.endMessage(), (rindel::Message{MessageId::NetworkFault, {}}));
  ASSERT_FALSE(f.recorded.empty());
  EXPECT_EQ(f.recorded.back(), "netend fault");
  for (size_t i = sent; i < f.received.size(); ++i) EXPECT_NE(f.received[i].type, Message::Type::Refuse);
}

// A spectator takes both sides' inputs from the server, each side's only,
// in order; it sends nothing of the game.
TEST(NetSession, ASpectatorTakesEachSidesInputsOnceAndInOrder) {
  RawServer g;
  g.start(testPort(0), Message::RoomAction::Watch);
  ASSERT_TRUE(g.client.watching());
  const Input right{Input::Kind::Key, 'd', {}}, left{Input::Kind::Key, '4', {}};
  struct Case {
    const char* what;
    std::vector<uint8_t> packet;
    std::string reason;  // "" when taken
  };
  const Case cases[] = {
      {"side A through tick 5", RawServer::inputs(0, 5, {{1, {Input::Kind::Stage, 2, {}}}, {3, right}}), ""},
      {"side A through an earlier tick", RawServer::inputs(0, 4, {}), "through tick 4 after tick 5"},
      {"side A's tick 5 again", RawServer::inputs(0, 6, {{5, right}}), "for tick 5 again"},
      {"a player's tick", RawServer::tick(1), "a player's message to a spectator"},
      {"side B through tick 5", RawServer::inputs(1, 5, {{3, left}}), ""},
  };
  for (const Case& c : cases) {
    const int before = g.client.badPackets();
    const bool dropped = !c.reason.empty();
    g.server.send(c.packet);
    g.deliver({}, [&] { return g.client.badPackets() > before; });
    EXPECT_EQ(g.client.badPackets(), before + (dropped ? 1 : 0)) << c.what;
    if (dropped) {
      EXPECT_NE(g.client.lastDropReason().find(c.reason), std::string::npos) << c.what << ": " << g.client.lastDropReason();
    }
  }
  g.deliver({}, [&] { return g.client.tick() >= 5; }, g.at(5));
  ASSERT_EQ(g.client.tick(), 5u);
  EXPECT_EQ(g.game.match.sideA.slotCursor, 4);
  EXPECT_EQ(g.game.match.sideB.slotCursor, 2);
  // A key of the other side ends the spectator's game.
  g.deliver(RawServer::inputs(1, 7, {{6, right}}), [&] { return !g.client.active(); });
  EXPECT_EQ(g.client.state(), SessionState::Fault);
  for (const Message& m : g.received) EXPECT_EQ(m.type, Message::Type::RoomRequest);
}

}  // namespace
}  // namespace rindel::net
