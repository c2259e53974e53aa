// The match server's rules, apart from any socket: a fake line records what
// each connection was sent, and the tests play hostile clients against it.
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <random>
#include <set>
#include <tuple>

#include "net/session.h"
#include "net/wire.h"
#include "server/match_server.h"
#include "server/room_code.h"
#include "server/verifier.h"

namespace rindel::server {
namespace {

using net::Input;
using net::Message;

// Stands in for the network side of the server under test. Packets are kept per connection in the
// order they were sent, and stay readable after a close, which is how the tests read a refusal on
// a connection already shut. Closing here just notes the id and does not report back, so a test
// that wants the server to see a dropped line must call `closed` itself.
struct FakeLink : Link {
  std::map<ConnectionId, std::vector<Message>> sent;
  std::set<ConnectionId> closedIds;
  void send(ConnectionId id, const std::vector<uint8_t>& packet) override {
    Message m;
    // `decode` returns a value when it fails, so an empty result means the packet was good. The
    // assertion leaves only this function: a packet that cannot be decoded fails the test but is
    // not recorded.
    ASSERT_FALSE(net::decode(packet.data(), packet.size(), m).has_value());
    sent[id].push_back(m);
  }
  void close(ConnectionId id) override { closedIds.insert(id); }
  // The last message of a type sent to `id`, or a Ping when there was none.
  Message last(ConnectionId id, Message::Type type) const {
    // Looked up with `find` because the method is const and `operator[]` would add an entry for a
    // connection that was sent nothing.
    const auto s = sent.find(id);
    if (s == sent.end()) return {};
    for (auto m = s->second.rbegin(); m != s->second.rend(); ++m) {
      if (m->type == type) return *m;
    }
    return {};
  }
  // Without a refusal this is the text of a default message, so a test can also use it to show
  // that a connection was not refused.
  std::string refusal(ConnectionId id) const { return last(id, Message::Type::Refuse).text; }
};

// Builds a request that is acceptable as it stands, so a test can spoil one part and know what was
// refused. The secret follows from the name, "bob" giving "bob-secret", and the rejoin test
// depends on that to take bob's seat again.
Message ask(Message::RoomAction action, const std::string& code = "", const std::string& name = "alice",
            const std::string& version = "1.0") {
  Message m;
  m.type = Message::Type::RoomRequest;
  m.version = version;
  m.clockMs = 500;
  m.action = action;
  m.code = code;
  m.name = name;
  m.secret = name + "-secret";
  m.delay = 2;
  for (std::string& cell : m.grid) cell = "0";
  m.psc = "100";
  m.ptm = "60";
  return m;
}

// One side's inputs for one tick. A quiet tick still needs its message, because the server takes
// ticks strictly in order and refuses a gap.
Message tick(uint32_t t, std::vector<Input> inputs = {}) {
  Message m;
  m.type = Message::Type::Tick;
  m.tick = t;
  m.inputs = std::move(inputs);
  return m;
}

Message hash(uint32_t t, uint64_t h) {
  Message m;
  m.type = Message::Type::Hash;
  m.tick = t;
  m.hash = h;
  return m;
}

// Drives a server by hand: `deliver` feeds it, `link`, `logged` and `records` collect what comes
// out. The server is declared after these, so it is destroyed before the things its callbacks
// write to.
struct ServerFixture : ::testing::Test {
  FakeLink link;
  Limits limits;
  std::vector<std::string> logged;
  std::vector<MatchRecord> records;
  std::unique_ptr<MatchServer> server;
  // The only clock the server is given. Tests move it themselves, so timeouts are reached without
  // waiting.
  int64_t now = 1000;

