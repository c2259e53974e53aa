#include "net/session.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>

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

constexpr int kPingEveryMs = 500;

int64_t msSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<Ms>(std::chrono::steady_clock::now() - t).count();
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
    case SessionState::Ended: return "ended";
    case SessionState::Failed: return "failed";
  }
  return "?";
}

Session::Session(Game& game) : game_(game), version_(RINDEL_VERSION) { saveSession = writeReport; }

Session::~Session() { close(); }

void Session::close() {
  if (viaServer_ && state_ == SessionState::Connected) {
    // Through a server a closed line is kept waiting for a while: this one
    // is not coming back.
    Message bye;
    bye.type = Message::Type::Bye;
    send(bye);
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
    if (Clock::now() >= deadline_) {
      const std::string seconds = std::to_string(patienceMs_ / 1000);
      fail(role_ == Role::Host ? "no guest connected within " + seconds + " s"
                               : "could not connect to " + peerAddress_ + ":" + std::to_string(peerPort_) +
                                     " within " + seconds + " s (nobody hosting there?)");
      break;
    }
    const auto left = std::chrono::duration_cast<Ms>(until - Clock::now()).count();
    const Transport::Event ev = transport_.poll(static_cast<int>(std::clamp<int64_t>(left, 0, 50)));
    if (ev.kind == Transport::Event::Kind::Connected && viaServer_) {
      Message ask = request_;
      ask.version = version_;
      ask.clockMs = game_.scheduler().now();
      send(ask);
    } else if (ev.kind == Transport::Event::Kind::Connected && role_ == Role::Guest) {
      Message hello;
      hello.type = Message::Type::Hello;
      hello.version = version_;
      hello.clockMs = game_.scheduler().now();
      send(hello);
    } else if (ev.kind == Transport::Event::Kind::Closed) {
      if (role_ == Role::Guest || viaServer_) {
        // Nobody answered yet (or the host is not up yet): try again until
        // our patience runs out.
        std::string error;
        if (!transport_.connect(peerAddress_, peerPort_, error)) fail(error);
      }
    } else if (ev.kind == Transport::Event::Kind::Received) {
      Message m;
      if (auto why = decode(ev.data.data(), ev.data.size(), m)) {
        ++badPackets_;
        if (report) report("dropped a bad packet during the handshake: " + *why);
        continue;
      }
      if (viaServer_) {
        receiveServerStart(m);
      } else {
        receiveDuringStart(m);
      }
    }
    if (left <= 0) break;  // a front end on an event loop polls with no wait at all
  }
  return state_;
}

void Session::receiveServerStart(const Message& m) {
  if (m.type == Message::Type::Room && role_ == Role::Host && room_.empty()) {
    // The guest comes once the code has been read out: that takes longer
    // than a connection.
    room_ = m.code;
    deadline_ = Clock::now() + Ms(kRoomWaitMs);
  } else if (m.type == Message::Type::Welcome && m.version == version_ && watching_) {
    room_ = request_.code;
    delay_ = m.delay;
    for (size_t i = 0; i < m.grid.size(); ++i) game_.custom.grid[i] = m.grid[i];
    game_.custom.psc = m.psc;
    game_.custom.ptm = m.ptm;
    begin(m.clockMs);
  } else if (m.type == Message::Type::Welcome && m.version == version_ && role_ == Role::Host) {
    delay_ = m.delay;
    begin(m.clockMs);
  } else if (m.type == Message::Type::Welcome && role_ == Role::Guest) {
    room_ = request_.code;
    receiveDuringStart(m);
  } else if (m.type == Message::Type::Elsewhere && redirects_ < kMaxRedirects) {
    // Rooms live on one server process each; this one sends us on.
    const size_t colon = m.text.rfind(':');
    const long port = colon == std::string::npos ? 0 : std::strtol(m.text.c_str() + colon + 1, nullptr, 10);
    if (colon == std::string::npos || colon == 0 || port < 1 || port > 65535) return fail("the server sent us to \"" + m.text + "\"");
    ++redirects_;
    peerAddress_ = m.text.substr(0, colon);
    peerPort_ = static_cast<uint16_t>(port);
    std::string error;
    if (!transport_.connect(peerAddress_, peerPort_, error)) fail(error);
  } else if (m.type == Message::Type::Refuse) {
    fail("the server refused: " + m.text);
  } else {
    ++badPackets_;
    if (report) report("dropped an unexpected message from the server during the handshake");
  }
}

