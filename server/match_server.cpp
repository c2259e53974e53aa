#include "server/match_server.h"

#include <algorithm>

#include "net/session.h"
#include "server/room_code.h"

#ifndef RINDEL_VERSION
#define RINDEL_VERSION "0"
#endif

namespace rindel::server {
namespace {

using net::Input;
using net::Message;

constexpr int kPingEveryMs = 500;
// Every periodic task of the game has a period that divides this: both
// players' clocks jump to one of its multiples, as in direct play.
constexpr int64_t kCommonPeriodMs = 3000;

const char* sideName(int side) { return side == 0 ? "A" : "B"; }

// A client's text in a log line or a reply: printable ASCII only, so a
// hostile one cannot forge lines of the log.
std::string shown(const std::string& text) {
  std::string out = text;
  for (char& c : out) {
    if (c < 0x20 || c > 0x7e) c = '?';
  }
  return out;
}

constexpr int kWatcher = 2;

}  // namespace

struct MatchServer::Connection {
  std::string address;
  int64_t since = 0;
  int64_t lastSent = 0;
  double tokens = 0;
  int64_t refilled = 0;
  std::string room;  // empty until it has one
  int side = -1;     // 0, 1: a player; kWatcher; -1: none yet
};

struct MatchServer::Room {
  std::string code;
  std::array<ConnectionId, 2> seat{0, 0};
  std::array<std::string, 2> names;
  bool playing = false;
  int delay = net::Session::kDefaultDelay;
  Verifier::Start start;
  int64_t ownerClock = 0, askedAt = 0;
  std::array<uint32_t, 2> through{0, 0};
  // The inputs of each side not yet given to the server's game, from tick
  // `fed + 1` on.
  std::array<std::deque<std::vector<Input>>, 2> waiting;
  uint32_t fed = 0;
  uint32_t leftAt = 0;  // the tick a player left the screen at, 0 while nobody has
  std::array<std::map<uint32_t, uint64_t>, 2> claimed;  // the players' hashes not yet checked
  std::map<uint32_t, uint64_t> truth;                    // the server's, not yet checked by both
  std::array<uint32_t, 2> lastClaim{0, 0};
  std::vector<LoggedInput> log;
  std::unique_ptr<Verifier> verifier;
  std::vector<ConnectionId> watchers;
  std::array<std::string, 2> secrets;
  std::array<int64_t, 2> awaySince{-1, -1};  // since when a player's line is down (-1: it is up)
  std::array<int64_t, 2> players{0, 0};      // the store's ids (0: plays unrated)
  std::array<bool, 2> leaving{false, false};  // said goodbye: its closing line is not waited for
};

bool validName(const std::string& name) {
  if (name.empty() || name.size() > net::kMaxNameBytes || name.front() == ' ' || name.back() == ' ') return false;
  // UTF-8, decoded by hand: every sequence well formed and shortest, no
  // control characters (C0, DEL, C1), no surrogates.
  for (size_t i = 0; i < name.size();) {
    const auto b = static_cast<unsigned char>(name[i]);
    uint32_t cp = 0;
    size_t n = 0;
    if (b < 0x80) {
      cp = b, n = 1;
    } else if ((b & 0xE0) == 0xC0) {
      cp = b & 0x1F, n = 2;
    } else if ((b & 0xF0) == 0xE0) {
      cp = b & 0x0F, n = 3;
    } else if ((b & 0xF8) == 0xF0) {
      cp = b & 0x07, n = 4;
    } else {
      return false;
    }
    if (i + n > name.size()) return false;
    for (size_t k = 1; k < n; ++k) {
      const auto c = static_cast<unsigned char>(name[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      cp = cp << 6 | (c & 0x3F);
    }
    static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0) || cp == 0x2028 || cp == 0x2029) return false;
    i += n;
  }
  return true;
}

MatchServer::MatchServer(const Limits& limits, Link& link, std::function<void(const std::string&)> log)
    : limits_(limits), link_(link), log_(std::move(log)), version_(RINDEL_VERSION) {}

MatchServer::~MatchServer() = default;

void MatchServer::send(ConnectionId id, const Message& m, int64_t nowMs) {
  link_.send(id, net::encode(m));
  const auto c = connections_.find(id);
  if (c != connections_.end()) c->second.lastSent = nowMs;
}

void MatchServer::refuse(ConnectionId id, const std::string& why) {
  Message no;
  no.type = Message::Type::Refuse;
  no.text = why;
  link_.send(id, net::encode(no));
  const auto c = connections_.find(id);
  log_("refused " + (c != connections_.end() ? c->second.address : std::string("?")) + ": " + why);
  link_.close(id);
  connections_.erase(id);
}

// A client broke the protocol: it is sent away, and a match it was playing
// ends as a lost line would end it.
void MatchServer::drop(ConnectionId id, const std::string& why) {
  const auto c = connections_.find(id);
  if (c == connections_.end()) return;
  const std::string room = c->second.room;
  const int side = c->second.side;
  refuse(id, why);
  const auto r = rooms_.find(room);
  if (r == rooms_.end() || side < 0) return;
  if (side == kWatcher) {
    auto& w = r->second->watchers;
    w.erase(std::remove(w.begin(), w.end(), id), w.end());
    return tellCount(*r->second, now_);
  }
  r->second->seat[static_cast<size_t>(side)] = 0;
  finish(*r->second, "lost", now_);
}

void MatchServer::connected(ConnectionId id, const std::string& address, int64_t nowMs) {
  now_ = nowMs;
  const auto same = std::count_if(connections_.begin(), connections_.end(),
                                  [&](const auto& entry) { return entry.second.address == address; });
  Connection& c = connections_[id];
  c.address = address;
  c.since = c.lastSent = c.refilled = nowMs;
  c.tokens = limits_.packetBurst;
  if (same >= limits_.maxPerAddress) return refuse(id, "too many connections from your address");
}

void MatchServer::received(ConnectionId id, const uint8_t* data, size_t size, int64_t nowMs) {
  now_ = nowMs;
  const auto found = connections_.find(id);
  if (found == connections_.end()) return;
  Connection& c = found->second;
  c.tokens = std::min<double>(limits_.packetBurst,
                              c.tokens + static_cast<double>(nowMs - c.refilled) * limits_.packetsPerSecond / 1000.0);
  c.refilled = nowMs;
  if (c.tokens < 1) return drop(id, "too many messages");
  c.tokens -= 1;
  if (size > kMaxPacketBytes) return drop(id, "a message too long");
  Message m;
  if (const auto why = net::decode(data, size, m)) return drop(id, "a bad message: " + *why);
  if (c.room.empty()) return handshake(id, c, m, nowMs);
  const auto r = rooms_.find(c.room);
  if (r == rooms_.end()) return;
  Room& room = *r->second;
  if (c.side < 0) return;
  if (c.side == kWatcher) {
    // Whoever watches can change nothing of the game.
    if (m.type != Message::Type::Ping) drop(id, "a spectator sends nothing but pings");
    return;
  }
  if (!room.playing) {
    if (m.type != Message::Type::Ping) drop(id, "a message before the match began");
    return;
  }
  play(room, c.side, m, nowMs);
}

void MatchServer::handshake(ConnectionId id, Connection& c, const Message& m, int64_t nowMs) {
  if (m.type == Message::Type::LadderAsk) {
    if (m.version != version_) return refuse(id, "update: the server runs " + version_ + ", this game " + shown(m.version));
    Message answer;
    if (ladder) answer = ladder(m.name);
    answer.type = Message::Type::Ladder;
    send(id, answer, nowMs);
    link_.close(id);
    connections_.erase(id);
    return;
  }
  if (m.type != Message::Type::RoomRequest) return drop(id, "first ask for a room");
  // An older or newer game would part from the others at the first
  // difference: it is told to update instead.
  if (m.version != version_) return refuse(id, "update: the server runs " + version_ + ", this game " + shown(m.version));
  if (!validName(m.name)) return refuse(id, "a name of 1 to 24 printable characters, please");
  if (m.action != Message::RoomAction::Watch && m.secret.size() < 8) return refuse(id, "a request without its secret");
  if (m.action == Message::RoomAction::Rejoin) return rejoinRoom(id, c, m, nowMs);
  if (!m.token.empty() && m.token.size() < 16) return refuse(id, "a token of at least 16 characters, please");
  if (m.action == Message::RoomAction::Create) return createRoom(id, c, m, nowMs);
  if (m.action == Message::RoomAction::Join) return joinRoom(id, c, m, nowMs);
  watchRoom(id, c, m, nowMs);
}

void MatchServer::createRoom(ConnectionId id, Connection& c, const Message& m, int64_t nowMs) {
  if (rooms_.size() >= static_cast<size_t>(limits_.maxRooms)) return refuse(id, "the server is full");
  int64_t player = 0;
  if (!m.token.empty() && signIn) {
    std::string why;
    const auto signedIn = signIn(m.name, m.token, why);
    if (!signedIn) return refuse(id, why);
    player = *signedIn;
  }
  std::string code;
  for (int attempt = 0; attempt < 16 && code.empty(); ++attempt) {
    auto drawn = newRoomCode();
    if (!drawn) return refuse(id, "the server cannot make a room now");
    if (node_ != 0) drawn->front() = node_;
    if (rooms_.count(*drawn) == 0) code = *drawn;
  }
  if (code.empty()) return refuse(id, "the server cannot make a room now");
  auto room = std::make_unique<Room>();
  room->code = code;
  room->seat[0] = id;
  room->names[0] = m.name;
  room->secrets[0] = m.secret;
  room->players[0] = player;
  room->delay = m.delay;
  room->start.grid = m.grid;
  room->start.psc = m.psc;
  room->start.ptm = m.ptm;
  room->ownerClock = m.clockMs;
  room->askedAt = nowMs;
  rooms_[code] = std::move(room);
  c.room = code;
  c.side = 0;
  Message made;
  made.type = Message::Type::Room;
  made.code = code;
  send(id, made, nowMs);
  log_("room " + code + " created by " + m.name + " from " + c.address);
}

void MatchServer::joinRoom(ConnectionId id, Connection& c, const Message& m, int64_t nowMs) {
  if (sentElsewhere(id, m.code)) return;
  const auto r = rooms_.find(m.code);
  if (!wellFormedCode(m.code) || r == rooms_.end()) return refuse(id, "no room with the code " + shown(m.code));
  Room& room = *r->second;
  if (room.seat[1] != 0 || room.playing) return refuse(id, "the room " + m.code + " is full");
  if (!m.token.empty() && signIn) {
    std::string why;
    const auto signedIn = signIn(m.name, m.token, why);
    if (!signedIn) return refuse(id, why);
    room.players[1] = *signedIn;
  }
  room.seat[1] = id;
  room.names[1] = m.name;
  room.secrets[1] = m.secret;
  c.room = room.code;
  c.side = 1;
  // The owner's game clock went on since it asked (on the real clock in
  // the desktop program); both jump to a moment ahead of both.
  const int64_t owner = room.ownerClock + std::max<int64_t>(0, nowMs - room.askedAt);
  const int64_t later = std::max(owner, m.clockMs) + kCommonPeriodMs;
  room.start.startMs = later - later % kCommonPeriodMs;
  const Message welcome = welcomeTo(room);
  room.verifier = std::make_unique<Verifier>(room.start);
  room.playing = true;
  // The first d - 1 ticks carry nothing on either side: nobody can have
  // typed for them before the start. Each player sends them all the same.
  send(room.seat[0], welcome, nowMs);
  send(room.seat[1], welcome, nowMs);
  for (const ConnectionId w : room.watchers) catchUp(room, w, nowMs);
  tellCount(room, nowMs);
  log_("room " + room.code + " joined by " + m.name + " from " + c.address + ": " + room.names[0] + " (A) against " +
       m.name + " (B), delay " + std::to_string(room.delay));
}

// A player whose line dropped comes back: it is told the last of its own
// ticks the server has, so it sends the rest again, and is sent the other
// side's ticks it missed. Its game stood still meanwhile, so it goes on
// where it was.
void MatchServer::rejoinRoom(ConnectionId id, Connection& c, const Message& m, int64_t nowMs) {
  if (sentElsewhere(id, m.code)) return;
  const auto r = rooms_.find(m.code);
  if (!wellFormedCode(m.code) || r == rooms_.end()) return refuse(id, "no room with the code " + shown(m.code));
  Room& room = *r->second;
  int side = -1;
  for (int s = 0; s < 2; ++s) {
    if (room.playing && room.secrets[static_cast<size_t>(s)] == m.secret) side = s;
  }
  if (side < 0) return refuse(id, "no seat to come back to in the room " + m.code);
  const auto s = static_cast<size_t>(side);
  if (m.tick > room.through[1 - s]) return refuse(id, "inputs the server never sent");
  // Its old line may not have timed out yet here.
  if (room.seat[s] != 0 && room.seat[s] != id) {
    link_.close(room.seat[s]);
    connections_.erase(room.seat[s]);
  }
  room.seat[s] = id;
  room.awaySince[s] = -1;
  c.room = room.code;
  c.side = side;
  Message resume;
  resume.type = Message::Type::Resume;
  resume.tick = room.through[s];
  send(id, resume, nowMs);
  // The other side's ticks after the last it had, from the log and from
  // those still waiting for this side's.
  std::map<uint32_t, std::vector<Input>> missed;
  for (const LoggedInput& e : room.log) {
    if (e.side == 1 - side && e.tick > m.tick) missed[e.tick].push_back(e.input);
  }
  uint32_t t = room.fed;
  for (const std::vector<Input>& inputs : room.waiting[1 - s]) {
    if (++t > m.tick) missed[t] = inputs;
  }
  for (uint32_t tick = m.tick + 1; tick <= room.through[1 - s]; ++tick) {
    Message again;
    again.type = Message::Type::Tick;
    again.tick = tick;
    const auto found = missed.find(tick);
    if (found != missed.end()) again.inputs = found->second;
    send(id, again, nowMs);
  }
  log_("room " + room.code + ": " + sideName(side) + " (" + room.names[s] + ") is back from " + c.address);
}

bool MatchServer::sentElsewhere(ConnectionId id, const std::string& code) {
  if (node_ == 0 || !wellFormedCode(code) || code.front() == node_ || !nodeAddress) return false;
  const auto address = nodeAddress(code.front());
  if (!address) return false;
  Message on;
  on.type = Message::Type::Elsewhere;
  on.text = *address;
  send(id, on, now_);
  const auto c = connections_.find(id);
  log_("sent " + (c != connections_.end() ? c->second.address : std::string("?")) + " on to " + *address +
       " for the room " + shown(code));
  link_.close(id);
  connections_.erase(id);
  return true;
}

void MatchServer::watchRoom(ConnectionId id, Connection& c, const Message& m, int64_t nowMs) {
  if (sentElsewhere(id, m.code)) return;
  const auto r = rooms_.find(m.code);
  if (!wellFormedCode(m.code) || r == rooms_.end()) return refuse(id, "no room with the code " + shown(m.code));
  Room& room = *r->second;
  if (room.watchers.size() >= static_cast<size_t>(limits_.maxSpectators)) {
    return refuse(id, "no more spectators fit in the room " + m.code);
  }
  room.watchers.push_back(id);
  c.room = room.code;
  c.side = kWatcher;
  log_("room " + room.code + " watched by " + m.name + " from " + c.address + " (" +
       std::to_string(room.watchers.size()) + " watching)");
  if (room.playing) {
    catchUp(room, id, nowMs);
    tellCount(room, nowMs);
  }
}

// The start of a room's match, as the players and every spectator get it.
Message MatchServer::welcomeTo(const Room& room) const {
  Message welcome;
  welcome.type = Message::Type::Welcome;
  welcome.version = version_;
  welcome.clockMs = room.start.startMs;
  welcome.delay = static_cast<uint8_t>(room.delay);
  welcome.grid = room.start.grid;
  welcome.psc = room.start.psc;
  welcome.ptm = room.start.ptm;
  return welcome;
}

// A spectator gets the start and every input so far, then follows live:
// its game catches up at engine speed on its own computer.
void MatchServer::catchUp(Room& room, ConnectionId watcher, int64_t nowMs) {
  const Message welcome = welcomeTo(room);
  send(watcher, welcome, nowMs);
  for (int side = 0; side < 2; ++side) {
    // The side's inputs by tick: those already in the server's game, then
    // those waiting for the other side's.
    std::vector<std::pair<uint32_t, Input>> all;
    for (const LoggedInput& e : room.log) {
      if (e.side == side) all.emplace_back(e.tick, e.input);
    }
    uint32_t t = room.fed;
    for (const std::vector<Input>& inputs : room.waiting[static_cast<size_t>(side)]) {
      ++t;
      for (const Input& in : inputs) all.emplace_back(t, in);
    }
    Message part;
    part.type = Message::Type::Inputs;
    part.side = static_cast<uint8_t>(side);
    for (size_t i = 0; i < all.size();) {
      // Whole ticks only, as many as fit.
      size_t end = i;
      while (end < all.size() && all[end].first == all[i].first) ++end;
      if (!part.logged.empty() && part.logged.size() + (end - i) > net::kMaxLoggedPerMessage) {
        part.tick = part.logged.back().first;
        send(watcher, part, nowMs);
        part.logged.clear();
      }
      for (; i < end; ++i) part.logged.push_back(all[i]);
    }
    part.tick = room.through[static_cast<size_t>(side)];
    send(watcher, part, nowMs);
  }
}

void MatchServer::tellCount(Room& room, int64_t nowMs) {
  if (!room.playing) return;
  Message status;
  status.type = Message::Type::Status;
  status.spectators = static_cast<uint16_t>(room.watchers.size());
  for (size_t s = 0; s < 2; ++s) {
    if (room.seat[s] == 0) continue;
    status.rating = static_cast<uint16_t>(room.players[s] != 0 && shownRating ? std::clamp(shownRating(room.names[s]), 0, 9999) : 0);
    send(room.seat[s], status, nowMs);
  }
}

void MatchServer::play(Room& room, int side, const Message& m, int64_t nowMs) {
  const auto s = static_cast<size_t>(side);
  const ConnectionId self = room.seat[s];
  const ConnectionId other = room.seat[1 - s];
  switch (m.type) {
    case Message::Type::Tick: {
      if (m.tick != room.through[s] + 1) {
        return drop(self, "inputs for tick " + std::to_string(m.tick) + " out of turn");
      }
      if (m.tick > room.through[1 - s] + kMaxTicksAhead) return drop(self, "inputs too far ahead");
      for (const Input& in : m.inputs) {
        if (in.kind == Input::Kind::Key && !net::validKeyFor(side == 0, in.value)) {
          return drop(self, "a key of the other side");
        }
        if (in.kind == Input::Kind::Stage && side != 0) return drop(self, "only the room's owner chooses the stage");
        if (in.kind == Input::Kind::Leave && room.leftAt == 0) room.leftAt = m.tick;
      }
      room.through[s] = m.tick;
      room.waiting[s].push_back(m.inputs);
      if (other != 0) send(other, m, nowMs);
      if (!room.watchers.empty()) {
        Message live;
        live.type = Message::Type::Inputs;
        live.side = static_cast<uint8_t>(side);
        live.tick = m.tick;
        for (const Input& in : m.inputs) live.logged.emplace_back(m.tick, in);
        for (const ConnectionId w : room.watchers) send(w, live, nowMs);
      }
      feed(room, nowMs);
      return;
    }
    case Message::Type::Hash:
      if (m.tick % net::Session::kHashEvery != 0 || m.tick <= room.lastClaim[s] || m.tick > room.through[s] ||
          room.claimed[s].size() >= kMaxPendingHashes) {
        return drop(self, "a state hash out of turn");
      }
      room.lastClaim[s] = m.tick;
      room.claimed[s][m.tick] = m.hash;
      settle(room, nowMs);
      return;
    case Message::Type::Ping:
      return;
    case Message::Type::Bye:
      room.leaving[s] = true;
      return;
    case Message::Type::Desync:
      // The players compare nothing between themselves here: the server's
      // game is the measure.
      return;
    default:
      return drop(self, "a message the server does not take during a match");
  }
}

// Both sides' inputs of the next ticks go into the server's game, in order.
void MatchServer::feed(Room& room, int64_t nowMs) {
  const std::string code = room.code;
  while (!room.waiting[0].empty() && !room.waiting[1].empty()) {
    std::vector<Input> a = std::move(room.waiting[0].front()), b = std::move(room.waiting[1].front());
    room.waiting[0].pop_front();
    room.waiting[1].pop_front();
    ++room.fed;
    for (int side = 0; side < 2; ++side) {
      for (const Input& in : side == 0 ? a : b) {
        room.log.push_back({room.fed, static_cast<uint8_t>(side), in});
      }
    }
    room.verifier->push(std::move(a), std::move(b));
    if (room.log.size() > kMaxLoggedInputs) {
      finish(room, "lost", nowMs);
      return;
    }
  }
  const bool over = room.leftAt != 0 && room.fed >= room.leftAt;
  room.verifier->run(over);
  settle(room, nowMs);
  if (over && rooms_.count(code) != 0) finish(room, "left", nowMs);
}

// Checks every hash both the server and a player have for one tick. A
// player whose game parted from the server's is named to both, and the
// match is void.
void MatchServer::settle(Room& room, int64_t nowMs) {
  for (const auto& [tick, hash] : room.verifier->takeHashes()) room.truth[tick] = hash;
  uint8_t parted = 0;
  uint32_t at = 0;
  for (auto t = room.truth.begin(); t != room.truth.end() && parted == 0;) {
    bool checkedByBoth = true;
    for (size_t s = 0; s < 2; ++s) {
      auto claim = room.claimed[s].find(t->first);
      if (claim == room.claimed[s].end()) {
        if (room.lastClaim[s] < t->first) checkedByBoth = false;
        continue;
      }
      if (claim->second != t->second) parted |= static_cast<uint8_t>(1u << s);
      room.claimed[s].erase(claim);
    }
    at = t->first;
    if (!checkedByBoth && parted == 0) break;
    t = room.truth.erase(t);
  }
  if (parted == 0 && room.truth.size() > kMaxPendingHashes) parted = 3;  // neither says where its game stands
  if (parted == 0) return;
  Message verdict;
  verdict.type = Message::Type::Verdict;
  verdict.tick = at;
  verdict.parted = parted;
  verdict.names = room.names;
  std::string who;
  for (int s = 0; s < 2; ++s) {
    if (parted >> s & 1) who += std::string(who.empty() ? "" : " and ") + sideName(s) + " (" + room.names[static_cast<size_t>(s)] + ")";
  }
  log_("room " + room.code + " void: " + who + " parted from the server's game at tick " + std::to_string(at));
  for (const ConnectionId id : room.seat) {
    if (id != 0) send(id, verdict, nowMs);
  }
  for (const ConnectionId id : room.watchers) send(id, verdict, nowMs);
  MatchRecord record;
  record.outcome = "void";
  record.parted = parted;
  record.code = room.code;
  record.names = room.names;
  record.ticks = room.verifier->tick();
  record.delay = room.delay;
  record.start = room.start;
  record.log = std::move(room.log);
  record.players = room.players;
  if (finished) finished(record);
  endRoom(room.code);
}

// The match is over: the server's game runs to the last tick both sides
// sent, and its result is the one recorded.
void MatchServer::finish(Room& room, const std::string& outcome, int64_t nowMs) {
  const std::string code = room.code;
  if (room.playing) {
    room.verifier->run(true);
    settle(room, nowMs);
    if (rooms_.count(code) == 0) return;  // void: recorded as such
    MatchRecord record;
    record.code = code;
    record.names = room.names;
    record.outcome = outcome;
    record.ticks = room.verifier->tick();
    record.wins = {room.verifier->wins(0), room.verifier->wins(1)};
    record.delay = room.delay;
    record.start = room.start;
    record.log = std::move(room.log);
    record.dialogCloses = room.verifier->dialogCloses();
    record.players = room.players;
    log_("room " + code + " result: " + room.names[0] + " (A) " + std::to_string(record.wins[0]) + ", " +
         room.names[1] + " (B) " + std::to_string(record.wins[1]) + " after " + std::to_string(record.ticks) +
         " ticks (" + outcome + ")");
    if (finished) finished(record);
  } else {
    log_("room " + code + " closed before anyone joined");
  }
  endRoom(code);
}

void MatchServer::endRoom(const std::string& code) {
  const auto r = rooms_.find(code);
  if (r == rooms_.end()) return;
  std::vector<ConnectionId> everyone(r->second->watchers);
  everyone.insert(everyone.end(), r->second->seat.begin(), r->second->seat.end());
  for (const ConnectionId id : everyone) {
    if (id == 0 || connections_.count(id) == 0) continue;
    link_.close(id);
    connections_.erase(id);
  }
  rooms_.erase(r);
}

void MatchServer::closed(ConnectionId id, int64_t nowMs) {
  now_ = nowMs;
  const auto c = connections_.find(id);
  if (c == connections_.end()) return;
  const std::string code = c->second.room;
  const int side = c->second.side;
  connections_.erase(c);
  const auto r = rooms_.find(code);
  if (r == rooms_.end() || side < 0) return;
  if (side == kWatcher) {
    auto& w = r->second->watchers;
    w.erase(std::remove(w.begin(), w.end(), id), w.end());
    return tellCount(*r->second, nowMs);
  }
  Room& room = *r->second;
  const auto s = static_cast<size_t>(side);
  room.seat[s] = 0;
  // A player who left the screen closes its line; the other's game still
  // needs the ticks up to the leaving one, which both sent already.
  if (room.leftAt != 0 || !room.playing || room.leaving[s]) {
    return finish(room, room.leftAt != 0 ? "left" : "lost", nowMs);
  }
  // A dropped line: the seat is kept for a while, the other player waits.
  room.awaySince[s] = nowMs;
  if (room.seat[1 - s] == 0) return finish(room, "lost", nowMs);
  log_("room " + room.code + ": " + sideName(side) + " (" + room.names[s] + ") lost the line; its seat waits " +
       std::to_string(limits_.reconnectMs / 1000) + " s");
}

void MatchServer::poll(int64_t nowMs) {
  now_ = nowMs;
  std::vector<ConnectionId> late;
  for (auto& [id, c] : connections_) {
    if (c.room.empty() && nowMs - c.since >= limits_.handshakeMs) late.push_back(id);
  }
  for (const ConnectionId id : late) refuse(id, "no room asked for in time");
  std::vector<std::string> gone;
  for (auto& [code, room] : rooms_) {
    for (const int64_t since : room->awaySince) {
      if (since >= 0 && nowMs - since >= limits_.reconnectMs) gone.push_back(code);
    }
  }
  for (const std::string& code : gone) {
    const auto r = rooms_.find(code);
    if (r == rooms_.end()) continue;
    log_("room " + code + ": nobody came back within " + std::to_string(limits_.reconnectMs / 1000) + " s");
    finish(*r->second, "lost", nowMs);
  }
  for (auto& [code, room] : rooms_) {
    if (!room->playing) continue;
    std::vector<ConnectionId> everyone(room->watchers);
    everyone.insert(everyone.end(), room->seat.begin(), room->seat.end());
    for (const ConnectionId id : everyone) {
      const auto c = connections_.find(id);
      if (id == 0 || c == connections_.end() || nowMs - c->second.lastSent < kPingEveryMs) continue;
      Message ping;
      ping.type = Message::Type::Ping;
      send(id, ping, nowMs);
    }
  }
}

}  // namespace rindel::server