  // Replaces the server with a new one built from the current limits, which is why a test that
  // changes `limits` calls it again after `SetUp`. It does not empty `link`, `records` or
  // `logged`, so tests that run several matches clear what they count.
  void start() {
    server = std::make_unique<MatchServer>(limits, link, [this](const std::string& line) { logged.push_back(line); });
    server->setVersion("1.0");
    server->finished = [this](const MatchRecord& r) { records.push_back(r); };
  }
  void SetUp() override { start(); }
  // Goes through the real encoding, so the server gets the bytes a client would send and has to
  // decode them itself.
  void deliver(ConnectionId id, const Message& m) {
    const std::vector<uint8_t> bytes = net::encode(m);
    server->received(id, bytes.data(), bytes.size(), now);
  }
  // Owner 1 creates a room, guest 2 joins it by its code.
  std::string openMatch() {
    // The code is not known in advance. The owner's request has to be answered first, and the
    // guest's request is then built from the code in that answer.
    server->connected(1, "10.0.0.1", now);
    deliver(1, ask(Message::RoomAction::Create));
    const std::string code = link.last(1, Message::Type::Room).code;
    server->connected(2, "10.0.0.2", now);
    deliver(2, ask(Message::RoomAction::Join, code, "bob"));
    return code;
  }
};

// The server's messages come back as sent, and every packet cut short or
// with a byte too many is refused.
TEST(ServerWire, TheServersMessagesRoundTripAndDamagedOnesAreRefused) {
  std::vector<Message> all{ask(Message::RoomAction::Create), ask(Message::RoomAction::Join, "ACEFGH", "アリス"),
                           ask(Message::RoomAction::Watch, "ACEFGH", "eve")};
  Message room;
  room.type = Message::Type::Room;
  room.code = "K7MXR4";
  all.push_back(room);
  Message verdict;
  verdict.type = Message::Type::Verdict;
  verdict.tick = 120;
  // One bit per side, 1 for A and 2 for B, so 3 says that both parted.
  verdict.parted = 3;
  verdict.names = {"alice", "bob"};
  all.push_back(verdict);
  Message status;
  status.type = Message::Type::Status;
  // Too large for a single byte: a count cut to eight bits would come back as 44.
  status.spectators = 300;
  all.push_back(status);
  Message inputs;
  inputs.type = Message::Type::Inputs;
  inputs.side = 1;
  inputs.tick = 90;
  // Two inputs share tick 3, which is allowed and must keep their order. The last one, at 88, lies
  // within the 90 ticks the message covers and carries the 48 cells of a custom stage.
  inputs.logged = {{3, {Input::Kind::Key, '4', {}}}, {3, {Input::Kind::DialogOk, 0, {}}},
                   {88, {Input::Kind::Stage, 15, std::vector<std::string>(48, "2")}}};
  all.push_back(inputs);
  for (const Message& sent : all) {
    SCOPED_TRACE(static_cast<int>(sent.type));
    const std::vector<uint8_t> bytes = net::encode(sent);
    Message got;
    ASSERT_FALSE(net::decode(bytes.data(), bytes.size(), got).has_value());
    // Comparing bytes alone would miss a field that the encoder forgets, since both encodings
    // would lack it. The field comparisons below catch that.
    EXPECT_EQ(net::encode(got), bytes);
    EXPECT_EQ(got.code, sent.code);
    EXPECT_EQ(got.name, sent.name);
    EXPECT_EQ(got.names, sent.names);
    EXPECT_EQ(got.logged, sent.logged);
    EXPECT_EQ(got.spectators, sent.spectators);
    // Tries each proper prefix, from no bytes at all to one byte short of the whole message.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_TRUE(net::decode(bytes.data(), n, got).has_value()) << n;
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_TRUE(net::decode(longer.data(), longer.size(), got).has_value());
  }
  // Inputs out of order, after the tick they claim to cover, or of a third side.
  for (const auto& [side, through, at] : {std::tuple{0, 5u, 6u}, std::tuple{2, 5u, 5u}, std::tuple{0, 5u, 0u}}) {
    // Each copy breaks one rule: an input at tick 6 in a message covering up to 5, a side numbered
    // 2 where only 0 and 1 exist, and an input at tick 0 although ticks count from 1.
    Message bad = inputs;
    bad.side = static_cast<uint8_t>(side);
    bad.tick = through;
    bad.logged = {{at, {Input::Kind::Key, 'a', {}}}};
    const std::vector<uint8_t> bytes = net::encode(bad);
    Message got;
    EXPECT_TRUE(net::decode(bytes.data(), bytes.size(), got).has_value()) << side << " " << through << " " << at;
  }
}

TEST(RoomCode, SixCharactersOfTheAlphabetEachEquallyLikelyAnywhere) {
  std::map<std::pair<size_t, char>, int> seen;
  for (int i = 0; i < 4000; ++i) {
    const auto code = newRoomCode();
    ASSERT_TRUE(code.has_value());
    ASSERT_TRUE(wellFormedCode(*code)) << *code;
    for (size_t p = 0; p < code->size(); ++p) ++seen[{p, (*code)[p]}];
  }
  // 4000 draws give each letter about 200 times at each place.
  const size_t letters = std::strlen(kCodeAlphabet);
  // Every drawn code was well formed, so reaching the full number of pairs means each letter
  // turned up at each place at least once.
  ASSERT_EQ(seen.size(), letters * net::kRoomCodeLength);
  // Half the expected count is a wide margin. With about 200 expected, the spread is near 14, so a
  // fair draw practically never falls to 100, while a letter clearly disfavoured at one place
  // would.
  for (const auto& [where, count] : seen) EXPECT_GT(count, 100) << where.first << " " << where.second;
  for (const char* bad : {"", "ACEFG", "ACEFGHJ", "acefgh", "ACEFG0", "ACEFGO", "ACEFG1", "ACEFGI", "ACEF\0H"}) {
    EXPECT_FALSE(wellFormedCode(bad)) << bad;
  }
}

TEST(Names, PrintableUtf8OfOneTo24BytesWithoutControls) {
  // The limit counts bytes, not characters: the Japanese name has three characters but nine bytes,
  // and the last name fills the 24 exactly.
  for (const char* good : {"bob", "アリス", "Ünal K.", "a", "123456789012345678901234"}) EXPECT_TRUE(validName(good)) << good;
  // Covers blanks at either end, control characters, one byte over the limit and broken UTF-8: a
  // byte that never occurs, an overlong form, a sequence cut short, a surrogate, and a control
  // character encoded in two bytes. Literals such as "bo\x01" "b" are split because the hex escape
  // would otherwise take the following b as another digit.
  const std::string bad[] = {"", " bob", "bob ", "bo\x01" "b", "bo\x7f" "b", "bob\n", "1234567890123456789012345",
                             "\xff", "\xc0\xaf", "\xe3\x81", "\xed\xa0\x80", "a\xc2\x85" "b"};
  for (const std::string& name : bad) EXPECT_FALSE(validName(name)) << name;
}

TEST_F(ServerFixture, ARoomIsCreatedJoinedByItsCodeAndBothStartAtTheSameMoment) {
  const std::string code = openMatch();
  EXPECT_TRUE(wellFormedCode(code));
  const Message a = link.last(1, Message::Type::Welcome), b = link.last(2, Message::Type::Welcome);
  ASSERT_EQ(a.type, Message::Type::Welcome);
  ASSERT_EQ(b.type, Message::Type::Welcome);
  EXPECT_EQ(a.clockMs, b.clockMs);
  // The start is a multiple of 3000 on the game clock and lies after the 500 both players gave in
  // their requests, so neither has already passed it.
  EXPECT_EQ(a.clockMs % 3000, 0);
  EXPECT_GT(a.clockMs, 500);
  EXPECT_EQ(b.delay, 2);
  EXPECT_EQ(b.psc, "100");  // the owner's custom stage is the one played
  // Each side's inputs reach the other, unchanged.
  deliver(1, tick(1, {{Input::Kind::Key, 'a', {}}}));
  EXPECT_EQ(link.last(2, Message::Type::Tick).inputs, (std::vector<Input>{{Input::Kind::Key, 'a', {}}}));
  // A tick without inputs is relayed too, since the other side needs it to know that nothing was
  // pressed.
  deliver(2, tick(1));
  EXPECT_EQ(link.last(1, Message::Type::Tick).tick, 1u);
  EXPECT_EQ(server->rooms(), 1u);
}

TEST_F(ServerFixture, EveryWrongRequestIsRefusedWithItsReasonAndChangesNothing) {
  const std::string code = openMatch();
  struct Case {
    Message request;
    const char* says;
  };
  const Case cases[] = {
      {ask(Message::RoomAction::Join, "WXY479"), "no room with the code WXY479"},
      {ask(Message::RoomAction::Join, "wxy479"), "no room with the code"},
      // A client's bytes never reach the log or a reply unprintable.
      {ask(Message::RoomAction::Join, "AB\nCD\x01"), "no room with the code AB?CD?"},
      {ask(Message::RoomAction::Join, code, "eve", "1.0\n2026 forged"), "this game 1.0?2026 forged"},
      {ask(Message::RoomAction::Join, code, "carol"), "is full"},
      {ask(Message::RoomAction::Create, "", "dave", "0.9"), "update: the server runs 1.0, this game 0.9"},
      {ask(Message::RoomAction::Create, "", "bad\x01name"), "a name of 1 to 24"},
      {tick(1), "first ask for a room"},
  };
  // Ids well away from players 1 and 2, and a new one per case because a refused connection is
  // closed.
  ConnectionId id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    server->connected(id, "10.0.0.9", now);
    deliver(id, c.request);
    EXPECT_NE(link.refusal(id).find(c.says), std::string::npos) << link.refusal(id);
    EXPECT_TRUE(link.closedIds.count(id));
    ++id;
  }
  EXPECT_EQ(server->rooms(), 1u);
  // The refused connections are no longer counted, although the test never reported them as
  // closed.
  EXPECT_EQ(server->connections(), 2u);
  EXPECT_TRUE(link.closedIds.count(1) == 0 && link.closedIds.count(2) == 0);
}

TEST_F(ServerFixture, TheServerFullAndTheCapPerAddressAreRefused) {
  limits.maxRooms = 2;
  limits.maxPerAddress = 3;
  start();
  // With a cap of 3, connections 1 to 3 fit and the fourth from the same address is refused.
  for (ConnectionId id = 1; id <= 4; ++id) server->connected(id, "10.0.0.1", now);
  EXPECT_EQ(link.refusal(4), "too many connections from your address");
  server->connected(5, "10.0.0.2", now);  // another address is welcome
  EXPECT_EQ(link.refusal(5), "");
  // Three requests against room for two: the first two get their rooms and the third is refused.
  // Connection 5 asks for nothing, which leaves it for the timeout below.
  for (ConnectionId id : {1, 2, 3}) deliver(id, ask(Message::RoomAction::Create));
  EXPECT_EQ(link.refusal(3), "the server is full");
  EXPECT_EQ(server->rooms(), 2u);
  // A connection that asks for nothing is sent away after a while.
  now += limits.handshakeMs;
  // Time limits are enforced in `poll`. The wait is exactly `handshakeMs` here, so reaching the
  // limit already counts as too late.
  server->poll(now);
  EXPECT_EQ(link.refusal(5), "no room asked for in time");
}

TEST_F(ServerFixture, AFloodOfMessagesOrAnOversizedOneEndsThatConnection) {
  openMatch();
  Message ping;
  ping.type = Message::Type::Ping;
  // The clock stands still, so no allowance is regained between pings. The loop stops at the first
  // close; the extra 5 only bound it should the server never object.
  for (int i = 0; i < limits.packetBurst + 5 && link.closedIds.empty(); ++i) deliver(1, ping);
  EXPECT_EQ(link.refusal(1), "too many messages");
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].outcome, "lost");
  EXPECT_TRUE(link.closedIds.count(2));  // the other player's line ends as a lost one

  server->connected(3, "10.0.0.3", now);
  std::vector<uint8_t> big = net::encode(ask(Message::RoomAction::Create));
  // Pads a valid request to one byte over the limit, so its length is what gets it refused. It is
  // passed to the server directly because `deliver` would encode a message of normal size.
  big.resize(kMaxPacketBytes + 1);
  server->received(3, big.data(), big.size(), now);
  EXPECT_EQ(link.refusal(3), "a message too long");
}