void Session::receiveDuringStart(const Message& m) {
  if (role_ == Role::Host && m.type == Message::Type::Hello) {
    if (m.version != version_) {
      Message no;
      no.type = Message::Type::Refuse;
      no.text = "version mismatch: the host runs " + version_ + ", the guest " + m.version;
      send(no);
      fail(no.text);
      return;
    }
    // Both clocks jump to the same moment ahead of both, where every
    // periodic task stands at the same point of its period.
    const int64_t later = std::max(game_.scheduler().now(), m.clockMs) + kCommonPeriodMs;
    Message welcome;
    welcome.type = Message::Type::Welcome;
    welcome.version = version_;
    welcome.clockMs = later - later % kCommonPeriodMs;
    welcome.delay = static_cast<uint8_t>(delay_);
    for (size_t i = 0; i < welcome.grid.size(); ++i) welcome.grid[i] = game_.custom.grid[i].substr(0, 1);
    welcome.psc = game_.custom.psc.substr(0, 5);
    welcome.ptm = game_.custom.ptm.substr(0, 2);
    send(welcome);
    begin(welcome.clockMs);
  } else if (role_ == Role::Guest && m.type == Message::Type::Welcome) {
    if (m.version != version_) {
      fail("version mismatch: the host runs " + m.version + ", this computer " + version_);
      return;
    }
    delay_ = m.delay;
    // The host's custom stage is the one both play.
    for (size_t i = 0; i < m.grid.size(); ++i) game_.custom.grid[i] = m.grid[i];
    game_.custom.psc = m.psc;
    game_.custom.ptm = m.ptm;
    begin(m.clockMs);
  } else if (role_ == Role::Guest && m.type == Message::Type::Refuse) {
    fail("the host refused: " + m.text);
  } else {
    ++badPackets_;
    if (report) report("dropped an unexpected message during the handshake");
  }
}

void Session::begin(int64_t startMs) {
  startMs_ = startMs;
  game_.scheduler().advanceTo(startMs);
  // Both sides start from the same fresh match: no wins carried over from
  // games played at this keyboard before.
  MatchState fresh;
  fresh.bgmOff = game_.match.bgmOff;
  fresh.seOff = game_.match.seOff;
  game_.match = fresh;
  for (SideView* view : {&game_.versusView.A, &game_.versusView.B}) {
    view->whatTimeLabel = view->whereTimeLabel = "10";
    view->score = view->win = "0";
  }
  game_.versusView.stage = "?";
  game_.versusView.menu.stageChecked.fill(false);
  game_.versusSide(0).renderBoard();
  game_.versusSide(1).renderBoard();
  state_ = SessionState::Connected;
  // The custom stage both play is the host's: the replay types it in first.
  for (size_t i = 0; i < game_.custom.grid.size(); ++i) {
    replayLines_.push_back({0, "edit pa" + std::to_string(i / 8 + 1) + std::to_string(i % 8 + 1) + " " + game_.custom.grid[i]});
  }
  replayLines_.push_back({0, "edit psc " + game_.custom.psc});
  replayLines_.push_back({0, "edit ptm " + game_.custom.ptm});
  lastReceived_ = lastSent_ = Clock::now();
  // The first d - 1 ticks carry nothing: nobody can have pressed a key for them.
  if (watching_) return;
  for (uint32_t t = 1; t < static_cast<uint32_t>(delay_); ++t) sealThrough(t);
}

// --- inputs ---

bool Session::key(char c) {
  // Both key sets of this keyboard move this computer's side; what goes out
  // is that side's own key, so the other computer applies it unchanged.
  static const char* const kLeft = "aA4", *const kRight = "dD6", *const kSelect = "sS5";
  const bool host = role_ == Role::Host;
  char sideKey = 0;
  if (std::string_view(kLeft).find(c) != std::string_view::npos) sideKey = host ? 'a' : '4';
  if (std::string_view(kRight).find(c) != std::string_view::npos) sideKey = host ? 'd' : '6';
  if (std::string_view(kSelect).find(c) != std::string_view::npos) sideKey = host ? 's' : '5';
  if (sideKey == 0 || c == 0) return false;
  submit({Input::Kind::Key, static_cast<uint8_t>(sideKey), {}});
  return true;
}

void Session::submit(Input in) {
  // More inputs in one tick than a message holds are more than any player
  // types in 100 ms; the extra ones are dropped rather than the message.
  if (active() && !watching_ && collecting_.size() < kMaxInputsPerTick) collecting_.push_back(std::move(in));
}

