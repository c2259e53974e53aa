#include "net/session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

#include "core/match/side_keys.h"
#include "net/state_hash.h"

#ifndef RINDEL_VERSION
#define RINDEL_VERSION "0"
#endif

namespace rindel::net {
namespace {

using Ms = std::chrono::milliseconds;

// Every periodic task of the game has a period that divides this, so two
// clocks that meet at one of its multiples run every task in step.
constexpr int64_t kCommonPeriodMs = 3000;

int64_t msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - t).count();
}

// A text from the peer, fit for a log line or a message box: no control
// characters (a terminal would obey them).
std::string printable(std::string text) {
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
  }
  return text;
}

std::string describe(const Input& in) {
  switch (in.kind) {
    case Input::Kind::Key: return std::string("key ") + static_cast<char>(in.value);
    case Input::Kind::Stage: return "stage " + std::to_string(in.value);
    case Input::Kind::DialogOk: return "ok";
    case Input::Kind::Leave: return "title";
  }
  return "?";
}

}  // namespace

const char* roleName(Role role) { return role == Role::Host ? "host" : "guest"; }

const char* stateName(SessionState state) {
  switch (state) {
    case SessionState::Connecting: return "connecting";
    case SessionState::Connected: return "connected";
    case SessionState::Lost: return "lost";
    case SessionState::Desync: return "desync";
    case SessionState::Fault: return "fault";
    case SessionState::Ended: return "ended";
    case SessionState::Failed: return "failed";
  }
  return "?";
}

Session::Session(Game& game) : game_(game), version_(RINDEL_VERSION) { saveSession = writeReport; }

Session::~Session() { close(); }

void Session::close() {
  if (state_ == SessionState::Connected) {
    if (viaServer_) {
      // Through a server a closed line is kept waiting for a while: this
      // one is not coming back. (Our ticks went reliably already.)
      Message bye;
      bye.type = Message::Type::Bye;
      send(bye);
    } else {
      // Our last ticks go reliably, so that the other side can still run up
      // to where this one stopped: ENet only says goodbye once they arrived.
      sendStep(true);
    }
    endNetworkMatch(game_);
  }
  if (state_ == SessionState::Connected || state_ == SessionState::Connecting) state_ = SessionState::Ended;
  transport_.close(1000);
}

// --- start ---

bool Session::host(uint16_t port, std::string& error) {
  role_ = Role::Host;
  if (delay_ < kMinDelay || delay_ > kMaxDelay) {
    error = "the input delay must be 1..10 ticks";
    return false;
  }
  deadline_ = Clock::now() + Ms(patienceMs_);
  if (!transport_.listen(port, error)) return false;
  state_ = SessionState::Connecting;
  return true;
}

bool Session::join(const std::string& address, uint16_t port, std::string& error) {
  role_ = Role::Guest;
  peerAddress_ = address;
  peerPort_ = port;
  deadline_ = Clock::now() + Ms(patienceMs_);
  if (!transport_.connect(address, port, error)) return false;
  state_ = SessionState::Connecting;
  return true;
}

bool Session::viaServer(const std::string& address, uint16_t port, Message::RoomAction action,
                        const std::string& code, const std::string& name, std::string& error) {
  viaServer_ = true;
  request_ = Message{};
  request_.type = Message::Type::RoomRequest;
  request_.action = action;
  request_.code = code;
  request_.name = name;
  if (action != Message::RoomAction::Watch) request_.token = token_;
  // The secret that takes this player's seat again after a dropped line.
  std::random_device random;
  static const char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  for (int i = 0; i < 16; ++i) request_.secret += kLetters[random() % (sizeof kLetters - 1)];
  if (action == Message::RoomAction::Create) {
    if (delay_ < kMinDelay || delay_ > kMaxDelay) {
      error = "the input delay must be 1..10 ticks";
      return false;
    }
    request_.delay = static_cast<uint8_t>(delay_);
    for (size_t i = 0; i < request_.grid.size(); ++i) request_.grid[i] = game_.custom.grid[i].substr(0, 1);
    request_.psc = game_.custom.psc.substr(0, 5);
    request_.ptm = game_.custom.ptm.substr(0, 2);
  }
  const bool joined = join(address, port, error);
  // A spectator applies side A's inputs first, as the host does.
  role_ = action == Message::RoomAction::Join ? Role::Guest : Role::Host;
  watching_ = action == Message::RoomAction::Watch;
  return joined;
}

void Session::fail(const std::string& message) {
  state_ = SessionState::Failed;
  message_ = message;
  transport_.close(300);
}