// A player may send only its own side's inputs, each tick once and in order,
// and hashes only of ticks it has played.
TEST_F(ServerFixture, InputsOfTheOtherSideOrOutOfTurnEndTheMatchForTheSender) {
  struct Case {
    ConnectionId from;
    std::vector<Message> messages;
    const char* says;
  };
  const Case cases[] = {
      {1, {tick(1, {{Input::Kind::Key, '4', {}}})}, "a key of the other side"},
      {2, {tick(1, {{Input::Kind::Key, 'a', {}}})}, "a key of the other side"},
      {2, {tick(1, {{Input::Kind::Stage, 3, {}}})}, "only the room's owner chooses the stage"},
      {1, {tick(2)}, "out of turn"},
      {1, {tick(1), tick(1)}, "out of turn"},
      {1, [] {
         // B has sent nothing, so the match cannot advance while A's ticks pile up. All but the
         // last of these fit within the allowed lead.
         std::vector<Message> run;
         for (uint32_t t = 1; t <= kMaxTicksAhead + 1; ++t) run.push_back(tick(t));
         return run;
       }(),
       "inputs too far ahead"},
      {1, {tick(1), hash(10, 1)}, "a state hash out of turn"},
      {1, {tick(1), hash(1, 1)}, "a state hash out of turn"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.says);
    // Emptied in place, so the object a server was given stays the same one. A refusal or record
    // left from the case before could otherwise satisfy this one.
    link = FakeLink();
    records.clear();
    start();
    openMatch();
    for (const Message& m : c.messages) deliver(c.from, m);
    EXPECT_NE(link.refusal(c.from).find(c.says), std::string::npos) << link.refusal(c.from);
    // Breaking the rules ends the match at once. The seat is not held open as it is for a dropped
    // line.
    EXPECT_EQ(server->rooms(), 0u);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].outcome, "lost");
    EXPECT_EQ(records[0].wins, (std::array<int, 2>{0, 0}));
  }
}