void Session::chooseStage(int n) {
  if (!active() || !canChooseStage() || n < 1 || n > 15) return;
  Input in{Input::Kind::Stage, static_cast<uint8_t>(n), {}};
  if (n == 15) in.customGrid.assign(game_.custom.grid.begin(), game_.custom.grid.end());
  for (std::string& cell : in.customGrid) cell = cell.substr(0, 1);
  submit(std::move(in));
}

void Session::leave() {
  if (watching_) {
    // A spectator leaves on its own: the players go on.
    if (!active()) return;
    game_.leaveScreen(FormId::MainForm);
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

void Session::send(const Message& m) {
  transport_.send(encode(m));
  lastSent_ = Clock::now();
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
  // (A line the server closed is tried again only once the game needs
  // what did not come: the server closes it after a match ends, too.)
  if (mayReconnect() && !reconnecting_ && msSince(lastReceived_) >= kSilenceMs) startReconnect();
  if (reconnecting_) {
    if (Clock::now() >= reconnectUntil_) return end(SessionState::Lost, kLostText);
    // An attempt through a line still down gets no answer: a fresh one
    // now and then.
    if (msSince(attemptedAt_) >= kAttemptMs) attemptReconnect();
    return;
  }
  if (msSince(lastReceived_) >= kSilenceMs) {
    end(SessionState::Lost, kLostText);
    return;
  }
  if (msSince(lastSent_) >= kPingEveryMs) {
    Message ping;
    ping.type = Message::Type::Ping;
    send(ping);
  }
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
    if (report) report("the server refused to take this player back: " + m.text);
    return end(SessionState::Lost, kLostText);
  }
  if (m.type != Message::Type::Resume) return;
  // The server has our ticks through m.tick: the rest go again.
  if (m.tick > sealed_ || (m.tick < sealed_ && (sent_.empty() || sent_.front().first > m.tick + 1))) {
    if (report) report("the server lacks ticks this computer no longer keeps");
    return end(SessionState::Lost, kLostText);
  }
  reconnecting_ = false;
  lastReceived_ = Clock::now();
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
  const char* from = role_ == Role::Host ? "the guest" : "the host";
  auto bad = [&](const std::string& why) {
    ++badPackets_;
    if (report) report(std::string("dropped a bad packet from ") + from + ": " + why);
  };
  Message m;
  if (auto why = decode(packet.data(), packet.size(), m)) return bad(*why);
  switch (m.type) {
    case Message::Type::Tick: {
      if (m.tick != remoteThrough_ + 1) {
        return bad("inputs for tick " + std::to_string(m.tick) + " where tick " + std::to_string(remoteThrough_ + 1) +
                   " was due");
      }
      const bool peerIsHost = role_ == Role::Guest;
      for (const Input& in : m.inputs) {
        if (in.kind == Input::Kind::Key && !validKeyFor(peerIsHost, in.value)) {
          return bad("key " + std::to_string(in.value) + " is not one of that side's keys");
        }
        if (in.kind == Input::Kind::Stage && !peerIsHost) return bad("only the host chooses the stage");
      }
      remote_[m.tick] = m.inputs;
      remoteThrough_ = m.tick;
      break;
    }
    case Message::Type::Hash:
      if (m.tick % kHashEvery != 0) return bad("a state hash for tick " + std::to_string(m.tick));
      remoteHashes_[m.tick] = m.hash;
      compareHashes(m.tick);
      break;
    case Message::Type::Desync:
      enterDesync(m.tick, m.otherHash, m.hash, false);
      break;
    case Message::Type::Ping:
      break;
    case Message::Type::Verdict: {
      if (!viaServer_) return bad("a server's message from the other computer");
      std::string text = kVoidText;
      for (int side = 0; side < 2; ++side) {
        if ((m.parted >> side & 1) == 0) continue;
        text += std::string(" ") + (side == 0 ? "A" : "B");
        if (!m.names[side].empty()) text += " (" + m.names[side] + ")";
      }
      end(SessionState::Desync, text);
      break;
    }
    case Message::Type::Refuse:
      // The server sent this computer away in the middle of the match.
      if (!viaServer_) return bad("a handshake message in the middle of the game");
      if (report) report("the server ended the match: " + m.text);
      end(SessionState::Lost, kLostText);
      break;
    case Message::Type::Status:
      if (!viaServer_) return bad("a server's message from the other computer");
      spectators_ = m.spectators;
      rating_ = m.rating;
      break;
    case Message::Type::Inputs: {
      if (!watching_) return bad("a spectator's message");
      uint32_t& through = m.side == 0 ? watchedA_ : remoteThrough_;
      if (m.tick < through) return bad("inputs through tick " + std::to_string(m.tick) + " after tick " + std::to_string(through));
      for (const auto& [tick, in] : m.logged) {
        if (tick <= through) return bad("inputs for tick " + std::to_string(tick) + " again");
        if (in.kind == Input::Kind::Key && !validKeyFor(m.side == 0, in.value)) return bad("a key of the other side");
        if (in.kind == Input::Kind::Stage && m.side != 0) return bad("a stage chosen by side B");
      }
      std::map<uint32_t, std::vector<Input>>& inputs = m.side == 0 ? local_ : remote_;
      for (const auto& [tick, in] : m.logged) inputs[tick].push_back(in);
      through = m.tick;
      break;
    }
    default:
      bad("a handshake message in the middle of the game");
  }
}

// --- lockstep ---

void Session::sealThrough(uint32_t tick) {
  while (sealed_ < tick) {
    ++sealed_;
    Message m;
    m.type = Message::Type::Tick;
    m.tick = sealed_;
    if (sealed_ == tick) m.inputs.swap(collecting_);
    local_[m.tick] = m.inputs;
    if (viaServer_) {
      // Kept for a while: a line that drops loses what was on its way.
      sent_.emplace_back(m.tick, m.inputs);
      if (sent_.size() > kKeptTicks) sent_.pop_front();
    }
    send(m);
  }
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
        replayLines_.push_back({tick, std::string("key ") + static_cast<char>(in.value)});
        game_.playerKey(FormId::MainForm, static_cast<char>(in.value));
      }
      break;
    case Input::Kind::Stage:
      if (dialogOpen_ || !fromHost) break;
      if (in.value == 15) {
        for (size_t i = 0; i < in.customGrid.size() && i < game_.custom.grid.size(); ++i) {
          game_.custom.grid[i] = in.customGrid[i];
          replayLines_.push_back(
              {tick, "edit pa" + std::to_string(i / 8 + 1) + std::to_string(i % 8 + 1) + " " + in.customGrid[i]});
        }
      }
      replayLines_.push_back({tick, "stage " + std::to_string(in.value)});
      game_.loadStage(FormId::MainForm, in.value);
      break;
    case Input::Kind::DialogOk:
      if (dialogOpen_) (fromHost ? hostOk_ : guestOk_) = true;
      break;
    case Input::Kind::Leave: {
      replayLines_.push_back({tick, "title"});
      game_.leaveScreen(FormId::MainForm);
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
    replayLines_.push_back({tick, "ok"});  // it closes on both at this tick
  }
  if (tick % kHashEvery != 0 || !active() || watching_) return;
  const uint64_t hash = stateHash(game_);
  localHashes_[tick] = hash;
  Message m;
  m.type = Message::Type::Hash;
  m.tick = tick;
  m.hash = forgeHash_ ? ~hash : hash;
  forgeHash_ = false;
  send(m);
  compareHashes(tick);
}