SessionState Session::pollStart(int waitMs) {
  const auto until = Clock::now() + Ms(waitMs);
  while (state_ == SessionState::Connecting) {
    flushReports();
    if (Clock::now() >= deadline_) {
      const std::string seconds = std::to_string(patienceMs_ / 1000);
      fail(role_ == Role::Host ? "no guest connected within " + seconds + " s"
                               : "could not connect to " + peerAddress_ + ":" + std::to_string(peerPort_) +
                                     " within " + seconds + " s (nobody hosting there?)");
      break;
    }
    // A connection that has not said a proper Hello in time is not the guest.
    for (size_t i = 0; i < candidates_.size();) {
      if (msSince(candidates_[i].since) >= kHandshakeMs) {
        turnAway(candidates_[i].id, "no Hello within " + std::to_string(kHandshakeMs / 1000) + " s", false);
      } else {
        ++i;
      }
    }
    const auto left = std::chrono::duration_cast<Ms>(until - Clock::now()).count();
    const Transport::Event ev = transport_.poll(static_cast<int>(std::clamp<int64_t>(left, 0, 50)));
    if (ev.kind == Transport::Event::Kind::Connected) {
      if (viaServer_) {
        Message ask = request_;
        ask.version = version_;
        ask.clockMs = game_.scheduler().now();
        send(ask);
      } else if (role_ == Role::Guest) {
        Message hello;
        hello.type = Message::Type::Hello;
        hello.version = version_;
        hello.clockMs = game_.scheduler().now();
        send(hello);
      } else if (candidates_.size() < static_cast<size_t>(Transport::kMaxPeers)) {
        candidates_.push_back({ev.from, Clock::now()});
      } else {
        transport_.drop(ev.from, false);
      }
    } else if (ev.kind == Transport::Event::Kind::Closed) {
      if (role_ == Role::Guest || viaServer_) {
        // Nobody answered yet (or the host is not up yet): try again until
        // our patience runs out.
        std::string error;
        if (!transport_.connect(peerAddress_, peerPort_, error)) fail(error);
      } else {
        std::erase_if(candidates_, [&](const Candidate& c) { return c.id == ev.from; });
      }
    } else if (ev.kind == Transport::Event::Kind::Received) {
      if (viaServer_) {
        Message m;
        if (auto why = decode(ev.data.data(), ev.data.size(), m)) {
          dropped("a bad packet during the handshake: " + *why);
        } else {
          receiveServerStart(m);
        }
      } else {
        receiveDuringStart(ev);
      }
    }
    if (left <= 0) break;  // a front end on an event loop polls with no wait at all
  }
  return state_;
}

void Session::turnAway(Transport::PeerId id, const std::string& why, bool tell) {
  if (tell) {
    Message no;
    no.type = Message::Type::Refuse;
    no.text = why;
    transport_.sendTo(id, encode(no));
  }
  transport_.drop(id, tell);
  std::erase_if(candidates_, [&](const Candidate& c) { return c.id == id; });
  ++badPackets_;
  lastDropReason_ = why;
  ++unreported_;
  lastReportText_ = "turned a connection away: " + why;
  flushReports();
}

void Session::receiveDuringStart(const Transport::Event& ev) {
  Message m;
  const auto why = decode(ev.data.data(), ev.data.size(), m);
  if (role_ == Role::Host) {
    // A connection's first word must be a proper Hello; anything else and
    // it is not the guest we wait for.
    const bool known = std::any_of(candidates_.begin(), candidates_.end(),
                                   [&](const Candidate& c) { return c.id == ev.from; });
    if (!known) return;
    if (why) return turnAway(ev.from, "a bad packet before its Hello: " + *why, false);
    if (m.type != Message::Type::Hello) return turnAway(ev.from, "a message other than Hello first", false);
    return hostHello(ev.from, m);
  }
  if (why) return dropped("a bad packet during the handshake: " + *why);
  if (m.type == Message::Type::Welcome) {
    guestWelcome(m);
  } else if (m.type == Message::Type::Refuse) {
    fail("the host refused: " + printable(m.text));
  } else if (m.type != Message::Type::Step) {
    // Steps may overtake the Welcome; they come again once it is here.
    dropped("an unexpected message during the handshake");
  }
}

void Session::receiveServerStart(const Message& m) {
  if (m.type == Message::Type::Room && role_ == Role::Host && !watching_ && room_.empty()) {
    // The guest comes once the code has been read out: that takes longer
    // than a connection.
    room_ = printable(m.code);
    deadline_ = Clock::now() + Ms(kRoomWaitMs);
  } else if (m.type == Message::Type::Welcome) {
    if (watching_ || role_ == Role::Guest) room_ = request_.code;
    guestWelcome(m);
  } else if (m.type == Message::Type::Elsewhere && redirects_ < kMaxRedirects) {
    // Rooms live on one server process each; this one sends us on.
    const size_t colon = m.text.rfind(':');
    const long port = colon == std::string::npos ? 0 : std::strtol(m.text.c_str() + colon + 1, nullptr, 10);
    if (colon == std::string::npos || colon == 0 || port < 1 || port > 65535) {
      return fail("the server sent us to \"" + printable(m.text) + "\"");
    }
    ++redirects_;
    peerAddress_ = m.text.substr(0, colon);
    peerPort_ = static_cast<uint16_t>(port);
    std::string error;
    if (!transport_.connect(peerAddress_, peerPort_, error)) fail(error);
  } else if (m.type == Message::Type::Refuse) {
    fail("the server refused: " + printable(m.text));
  } else {
    dropped("an unexpected message from the server during the handshake");
  }
}

// The start, from the host (or, through a server, from the server to each
// player and spectator).
void Session::guestWelcome(const Message& m) {
  const char* const from = viaServer_ ? "server" : "host";
  if (m.version != version_) {
    fail(std::string("version mismatch: the ") + from + " runs " + printable(m.version) + ", this computer " + version_);
    return;
  }
  // The start lies ahead of both clocks, by less than the gap the host
  // accepts and one common period; a spectator's lies behind its clock
  // when it comes in the middle.
  const int64_t now = game_.scheduler().now();
  if ((m.clockMs < now && !watching_) || (m.clockMs > now && m.clockMs - now > kMaxClockGapMs + kCommonPeriodMs) ||
      m.clockMs % kCommonPeriodMs != 0) {
    fail(std::string("the ") + from + "'s start time " + std::to_string(m.clockMs) +
         " ms does not fit this computer's clock (" + std::to_string(now) + " ms)");
    return;
  }
  // The host's custom stage is the one both play, for this game only: it
  // must pass the editor's own check, and it never becomes this
  // computer's own stage.
  CustomStage hostStage;
  if (auto why = takeHostStage(hostStage, m.grid, m.psc, m.ptm)) {
    fail("the host's custom stage is not valid (" + *why + ")");
    return;
  }
  delay_ = m.delay;
  begin(m.clockMs, hostStage);
}