// Two honest players and one who claims a different hash: the server's own
// game names the one that parted, to both, and the match is void.
TEST_F(ServerFixture, AForgedHashIsNamedToBothAndTheMatchIsVoid) {
  for (int forger = 0; forger < 2; ++forger) {
    SCOPED_TRACE(forger == 0 ? "A forges" : "B forges");
    link = FakeLink();
    records.clear();
    start();
    openMatch();
    const Message welcome = link.last(1, Message::Type::Welcome);
    // Built from the welcome message alone, as a player's own game would be. Any difference in the
    // stage settings or the start time would make honest hashes disagree with the server's.
    Verifier::Start s;
    s.grid = welcome.grid;
    s.psc = welcome.psc;
    s.ptm = welcome.ptm;
    s.startMs = welcome.clockMs;
    Verifier honest(s);  // what an honest player's computer computes
    // A fixed seed gives the same key presses on each run, so a failure can be repeated.
    std::mt19937 random(7);
    const char keysA[] = "ads", keysB[] = "465";
    // Ends as soon as the match is recorded; 300 ticks is only an upper bound, far beyond the
    // forged hash at 50.
    for (uint32_t t = 1; t <= 300 && records.empty(); ++t) {
      std::vector<Input> a, b;
      if (t == 3) a.push_back({Input::Kind::Stage, 1, {}});
      if (random() % 4 == 0) a.push_back({Input::Kind::Key, static_cast<uint8_t>(keysA[random() % 3]), {}});
      if (random() % 4 == 0) b.push_back({Input::Kind::Key, static_cast<uint8_t>(keysB[random() % 3]), {}});
      deliver(1, tick(t, a));
      deliver(2, tick(t, b));
      honest.push(a, b);
      honest.run(true);
      for (const auto& [at, h] : honest.takeHashes()) {
        // Inverting all bits always gives a different value, whatever the true hash is. Just the
        // forger's hash for tick 50 is changed, so the hashes before it agree and the verdict must
        // name that tick.
        deliver(1, hash(at, forger == 0 && at == 50 ? ~h : h));
        deliver(2, hash(at, forger == 1 && at == 50 ? ~h : h));
      }
      now += 100;
    }
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].outcome, "void");
    // The side as a bit: 1 when A forged, 2 when B did.
    EXPECT_EQ(records[0].parted, 1 << forger);
    for (ConnectionId id : {1u, 2u}) {
      const Message verdict = link.last(id, Message::Type::Verdict);
      EXPECT_EQ(verdict.type, Message::Type::Verdict);
      EXPECT_EQ(verdict.tick, 50u);
      EXPECT_EQ(verdict.parted, 1 << forger);
      EXPECT_EQ(verdict.names, (std::array<std::string, 2>{"alice", "bob"}));
      EXPECT_TRUE(link.closedIds.count(id));
    }
    ASSERT_FALSE(logged.empty());
    // `logged` is not cleared between the two rounds, so the newest line is the one that belongs
    // to this match.
    EXPECT_NE(logged.back().find(forger == 0 ? "A (alice) parted" : "B (bob) parted"), std::string::npos)
        << logged.back();
  }
}

