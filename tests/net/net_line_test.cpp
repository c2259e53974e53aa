// The page's line (web/engine/web_line.h) in one process: it takes only the
// events of the connection it asked for, bounds what it holds, and a session
// over it runs on the clock the page gives it, fed by the packets handed in.
#include <gtest/gtest.h>

#include "net/session.h"
#include "net/wire.h"
#include "web/engine/web_line.h"

namespace rindel::net {
namespace {

using web::WebLine;
using Kind = Line::Event::Kind;

// Polls without waiting until the line reports None. Just the order of the kinds is kept, so
// packet contents are lost to whoever calls this.
std::vector<Kind> drain(WebLine& line) {
  std::vector<Kind> kinds;
  for (Line::Event ev = line.poll(0); ev.kind != Kind::None; ev = line.poll(0)) kinds.push_back(ev.kind);
  return kinds;
}

// Each case gets a fresh line that has already been asked to connect, acts on it as the page
// would, and is then checked for the exact events left, in order. Nothing polls while a case acts,
// so whatever it causes piles up in the line until the drain.
TEST(NetLine, ThePagesLineTakesOnlyItsConnectionsEventsAndEndsItOnWhatOverflows) {
  // One byte over the limit, so the size alone decides the refusal.
  const std::vector<uint8_t> small(10, 1), big(Line::kMaxPacketBytes + 1, 1);
  struct Case {
    const char* what;
    // A plain function pointer, so the lambdas below cannot capture and get everything they use as
    // arguments.
    void (*act)(WebLine& line, int attempt, const std::vector<uint8_t>& small, const std::vector<uint8_t>& big);
    std::vector<Kind> events;
    // Whether the line still names an address for the page to connect to afterwards; false means
    // it gave the connection up.
    bool stillWanted;
  };
  const Case cases[] = {
      {"an open socket, then a packet", [](WebLine& l, int a, const auto& s, const auto&) {
         l.pageEvent(a, WebLine::PageEvent::Opened, nullptr, 0);
         l.pageEvent(a, WebLine::PageEvent::Message, s.data(), s.size());
       }, {Kind::Connected, Kind::Received}, true},
      {"a packet before the socket opened", [](WebLine& l, int a, const auto& s, const auto&) {
         l.pageEvent(a, WebLine::PageEvent::Message, s.data(), s.size());
       }, {}, true},
      {"events of an older attempt", [](WebLine& l, int a, const auto& s, const auto&) {
         l.pageEvent(a - 1, WebLine::PageEvent::Opened, nullptr, 0);
         l.pageEvent(a - 1, WebLine::PageEvent::Message, s.data(), s.size());
         // Even a close from the older attempt must leave the current one wanted.
         l.pageEvent(a - 1, WebLine::PageEvent::Closed, nullptr, 0);
       }, {}, true},
      {"a packet larger than any", [](WebLine& l, int a, const auto&, const auto& b) {
         l.pageEvent(a, WebLine::PageEvent::Opened, nullptr, 0);
         // The unread Connected disappears too: once the line ends the connection, Closed is all
         // the reader finds.
         l.pageEvent(a, WebLine::PageEvent::Message, b.data(), b.size());
       }, {Kind::Closed}, false},
      {"a socket closed twice", [](WebLine& l, int a, const auto&, const auto&) {
         l.pageEvent(a, WebLine::PageEvent::Opened, nullptr, 0);
         l.pageEvent(a, WebLine::PageEvent::Closed, nullptr, 0);
         l.pageEvent(a, WebLine::PageEvent::Closed, nullptr, 0);
       }, {Kind::Closed}, false},
      {"more packets than it holds, unread", [](WebLine& l, int a, const auto& s, const auto&) {
         l.pageEvent(a, WebLine::PageEvent::Opened, nullptr, 0);
         // The <= makes this kMaxQueued + 1 packets, one more than may be held even without
         // counting the Opened before them.
         for (size_t i = 0; i <= WebLine::kMaxQueued; ++i) l.pageEvent(a, WebLine::PageEvent::Message, s.data(), s.size());
       }, {Kind::Closed}, false},
      {"more packets to send than the page takes", [](WebLine& l, int a, const auto& s, const auto&) {
         l.pageEvent(a, WebLine::PageEvent::Opened, nullptr, 0);
         // Nothing empties the outbox here, so the last of these kMaxQueued + 1 sends finds it
         // full.
         for (size_t i = 0; i <= WebLine::kMaxQueued; ++i) l.send(s, true);
       }, {Kind::Closed}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WebLine line;
    std::string error;
    ASSERT_TRUE(line.connect("example.org", 7462, error));
    EXPECT_EQ(line.wanted(), "example.org:7462");
    c.act(line, line.attempt(), small, big);
    EXPECT_EQ(drain(line), c.events);
    EXPECT_EQ(!line.wanted().empty(), c.stillWanted);
    EXPECT_LE(line.outbox().size(), WebLine::kMaxQueued);
  }
}

// Removes and decodes the oldest packet waiting to be sent. An empty outbox gives a default
// Message, which callers tell apart by its type; the loop that collects ticks ends that way.
Message take(WebLine& line) {
  Message m;
  if (line.outbox().empty()) return m;
  EXPECT_EQ(decode(line.outbox().front().data(), line.outbox().front().size(), m), std::nullopt);
  line.outbox().pop_front();
  return m;
}

// Delivers under the current attempt number, since the line ignores other ones. The socket must
// have been reported open first, or the packet is dropped.
void hand(WebLine& line, const Message& m) {
  const std::vector<uint8_t> bytes = encode(m);
  line.pageEvent(line.attempt(), WebLine::PageEvent::Message, bytes.data(), bytes.size());
}

TEST(NetLine, ASessionOverThePagesLineRunsOnThePagesClockAndOnThePacketsHandedIn) {
  Frontend quiet;
  Game game(quiet, ".");
  auto owned = std::make_unique<WebLine>();
  // Taken before the move: the session owns the line from then on, and this reference is good for
  // as long as the session lives.
  WebLine& line = *owned;
  Session session(game, std::move(owned));
  session.setPatienceMs(10000);
  // The clock is static, shared by all lines, so each test sets its own start before the session
  // begins timing.
  WebLine::setClock(1000);
  std::string error;
  ASSERT_TRUE(session.viaServer("example.org", 7462, Message::RoomAction::Create, "", "page", error)) << error;
  EXPECT_EQ(session.pollStart(0), SessionState::Connecting);
  ASSERT_EQ(line.wanted(), "example.org:7462");
  line.pageEvent(line.attempt(), WebLine::PageEvent::Opened, nullptr, 0);
  // The session acts on page events only when polled; this call sees the open socket and puts the
  // room request in the outbox.
  EXPECT_EQ(session.pollStart(0), SessionState::Connecting);
  const Message request = take(line);
  ASSERT_EQ(request.type, Message::Type::RoomRequest);
  EXPECT_EQ(request.name, "page");

  // The code, then the guest: both games start at the server's moment.
  Message room;
  room.type = Message::Type::Room;
  room.code = "ACE347";
  hand(line, room);
  EXPECT_EQ(session.pollStart(0), SessionState::Connecting);
  EXPECT_EQ(session.room(), "ACE347");
  // The page's clock alone moves the session's timers: a room waits for its
  // guest ten minutes of it, however long the test took.
  WebLine::setClock(1000 + Session::kRoomWaitMs - 1000);
  // The wait stands at kRoomWaitMs - 1000, one second short of its end and far beyond the 10000 ms
  // patience, which no longer counts once the room exists.
  EXPECT_EQ(session.pollStart(0), SessionState::Connecting);
  Message welcome;
  welcome.type = Message::Type::Welcome;
  // Version, grid, psc and ptm are echoed from the session's own request, so both sides agree.
  welcome.version = request.version;
  welcome.clockMs = 30000;
  welcome.delay = 2;
  welcome.grid = request.grid;
  welcome.psc = request.psc;
  welcome.ptm = request.ptm;
  hand(line, welcome);
  ASSERT_EQ(session.pollStart(0), SessionState::Connected) << session.message();

  // Our ticks go out as the game reaches them; the guest's come in.
  EXPECT_EQ(session.advance(30000 + 5 * Session::kTickMs), Session::Progress::Waiting);
  uint32_t sent = 0;
  for (Message m = take(line); m.type == Message::Type::Tick; m = take(line)) sent = m.tick;
  EXPECT_GE(sent, 2u);
  for (uint32_t t = 1; t <= 6; ++t) {
    Message tick;
    tick.type = Message::Type::Tick;
    tick.tick = t;
    hand(line, tick);
  }
  // Same target as before; only the guest's ticks are new.
  EXPECT_EQ(session.advance(30000 + 5 * Session::kTickMs), Session::Progress::Reached);
  EXPECT_EQ(session.tick(), 5u);
  EXPECT_EQ(session.badPackets(), 0);

  // Five seconds of the page's clock with nothing from the server: the line
  // is tried again (a new connection asked of the page).
  const int before = line.attempt();
  // The last packets came in at clock kRoomWaitMs, so the silence is now kSilenceMs + 1100 ms.
  WebLine::setClock(1000 + Session::kRoomWaitMs + Session::kSilenceMs + 100);
  // The game time is unchanged, so only the page's clock can cause what follows.
  session.advance(30000 + 5 * Session::kTickMs);
  EXPECT_TRUE(session.reconnecting());
  EXPECT_GT(line.attempt(), before);
}

// The clock stands still through the failures, showing that their number does not end the start;
// only elapsed time does.
TEST(NetLine, AServerThatNeverAnswersFailsOnceThePagesClockPassedThePatience) {
  Frontend quiet;
  Game game(quiet, ".");
  auto owned = std::make_unique<WebLine>();
  WebLine& line = *owned;
  Session session(game, std::move(owned));
  session.setPatienceMs(10000);
  WebLine::setClock(5000);
  std::string error;
  ASSERT_TRUE(session.viaServer("example.org", 7462, Message::RoomAction::Join, "ACE347", "page", error));
  // The socket fails at once, again and again: asked for anew each time.
  for (int i = 0; i < 3; ++i) {
    // The attempt is read anew on each pass, because a close carrying an older number would be
    // ignored.
    line.pageEvent(line.attempt(), WebLine::PageEvent::Closed, nullptr, 0);
    EXPECT_EQ(session.pollStart(0), SessionState::Connecting);
    EXPECT_FALSE(line.wanted().empty());
  }
  WebLine::setClock(5000 + 10001);
  // 10001 ms have passed since the start at 5000, one more than the patience.
  EXPECT_EQ(session.pollStart(0), SessionState::Failed);
  EXPECT_NE(session.message().find("could not connect to example.org:7462 within 10 s"), std::string::npos)
      << session.message();
}

}  // namespace
}  // namespace rindel::net