void Session::hostHello(Transport::PeerId from, const Message& m) {
  if (m.version != version_) {
    return turnAway(from, "version mismatch: the host runs " + version_ + ", the guest " + printable(m.version), true);
  }
  // Both clocks are checked before any arithmetic on them: the one behind
  // runs every task of the gap at once.
  const int64_t now = game_.scheduler().now();
  if (m.clockMs < 0 || m.clockMs > kMaxClockMs) {
    return turnAway(from, "a clock of " + std::to_string(m.clockMs) + " ms, beyond 30 days", true);
  }
  if (m.clockMs > now + kMaxClockGapMs || now > m.clockMs + kMaxClockGapMs) {
    return turnAway(from, "the two programs' clocks are more than 12 h apart (" + std::to_string(now) + " and " +
                              std::to_string(m.clockMs) + " ms): restart one of them",
                    true);
  }
  // Both clocks jump to the same moment ahead of both, where every
  // periodic task stands at the same point of its period.
  const int64_t later = std::max(now, m.clockMs) + kCommonPeriodMs;
  Message welcome;
  welcome.type = Message::Type::Welcome;
  welcome.version = version_;
  welcome.clockMs = later - later % kCommonPeriodMs;
  welcome.delay = static_cast<uint8_t>(delay_);
  for (size_t i = 0; i < welcome.grid.size(); ++i) welcome.grid[i] = game_.custom.grid[i].substr(0, 1);
  welcome.psc = game_.custom.psc.substr(0, 5);
  welcome.ptm = game_.custom.ptm.substr(0, 2);
  transport_.sendTo(from, encode(welcome));
  transport_.choose(from);
  candidates_.clear();
  begin(welcome.clockMs, game_.custom);
}

void Session::begin(int64_t startMs, const CustomStage& stage) {
  startMs_ = startMs;
  game_.scheduler().advanceTo(startMs);
  startNetworkMatch(game_, stage);
  state_ = SessionState::Connected;
  note(0, std::string("netstart ") + roleName(role_) + " " + std::to_string(delay_));
  // The custom stage both play is the host's.
  std::string digits;
  for (const std::string& cell : stage.grid) digits += cell;
  note(0, "netcustom " + digits);
  lastTickAt_ = lastSealAt_ = lastStepSent_ = windowStart_ = lastReceived_ = Clock::now();
  // The first d - 1 ticks carry nothing: nobody can have pressed a key for them.
  if (watching_) return;
  sealThrough(static_cast<uint32_t>(delay_ - 1));
  if (!viaServer_) sendStep();
}

// --- inputs ---

bool Session::key(char c) {
  // Both key sets of this keyboard move this computer's side; what goes out
  // is that side's own key, so the other computer applies it unchanged.
  const SideAction action = eitherSideAction(c);
  if (action == SideAction::None || c == 0) return false;
  const char sideKey = kSideKeys[role_ == Role::Host ? 0 : 1].of(action);
  submit({Input::Kind::Key, static_cast<uint8_t>(sideKey), {}});
  return true;
}

void Session::submit(Input in) {
  // More inputs in one tick than a message holds are more than any player
  // types in 100 ms; the extra ones are dropped rather than the message.
  // So is a second stage chosen in the same tick.
  if (!active() || watching_ || collecting_.size() >= kMaxInputsPerTick) return;
  if (in.kind == Input::Kind::Stage &&
      std::any_of(collecting_.begin(), collecting_.end(), [](const Input& c) { return c.kind == Input::Kind::Stage; })) {
    return;
  }
  collecting_.push_back(std::move(in));
}

void Session::chooseStage(int n) {
  if (!active() || !canChooseStage() || n < 1 || n > 15) return;
  // A custom stage the editor would refuse never goes to the other computer.
  if (n == 15 && game_.custom.validate()) return;
  Input in{Input::Kind::Stage, static_cast<uint8_t>(n), {}};
  if (n == 15) in.customGrid.assign(game_.custom.grid.begin(), game_.custom.grid.end());
  for (std::string& cell : in.customGrid) cell = cell.substr(0, 1);
  submit(std::move(in));
}

void Session::leave() {
  if (watching_) {
    // A spectator leaves on its own: the players go on.
    if (!active()) return;
    game_.leaveScreen(Screen::Versus);
    end(SessionState::Ended, "");
    if (onLeave) onLeave();
    return;
  }
  submit({Input::Kind::Leave, 0, {}});
}

void Session::resultDialogOpened() {
  dialogOpen_ = true;
  dialogTick_ = executed_;
  okPressed_ = hostOk_ = guestOk_ = false;
}

void Session::pressOk() {
  if (!dialogOpen_ || okPressed_ || !active() || watching_) return;
  okPressed_ = true;
  submit({Input::Kind::DialogOk, 0, {}});
}

// --- the network ---

void Session::send(const Message& m) { transport_.send(encode(m), true); }

void Session::dropped(const std::string& why) {
  ++badPackets_;
  lastDropReason_ = why;
  ++unreported_;
  lastReportText_ = std::string("dropped a bad packet from ") + (role_ == Role::Host ? "the guest" : "the host") + ": " + why;
  flushReports();
}

// One line a second at most, however many bad packets come: the first of a
// quiet spell at once, the rest as a count.
void Session::flushReports() {
  if (unreported_ == 0 || (reportedOnce_ && msSince(lastReport_) < kReportEveryMs)) return;
  if (report) {
    report(unreported_ == 1 ? lastReportText_
                            : std::to_string(unreported_) + " bad packets or connections in the last second, the last: " +
                                  lastReportText_);
  }
  unreported_ = 0;
  lastReport_ = Clock::now();
  reportedOnce_ = true;
}