// The result is the server's own game's: a player who leaves ends the
// match, recorded with the log of every input.
TEST_F(ServerFixture, LeavingEndsTheMatchWithTheServersResultAndItsInputLog) {
  openMatch();
  for (uint32_t t = 1; t <= 150; ++t) {
    std::vector<Input> a;
    if (t == 3) a.push_back({Input::Kind::Stage, 1, {}});
    if (t == 150) a.push_back({Input::Kind::Leave, 0, {}});
    deliver(1, tick(t, a));
    // A's tick 150 carries the leave, and B's tick 150 follows it, so both sides have supplied
    // every tick up to the recorded length.
    deliver(2, tick(t));
  }
  ASSERT_EQ(records.size(), 1u);
  const MatchRecord& r = records[0];
  EXPECT_EQ(r.outcome, "left");
  EXPECT_EQ(r.ticks, 150u);
  // Nobody pressed a key: side A's first countdown ran out and B won the round.
  EXPECT_EQ(r.wins, (std::array<int, 2>{0, 1}));
  // Only ticks with inputs leave entries: of 150 ticks per side, the stage choice and the leave
  // remain.
  ASSERT_EQ(r.log.size(), 2u);
  EXPECT_EQ(r.log[0].tick, 3u);
  EXPECT_EQ(r.log[0].input.kind, Input::Kind::Stage);
  EXPECT_EQ(r.log[1].input.kind, Input::Kind::Leave);
  EXPECT_EQ(server->rooms(), 0u);
}