void Session::compareHashes(uint32_t tick) {
  const auto mine = localHashes_.find(tick);
  const auto theirs = remoteHashes_.find(tick);
  if (mine == localHashes_.end() || theirs == remoteHashes_.end()) return;
  const uint64_t a = mine->second, b = theirs->second;
  localHashes_.erase(localHashes_.begin(), std::next(mine));
  remoteHashes_.erase(remoteHashes_.begin(), std::next(theirs));
  if (a != b) enterDesync(tick, a, b, true);
}

void Session::enterDesync(uint32_t tick, uint64_t mine, uint64_t theirs, bool tellPeer) {
  if (!active()) return;
  if (tellPeer) {
    Message m;
    m.type = Message::Type::Desync;
    m.tick = tick;
    m.hash = mine;
    m.otherHash = theirs;
    send(m);
  }
  const DesyncReport report{role_, tick, mine, theirs, delay_, startMs_, inputLog_, replayScript(tick)};
  end(SessionState::Desync, kDesyncText);
  if (saveSession) saveSession(report);
}

void Session::end(SessionState state, const std::string& message) {
  if (!active()) return;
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
    if (tick > 0 && when > at) {
      script += "wait " + std::to_string(when - at) + "\n";
      at = when;
    } else if (tick == 0 && startMs_ > at && line.rfind("edit ", 0) != 0) {
      script += "wait " + std::to_string(startMs_ - at) + "\n";
      at = startMs_;
    }
    script += line + "\n";
  }
  const int64_t end = startMs_ + int64_t{endTick} * kTickMs;
  if (end > at) script += "wait " + std::to_string(end - at) + "\n";
  return script + "print\n";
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