// The peer's Steps arrive in any order and some twice; each distinct one
// counts once towards the window it belongs to.
void Session::noteSequence(uint32_t sequence) {
  if (!sequenceStarted_) {
    sequenceStarted_ = true;
    highestSequence_ = sequence;
    windowBase_ = sequence - 1;
    seen_[sequence % kSequenceSpan] = true;
    ++windowReceived_;
    return;
  }
  if (sequence > highestSequence_) {
    const uint32_t jump = sequence - highestSequence_;
    if (jump >= kSequenceSpan) {
      std::fill(seen_.begin(), seen_.end(), false);
    } else {
      for (uint32_t s = highestSequence_ + 1; s != sequence; ++s) seen_[s % kSequenceSpan] = false;
    }
    seen_[sequence % kSequenceSpan] = false;
    highestSequence_ = sequence;
  } else if (highestSequence_ - sequence >= kSequenceSpan) {
    return;  // too old to tell
  }
  if (sequence <= windowBase_ || seen_[sequence % kSequenceSpan]) return;
  seen_[sequence % kSequenceSpan] = true;
  ++windowReceived_;
}

bool Session::lineTooLossy() {
  if (msSince(windowStart_) < kLossWindowMs) return false;
  const uint64_t expected = highestSequence_ - windowBase_;
  const bool lossy = sequenceStarted_ && expected >= kLossSample &&
                     uint64_t{windowReceived_} * 100 < expected * (100 - kMaxLossPercent);
  if (report && lossy) {
    report("the line lost " + std::to_string(expected - windowReceived_) + " of " + std::to_string(expected) +
           " packets from the peer in " + std::to_string(kLossWindowMs / 1000) + " s");
  }
  windowBase_ = highestSequence_;
  windowReceived_ = 0;
  windowStart_ = Clock::now();
  return lossy;
}

void Session::pump() {
  for (;;) {
    const Transport::Event ev = transport_.poll(0);
    if (ev.kind == Transport::Event::Kind::None) break;
    if (reconnecting_) {
      reconnectEvent(ev);
    } else {
      if (ev.kind == Transport::Event::Kind::Closed) peerClosed_ = true;
      if (ev.kind == Transport::Event::Kind::Received) receive(ev.data);
    }
    if (!active()) return;
  }
  if (!active()) return;
  flushReports();
  if (viaServer_) {
    // A line with nothing from the server (which pings) for a while is
    // tried again; a spectator's is not. (A line the server closed is tried
    // again only once the game needs what did not come: the server closes
    // it after a match ends, too.)
    if (mayReconnect() && !reconnecting_ && msSince(lastReceived_) >= kSilenceMs) startReconnect();
    if (reconnecting_) {
      if (Clock::now() >= reconnectUntil_) return end(SessionState::Lost, kLostText);
      // An attempt through a line still down gets no answer: a fresh one
      // now and then.
      if (msSince(attemptedAt_) >= kAttemptMs) attemptReconnect();
      return;
    }
    // The other player may be coming back for as long as its seat is kept;
    // a server that keeps us waiting longer has lost it.
    const uint32_t through = watching_ ? std::min(watchedA_, remoteThrough_) : remoteThrough_;
    if (msSince(lastReceived_) >= kSilenceMs ||
        (through <= executed_ && msSince(lastTickAt_) >= kReconnectMs + kSilenceMs)) {
      end(SessionState::Lost, kLostText);
    }
    return;  // no Steps through a server
  }
  // Waiting for a tick of theirs, with nothing new from them, and nothing
  // new from us they could be waiting on: the line is gone, whatever else
  // still arrives.
  if (remoteThrough_ <= executed_ && msSince(lastTickAt_) >= kSilenceMs && msSince(lastSealAt_) >= kSilenceMs) {
    end(SessionState::Lost, kLostText);
    return;
  }
  if (sealed_ > peerAck_ + kMaxUnacked || lineTooLossy()) {
    end(SessionState::Lost, kLostText);
    return;
  }
  if (msSince(lastStepSent_) >= kStepEveryMs) sendStep();
}

void Session::waitForPeer(int ms) {
  if (!active()) return;
  const Transport::Event ev = transport_.poll(ms);
  if (reconnecting_) return reconnectEvent(ev);
  if (ev.kind == Transport::Event::Kind::Closed) peerClosed_ = true;
  if (ev.kind == Transport::Event::Kind::Received) receive(ev.data);
}

// --- a dropped line to the match server ---

bool Session::mayReconnect() const { return viaServer_ && !watching_ && !room_.empty(); }

void Session::startReconnect() {
  reconnecting_ = true;
  ++reconnects_;
  reconnectUntil_ = Clock::now() + Ms(kReconnectMs);
  if (report) report("the line to the server dropped: trying again for " + std::to_string(kReconnectMs / 1000) + " s");
  if (onReconnect) onReconnect(true);
  attemptReconnect();
}

void Session::attemptReconnect() {
  attemptedAt_ = Clock::now();
  peerClosed_ = false;
  std::string error;
  if (!transport_.connect(peerAddress_, peerPort_, error) && report) report(error);
}