// A spectator gets the start and every input so far, whole ticks per
// message, then each tick live; it can change nothing, and the room holds
// only so many.
TEST_F(ServerFixture, SpectatorsCatchUpOnTheLogFollowLiveAndChangeNothing) {
  limits.maxSpectators = 1;
  start();
  const std::string code = openMatch();
  std::vector<std::pair<uint32_t, Input>> sentByA;
  for (uint32_t t = 1; t <= 40; ++t) {
    std::vector<Input> a;
    // Ticks carry 0 to 4 keys in turn, 80 over the 40 ticks, and the stage makes 81 inputs. The
    // uneven groups test that messages are divided between ticks and not inside one.
    for (uint32_t k = 0; k < t % 5; ++k) a.push_back({Input::Kind::Key, 'a', {}});
    // Comes after the two keys of tick 7, so the order of different inputs within one tick is
    // checked as well.
    if (t == 7) a.push_back({Input::Kind::Stage, 15, std::vector<std::string>(48, "1")});
    for (const Input& in : a) sentByA.emplace_back(t, in);
    deliver(1, tick(t, a));
    if (t <= 30) deliver(2, tick(t));  // B is ten ticks behind: those of A wait for it
  }
  server->connected(5, "10.0.0.5", now);
  deliver(5, ask(Message::RoomAction::Watch, code, "eve"));
  // The start has to come first, because inputs mean nothing to a spectator without the game they
  // apply to.
  ASSERT_EQ(link.sent[5].front().type, Message::Type::Welcome);
  EXPECT_EQ(link.sent[5].front().clockMs, link.last(1, Message::Type::Welcome).clockMs);
  std::array<std::vector<std::pair<uint32_t, Input>>, 2> got;
  // For each side, the last tick covered by the messages read so far. It can be later than the
  // last input, since quiet ticks are covered without an entry.
  std::array<uint32_t, 2> through{0, 0};
  for (const Message& m : link.sent[5]) {
    if (m.type != Message::Type::Inputs) continue;
    EXPECT_LE(m.logged.size(), net::kMaxLoggedPerMessage);
    EXPECT_GE(m.tick, through[m.side]);
    // Were a tick divided, the second message would hold an input at a tick already reported as
    // covered.
    for (const auto& e : m.logged) EXPECT_GT(e.first, through[m.side]) << "a tick split over two messages";
    through[m.side] = m.tick;
    got[m.side].insert(got[m.side].end(), m.logged.begin(), m.logged.end());
  }
  EXPECT_EQ(got[0], sentByA);
  EXPECT_TRUE(got[1].empty());
  // The spectator receives A's ticks up to 40 even though B has reached only 30, each side being
  // reported for itself.
  EXPECT_EQ(through, (std::array<uint32_t, 2>{40, 30}));
  EXPECT_EQ(link.last(1, Message::Type::Status).spectators, 1);
  EXPECT_EQ(link.last(2, Message::Type::Status).spectators, 1);

  deliver(2, tick(31, {{Input::Kind::Key, '5', {}}}));
  const Message live = link.last(5, Message::Type::Inputs);
  EXPECT_EQ(live.side, 1);
  EXPECT_EQ(live.tick, 31u);
  EXPECT_EQ(live.logged, (std::vector<std::pair<uint32_t, Input>>{{31, {Input::Kind::Key, '5', {}}}}));

  server->connected(6, "10.0.0.6", now);
  deliver(6, ask(Message::RoomAction::Watch, code, "mallory"));
  EXPECT_EQ(link.refusal(6), "no more spectators fit in the room " + code);
  deliver(5, tick(1, {{Input::Kind::Key, 'a', {}}}));
  // Breaking the rule costs the spectator its own connection and nothing more: the room stays open
  // and the count sent to the players falls to 0.
  EXPECT_EQ(link.refusal(5), "a spectator sends nothing but pings");
  EXPECT_EQ(server->rooms(), 1u);  // the players play on
  EXPECT_EQ(link.last(1, Message::Type::Status).spectators, 0);
}