void Session::reconnectEvent(const Transport::Event& ev) {
  if (ev.kind == Transport::Event::Kind::Connected) {
    Message back = request_;
    back.action = Message::RoomAction::Rejoin;
    back.code = room_;
    back.version = version_;
    back.tick = remoteThrough_;
    send(back);
    return;
  }
  if (ev.kind == Transport::Event::Kind::Closed) return attemptReconnect();
  if (ev.kind != Transport::Event::Kind::Received) return;
  Message m;
  if (decode(ev.data.data(), ev.data.size(), m)) return;
  if (m.type == Message::Type::Refuse) {
    if (report) report("the server refused to take this player back: " + printable(m.text));
    return end(SessionState::Lost, kLostText);
  }
  if (m.type != Message::Type::Resume) return;
  // The server has our ticks through m.tick: the rest go again.
  if (m.tick > sealed_ || (m.tick < sealed_ && (sent_.empty() || sent_.front().first > m.tick + 1))) {
    if (report) report("the server lacks ticks this computer no longer keeps");
    return end(SessionState::Lost, kLostText);
  }
  reconnecting_ = false;
  lastReceived_ = lastTickAt_ = Clock::now();
  for (const auto& [tick, inputs] : sent_) {
    if (tick <= m.tick) continue;
    Message again;
    again.type = Message::Type::Tick;
    again.tick = tick;
    again.inputs = inputs;
    send(again);
  }
  if (report) report("back in the room");
  if (onReconnect) onReconnect(false);
}

void Session::receive(const std::vector<uint8_t>& packet) {
  lastReceived_ = Clock::now();
  Message m;
  if (auto why = decode(packet.data(), packet.size(), m)) return dropped(*why);
  if (viaServer_) return receiveFromServer(m);
  switch (m.type) {
    case Message::Type::Step:
      receiveStep(m);
      break;
    case Message::Type::Desync: {
      // Their word alone proves nothing: the games parted only when their
      // hash of that tick differs from the one this computer keeps.
      const auto mine = localHashes_.find(m.tick);
      if (mine == localHashes_.end()) return dropped("a desync at tick " + std::to_string(m.tick) + ", not one we hashed lately");
      if (mine->second == m.hash) return dropped("a desync at tick " + std::to_string(m.tick) + " our hash does not bear out");
      enterDesync(m.tick, mine->second, m.hash, false);
      break;
    }
    case Message::Type::Refuse:
      if (report) report("the other computer ended the game: " + printable(m.text));
      end(SessionState::Fault, kRefusedText);
      break;
    case Message::Type::Ping:
      break;
    case Message::Type::Tick:
    case Message::Type::Hash:
    case Message::Type::Verdict:
    case Message::Type::Status:
    case Message::Type::Inputs:
      dropped("a match server's message from the other computer");
      break;
    default:
      dropped("a handshake message in the middle of the game");
  }
}

// Through a match server: the other side's ticks (a spectator: both sides'
// inputs) and the server's own word.
void Session::receiveFromServer(const Message& m) {
  switch (m.type) {
    case Message::Type::Tick:
      if (watching_) return dropped("a player's message to a spectator");
      receiveTick(m);
      break;
    case Message::Type::Inputs:
      if (!watching_) return dropped("a spectator's message to a player");
      receiveInputs(m);
      break;
    case Message::Type::Verdict: {
      std::string text = kVoidText;
      for (int side = 0; side < 2; ++side) {
        if ((m.parted >> side & 1) == 0) continue;
        text += std::string(" ") + (side == 0 ? "A" : "B");
        if (!m.names[side].empty()) text += " (" + printable(m.names[side]) + ")";
      }
      end(SessionState::Desync, text);
      break;
    }
    case Message::Type::Refuse:
      // The server sent this computer away in the middle of the match.
      if (report) report("the server ended the match: " + printable(m.text));
      end(SessionState::Lost, kLostText);
      break;
    case Message::Type::Status:
      spectators_ = m.spectators;
      rating_ = m.rating;
      break;
    case Message::Type::Ping:
      break;
    default:
      dropped("a message the server does not send during a match");
  }
}

// The other player's tick, relayed by the server: reliably and in order, so
// the next one or one sent again after a dropped line.
void Session::receiveTick(const Message& m) {
  if (m.tick <= remoteThrough_) return;  // sent again: we have it
  if (m.tick != remoteThrough_ + 1) {
    return dropped("inputs for tick " + std::to_string(m.tick) + " where tick " + std::to_string(remoteThrough_ + 1) +
                   " was due");
  }
  if (m.tick > lastAcceptable()) {
    return dropped("inputs for tick " + std::to_string(m.tick) + ", beyond tick " + std::to_string(lastAcceptable()));
  }
  for (const Input& in : m.inputs) {
    const std::string why = unfit(in, role_ == Role::Guest, m.tick);
    if (!why.empty()) return fault(why);
  }
  remote_[m.tick] = m.inputs;
  remoteThrough_ = m.tick;
  lastTickAt_ = Clock::now();
}

// A spectator's inputs of one side, through a tick: at the start all of the
// match so far, then live.
void Session::receiveInputs(const Message& m) {
  uint32_t& through = m.side == 0 ? watchedA_ : remoteThrough_;
  if (m.tick < through) {
    return dropped("inputs through tick " + std::to_string(m.tick) + " after tick " + std::to_string(through));
  }
  if (m.tick > kMaxWatchedTick) return dropped("inputs through tick " + std::to_string(m.tick) + ", beyond 30 days");
  for (const auto& [tick, in] : m.logged) {
    if (tick <= through) return dropped("inputs for tick " + std::to_string(tick) + " again");
    const std::string why = unfit(in, m.side == 0, tick);
    if (!why.empty()) return fault(why);
  }
  if (m.logged.size() > kMaxWatchedInputs - watchedInputs_) {
    return fault("more than " + std::to_string(kMaxWatchedInputs) + " inputs ahead of the game");
  }
  std::map<uint32_t, std::vector<Input>>& inputs = m.side == 0 ? local_ : remote_;
  for (const auto& [tick, in] : m.logged) inputs[tick].push_back(in);
  watchedInputs_ += m.logged.size();
  if (m.tick > through) lastTickAt_ = Clock::now();
  through = m.tick;
}

// Why an input of one side cannot be applied ("" when it can).
std::string Session::unfit(const Input& in, bool fromHost, uint32_t t) const {
  if (in.kind == Input::Kind::Key && !validKeyFor(fromHost, in.value)) {
    return "the key " + std::to_string(in.value) + " at tick " + std::to_string(t) + " is not one of that side's keys";
  }
  if (in.kind == Input::Kind::Stage && !fromHost) return "a stage chosen by the guest at tick " + std::to_string(t);
  // The host's custom stage must pass the editor's own check, as it did
  // at the start: a grid the editor would refuse cannot be played.
  if (in.kind == Input::Kind::Stage && in.value == 15) {
    const CustomStage playing = game_.networkStage.value_or(CustomStage());
    std::array<std::string, 48> grid;
    std::copy_n(in.customGrid.begin(), std::min(in.customGrid.size(), grid.size()), grid.begin());
    CustomStage stage;
    if (auto why = takeHostStage(stage, grid, playing.psc, playing.ptm)) {
      return "the host's custom stage is not valid (" + *why + ") at tick " + std::to_string(t);
    }
  }
  return "";
}

// The last tick of theirs this computer takes now: they can be at most the
// input delay past the last tick we sent.
uint32_t Session::lastAcceptable() const { return sealed_ + static_cast<uint32_t>(delay_) + kTickMargin; }

void Session::receiveStep(const Message& m) {
  if (m.ack > sealed_) return dropped("an acknowledgement of tick " + std::to_string(m.ack) + ", never sent");
  noteSequence(m.sequence);
  if (m.ack > peerAck_) {
    peerAck_ = m.ack;
    // The round trip as the game sees it: from sealing a tick to hearing
    // it arrived (the peer's Steps go out at most kStepEveryMs apart).
    const auto acked = unacked_.find(peerAck_);
    if (acked != unacked_.end()) {
      const int64_t sample = msSince(acked->second.sealedAt);
      roundTripMs_ = roundTripMs_ == 0 ? sample : (7 * roundTripMs_ + sample) / 8;
    }
    unacked_.erase(unacked_.begin(), unacked_.upper_bound(peerAck_));
  }
  // The whole Step is checked before any of it is kept.
  const bool peerIsHost = role_ == Role::Guest;
  if (!m.ticks.empty()) {
    const uint32_t lastTick = m.tick + static_cast<uint32_t>(m.ticks.size() - 1);  // decode made sure this does not wrap
    if (m.tick > remoteThrough_ + 1) {
      return dropped("inputs for tick " + std::to_string(m.tick) + " where tick " + std::to_string(remoteThrough_ + 1) +
                     " was due");
    }
    if (lastTick > lastAcceptable()) {
      return dropped("inputs for tick " + std::to_string(lastTick) + ", beyond tick " + std::to_string(lastAcceptable()));
    }
  }
  for (size_t i = 0; i < m.ticks.size(); ++i) {
    const uint32_t t = m.tick + static_cast<uint32_t>(i);
    if (t <= remoteThrough_) continue;  // sent again: we have it
    for (const Input& in : m.ticks[i]) {
      const std::string why = unfit(in, peerIsHost, t);
      if (!why.empty()) return fault(why);
    }
  }
  for (size_t i = 0; i < m.ticks.size(); ++i) {
    const uint32_t t = m.tick + static_cast<uint32_t>(i);
    if (t <= remoteThrough_) continue;
    remote_[t] = m.ticks[i];
    remoteThrough_ = t;
    lastTickAt_ = Clock::now();
  }
  if (m.hashTick != 0 && m.hashTick > lastCompared_) {
    if (m.hashTick % kHashEvery != 0) return dropped("a state hash for tick " + std::to_string(m.hashTick));
    if (m.hashTick > lastAcceptable()) {
      return dropped("a state hash for tick " + std::to_string(m.hashTick) + ", beyond tick " +
                     std::to_string(lastAcceptable()));
    }
    remoteHashes_[m.hashTick] = m.hash;
    while (remoteHashes_.size() > kKeptHashes) remoteHashes_.erase(remoteHashes_.begin());
    compareHashes(m.hashTick);
  }
}

void Session::fault(const std::string& why) {
  if (report) report(std::string("ended the game: ") + why);
  // (A server checks what it relays itself and takes no Refuse in a match.)
  if (!viaServer_) {
    Message no;
    no.type = Message::Type::Refuse;
    no.text = why;
    send(no);
  }
  end(SessionState::Fault, kFaultText);
}

// --- lockstep ---

void Session::sealThrough(uint32_t tick) {
  bool sealed = false;
  while (sealed_ < tick) {
    ++sealed_;
    std::vector<Input> inputs;
    if (sealed_ == tick) inputs.swap(collecting_);
    local_[sealed_] = inputs;
    sealed = true;
    if (viaServer_) {
      // One reliable message a tick to the server; kept for a while, since
      // a line that drops loses what was on its way.
      Message m;
      m.type = Message::Type::Tick;
      m.tick = sealed_;
      m.inputs = inputs;
      send(m);
      sent_.emplace_back(sealed_, std::move(inputs));
      if (sent_.size() > kKeptTicks) sent_.pop_front();
    } else {
      unacked_[sealed_] = {std::move(inputs), Clock::now()};
    }
  }
  if (sealed) {
    lastSealAt_ = Clock::now();
    if (!viaServer_) sendStep();
  }
}