// A dropped player's seat waits: only its own secret takes it again, it is
// told where the server's copy of its ticks ends and sent the other side's
// it missed; past the window the match ends without a winner.
TEST_F(ServerFixture, ADroppedPlayersSeatWaitsForItsSecretThenTheMatchEndsWithoutAWinner) {
  const std::string code = openMatch();
  for (uint32_t t = 1; t <= 5; ++t) {
    deliver(1, tick(t, t == 4 ? std::vector<Input>{{Input::Kind::Key, 'd', {}}} : std::vector<Input>{}));
    if (t <= 3) deliver(2, tick(t));
  }
  // The line drops without a goodbye, which is what keeps the seat open.
  server->closed(2, now);
  EXPECT_EQ(server->rooms(), 1u);
  EXPECT_TRUE(records.empty());

  // `had` is the last tick of the other side that the returning player already holds. The server
  // resends from the one after it.
  auto rejoin = [&](ConnectionId id, const std::string& secret, uint32_t had) {
    Message back = ask(Message::RoomAction::Rejoin, code, "bob");
    back.secret = secret;
    back.tick = had;
    server->connected(id, "10.0.0.2", now);
    deliver(id, back);
  };
  rejoin(7, "mallory-secret", 2);
  EXPECT_EQ(link.refusal(7), "no seat to come back to in the room " + code);
  rejoin(8, "bob-secret", 2);
  ASSERT_EQ(link.sent[8].front().type, Message::Type::Resume);
  EXPECT_EQ(link.sent[8].front().tick, 3u);  // B sends its ticks from 4 again
  std::vector<uint32_t> ticks;
  for (const Message& m : link.sent[8]) {
    if (m.type == Message::Type::Tick) ticks.push_back(m.tick);
  }
  // The player had A's ticks up to 2 and A has sent 5, so three are missing. The key d belongs to
  // tick 4, which is why the last resent tick is empty.
  EXPECT_EQ(ticks, (std::vector<uint32_t>{3, 4, 5}));
  EXPECT_EQ(link.last(8, Message::Type::Tick).inputs, std::vector<Input>{});
  deliver(8, tick(4));
  EXPECT_EQ(link.last(1, Message::Type::Tick).tick, 4u);  // relayed to A as before

  // A player whose program says goodbye is not waited for.
  {
    FakeLink other;
    // A separate server and link, so connections 1 and 2 can be used again without touching the
    // match in progress above.
    MatchServer quick(limits, other, [](const std::string&) {});
    quick.setVersion("1.0");
    int ended = 0;
    quick.finished = [&](const MatchRecord&) { ++ended; };
    quick.connected(1, "10.0.0.1", now);
    const std::vector<uint8_t> create = net::encode(ask(Message::RoomAction::Create));
    quick.received(1, create.data(), create.size(), now);
    quick.connected(2, "10.0.0.2", now);
    const std::vector<uint8_t> join = net::encode(ask(Message::RoomAction::Join, other.last(1, Message::Type::Room).code, "bob"));
    quick.received(2, join.data(), join.size(), now);
    Message bye;
    bye.type = Message::Type::Bye;
    const std::vector<uint8_t> goodbye = net::encode(bye);
    quick.received(2, goodbye.data(), goodbye.size(), now);
    quick.closed(2, now);
    // The close that follows the goodbye must not finish the same match a second time.
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(quick.rooms(), 0u);
  }

  server->closed(8, now);
  // One millisecond before the window ends the room must still stand; the next step reaches
  // `reconnectMs` exactly and the match is over.
  now += limits.reconnectMs - 1;
  server->poll(now);
  EXPECT_EQ(server->rooms(), 1u);
  now += 1;
  server->poll(now);
  EXPECT_EQ(server->rooms(), 0u);
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].outcome, "lost");
  EXPECT_TRUE(link.closedIds.count(1));
}

}  // namespace
}  // namespace rindel::server