// Every tick of ours they have not acknowledged, as many as fit.
void Session::sendStep(bool reliable) {
  Message m;
  m.type = Message::Type::Step;
  m.sequence = ++stepSequence_;
  m.ack = remoteThrough_;
  m.tick = peerAck_ + 1;
  size_t bytes = 0;
  for (auto it = unacked_.begin(); it != unacked_.end() && m.ticks.size() < kMaxTicksPerStep; ++it) {
    size_t size = 1;
    for (const Input& in : it->second.inputs) size += 2 + in.customGrid.size() * 2;
    if (!m.ticks.empty() && bytes + size > kMaxStepBytes) break;
    bytes += size;
    m.ticks.push_back(it->second.inputs);
  }
  if (m.ticks.empty()) m.tick = 0;
  m.hashTick = lastHashTick_;
  m.hash = lastHashSent_;
  transport_.send(encode(m), reliable);
  lastStepSent_ = Clock::now();
}

Session::Progress Session::advance(int64_t ms, const std::function<bool()>& stop) {
  if (!active()) return Progress::Over;
  pump();
  Scheduler& clock = game_.scheduler();
  for (;;) {
    // Inputs of a tick whose time opened a dialog take effect now, while the
    // clock still stands at that tick, as they would have without the dialog.
    applyThrough(executed_);
    if (!active()) return Progress::Over;
    if (stop && stop()) return Progress::Stopped;
    const uint32_t next = executed_ + 1;
    const int64_t nextMs = startMs_ + int64_t{next} * kTickMs;
    if (nextMs > ms) {
      // Between ticks nothing of the game falls due; only the clock moves.
      if (ms > clock.now()) clock.advanceTo(std::min(ms, nextMs - 1));
      return Progress::Reached;
    }
    // Whatever was typed before this tick goes out now, for tick next-1+d.
    if (!watching_) sealThrough(next - 1 + static_cast<uint32_t>(delay_));
    if (remoteThrough_ < next || (watching_ && watchedA_ < next)) {
      if (peerClosed_ && mayReconnect() && !reconnecting_) {
        startReconnect();
      } else if (peerClosed_ && !mayReconnect()) {
        end(SessionState::Lost, kLostText);
        return Progress::Over;
      }
      if (!stalled_) {
        stalled_ = true;
        stallSince_ = Clock::now();
      }
      return Progress::Waiting;
    }
    endStall();
    runTick(next);
    pump();
  }
}

void Session::endStall() {
  if (!stalled_) return;
  stalled_ = false;
  const int64_t waited = msSince(stallSince_);
  if (waited >= kStallShownMs && !realTime_) ++stalls_;
  longestStallMs_ = std::max(longestStallMs_, waited);
}

void Session::followRealTime() {
  realTime_ = true;
  realStart_ = Clock::now();
  realBase_ = game_.scheduler().now();
  behindShown_ = false;
}

int64_t Session::realTimeTarget() {
  if (!realTime_) followRealTime();
  int64_t target = realBase_ + msSince(realStart_);
  if (watching_) {
    // A spectator who came in the middle catches up at engine speed, then
    // follows a few seconds behind the players.
    const int64_t latest = startMs_ + int64_t{std::min(watchedA_, remoteThrough_)} * kTickMs - kWatchBehindMs;
    if (latest > target) {
      realBase_ += latest - target;
      target = latest;
    }
  }
  const int64_t behind = target - game_.scheduler().now();
  if (behind > kStallShownMs) {
    realBase_ -= behind - kStallShownMs;
    target -= behind - kStallShownMs;
  }
  if (!behindShown_ && behind >= kStallShownMs) {
    behindShown_ = true;
    ++stalls_;
  } else if (behindShown_ && behind < kTickMs) {
    behindShown_ = false;
  }
  return target;
}

bool Session::waitingShown() const {
  if (!active()) return false;
  return realTime_ ? behindShown_ : stalledMs() >= kStallShownMs;
}

int64_t Session::stalledMs() const { return stalled_ && active() ? msSince(stallSince_) : 0; }

void Session::runTick(uint32_t tick) {
  executed_ = tick;
  game_.scheduler().advanceTo(startMs_ + int64_t{tick} * kTickMs);
  applyThrough(tick);
}

void Session::applyThrough(uint32_t tick) {
  while (applied_ < tick && active()) {
    const uint32_t t = ++applied_;
    // The host's inputs first, then the guest's: the same order on both computers.
    const bool weAreHost = role_ == Role::Host;
    std::vector<Input> mine = std::move(local_[t]), theirs = std::move(remote_[t]);
    local_.erase(t);
    remote_.erase(t);
    if (watching_) watchedInputs_ -= std::min(watchedInputs_, mine.size() + theirs.size());
    const std::vector<Input>& hostInputs = weAreHost ? mine : theirs;
    const std::vector<Input>& guestInputs = weAreHost ? theirs : mine;
    for (const Input& in : hostInputs) apply(in, true, t);
    for (const Input& in : guestInputs) apply(in, false, t);
    afterTick(t);
  }
}

void Session::apply(const Input& in, bool fromHost, uint32_t tick) {
  if (!active()) return;
  inputLog_.push_back(std::to_string(tick) + " " + (fromHost ? "host " : "guest ") + describe(in));
  switch (in.kind) {
    case Input::Kind::Key:
      // Keys typed just before a result dialog opened go nowhere, as they
      // would at one keyboard.
      if (!dialogOpen_) {
        note(tick, std::string("netkey ") + static_cast<char>(in.value));
        // A key of this computer's side may come from its computer player;
        // which keys may be sent at all is the command layer's rule.
        game_.keyPress(Screen::Versus, static_cast<char>(in.value));
      }
      break;
    case Input::Kind::Stage:
      if (dialogOpen_ || !fromHost) break;
      if (in.value == 15 && game_.networkStage) {
        // Checked on arrival (or, for the host's own, before it went out).
        std::string digits;
        for (size_t i = 0; i < in.customGrid.size() && i < game_.networkStage->grid.size(); ++i) {
          game_.networkStage->grid[i] = in.customGrid[i];
        }
        for (const std::string& cell : game_.networkStage->grid) digits += cell;
        note(tick, "netcustom " + digits);
      }
      note(tick, "netstage " + std::to_string(in.value));
      game_.loadStage(Screen::Versus, in.value);
      break;
    case Input::Kind::DialogOk:
      if (dialogOpen_) (fromHost ? hostOk_ : guestOk_) = true;
      break;
    case Input::Kind::Leave: {
      game_.leaveScreen(Screen::Versus);
      dialogOpen_ = false;
      const bool weLeft = fromHost == (role_ == Role::Host);
      end(SessionState::Ended, weLeft ? "" : kPeerLeftText);
      if (onLeave) onLeave();
      break;
    }
  }
}

void Session::afterTick(uint32_t tick) {
  if (dialogOpen_ && ((hostOk_ && guestOk_) || tick >= dialogTick_ + kDialogTicks)) {
    dialogOpen_ = false;
    note(tick, "ok");  // it closes on both at this tick
  }
  if (tick % kHashEvery != 0 || !active() || watching_) return;
  // The forging fixture stands for a game truly out of step: this computer
  // believes the wrong hash too.
  const uint64_t hash = forgeHash_ ? ~stateHash(game_) : stateHash(game_);
  if (viaServer_) {
    // The server's own game is the measure: the hash goes to it alone.
    forgeHash_ = false;
    Message m;
    m.type = Message::Type::Hash;
    m.tick = tick;
    m.hash = hash;
    send(m);
    return;
  }
  forgeHash_ = false;
  localHashes_[tick] = hash;
  while (localHashes_.size() > kKeptHashes) localHashes_.erase(localHashes_.begin());
  lastHashTick_ = tick;
  lastHashSent_ = hash;
  sendStep();
  compareHashes(tick);
}

void Session::compareHashes(uint32_t tick) {
  if (tick <= lastCompared_) return;
  const auto mine = localHashes_.find(tick);
  const auto theirs = remoteHashes_.find(tick);
  if (mine == localHashes_.end() || theirs == remoteHashes_.end()) return;
  const uint64_t a = mine->second, b = theirs->second;
  lastCompared_ = tick;
  remoteHashes_.erase(remoteHashes_.begin(), std::next(theirs));
  if (a != b) enterDesync(tick, a, b, true);
}

void Session::enterDesync(uint32_t tick, uint64_t mine, uint64_t theirs, bool tellPeer) {
  if (!active()) return;
  if (tellPeer) {
    // Our own hash, so that they compare it with theirs themselves.
    Message m;
    m.type = Message::Type::Desync;
    m.tick = tick;
    m.hash = mine;
    send(m);
  }
  const DesyncReport report{role_, tick, mine, theirs, delay_, startMs_, inputLog_, replayScript(tick)};
  end(SessionState::Desync, kDesyncText);
  if (saveSession) saveSession(report);
}

void Session::end(SessionState state, const std::string& message) {
  if (!active()) return;
  // The recording's end: a dialog the end closes on this computer, then how
  // the game ended, at this moment of this computer's clock.
  if (record) {
    const int64_t now = game_.scheduler().now();
    if (dialogOpen_) record(now, "ok");
    const char* why = state == SessionState::Desync ? "desync"
                      : state == SessionState::Fault ? (message == kFaultText ? "fault" : "refused")
                      : state != SessionState::Ended ? "lost"
                      : message.empty()              ? "left"
                      : message == kPeerLeftText     ? "peerleft"
                                                     : "lost";
    record(now, std::string("netend ") + why);
  }
  endNetworkMatch(game_);
  if (state != SessionState::Lost && !viaServer_) sendStep(true);
  state_ = state;
  message_ = message;
  dialogOpen_ = false;
  endStall();
  transport_.close(state == SessionState::Lost ? 0 : 500);
}

// The versus game of this session on one computer: a fresh program taken to
// the versus screen, waiting until the session's start (a multiple of every
// task's period, so the tasks stand as they did), then every input at its
// tick. Dialogs stay open until the tick both players had closed them.
std::string Session::replayScript(uint32_t endTick) const {
  std::string script = "dialogs hold\nwait 500\nmode versus\n";
  int64_t at = 500;
  for (const auto& [tick, line] : replayLines_) {
    const int64_t when = startMs_ + int64_t{tick} * kTickMs;
    if (when > at) {
      script += "wait " + std::to_string(when - at) + "\n";
      at = when;
    }
    script += line + "\n";
  }
  const int64_t end = startMs_ + int64_t{endTick} * kTickMs;
  if (end > at) script += "wait " + std::to_string(end - at) + "\n";
  return script + "print\n";
}

void Session::note(uint32_t tick, const std::string& line) {
  replayLines_.push_back({tick, line});
  if (record) record(startMs_ + int64_t{tick} * kTickMs, line);
}

void Session::writeReport(const DesyncReport& r) {
  const std::string name = std::string("rindel-desync-") + roleName(r.role) + ".txt";
  std::ofstream out(name);
  if (!out) return;
  char hashes[80];
  std::snprintf(hashes, sizeof hashes, "%016llx %016llx", static_cast<unsigned long long>(r.localHash),
                static_cast<unsigned long long>(r.remoteHash));
  out << "# network game out of step\n# role " << roleName(r.role) << "\n# tick " << r.tick
      << "\n# hashes (this computer, the other) " << hashes << "\n# delay " << r.delay << "\n# start "
      << r.startMs << "\n# inputs as applied: tick, side, input\n";
  for (const std::string& line : r.inputLog) out << "# " << line << "\n";
  // The rest replays this computer's game in rindel-sim, up to the tick the
  // games parted.
  out << "# the game as a rindel-sim script:\n" << r.replay;
}

}  // namespace rindel::net
