// rindel-sim's network commands: `net host PORT`, `net join HOST:PORT`,
// `net delay D` and their test fixtures, and the clock and dialogs of a game
// played in lockstep with another computer.
#include <cctype>
#include <charconv>
#include <chrono>
#include <ostream>

#include "net/ladder_query.h"
#include "net/session.h"
#include "net/session_round.h"
#include "core/report/state_json.h"
#include "sim/simulator.h"

namespace rindel::sim {

using net::Session;
using net::SessionState;

struct NetPlay {
  std::unique_ptr<Session> session;
  std::unique_ptr<net::SessionRound> round;  // the session seen by the command layer
  int delay = Session::kDefaultDelay;
  int patienceMs = 30000;
  std::string version;  // empty: the program's own
  // Real-time pacing: the virtual clock never runs ahead of the real one,
  // as in the desktop program (to see stalls as a player would).
  bool paced = false;
  bool waitingShown = false;
  bool endHandled = false;
  // Through a match server (`server URL`, `room ...`).
  std::string serverHost;
  uint16_t serverPort = 0;
  std::string name = "player";
  std::string token;  // the player's lasting secret for the ladder (empty: unrated)
};

// The port a match server listens on unless its address says otherwise.
constexpr int64_t kServerPort = 7461;

namespace {

bool parseNumber(const std::string& text, int64_t& value) {
  const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  return r.ec == std::errc() && r.ptr == text.data() + text.size();
}

}  // namespace

bool Simulator::netActive() const { return net_ && net_->session && net_->session->active(); }

bool Simulator::netStarted() const { return net_ && net_->session; }

bool Simulator::netStarting() const {
  return net_ && net_->session && net_->session->state() == SessionState::Connecting;
}

// A room was created: whatever the script does next (but print, which shows
// the code) waits for the guest to come. Once there, the command layer sees
// the session as its network round.
void Simulator::netAwaitStart() {
  NetPlay& np = *net_;
  Session& s = *np.session;
  while (s.pollStart(1000) == SessionState::Connecting) {
  }
  if (s.state() != SessionState::Connected) {
    *err_ << "line " << lineNumber_ << ": net: " << s.message() << "\n";
    out_->flush();
    throw Exit{3};
  }
  np.round = std::make_unique<net::SessionRound>(s);
  commands_.attach(np.round.get());
  log_.other("{\"t\": " + std::to_string(now()) + ", \"event\": \"net\", \"state\": \"connected\", \"role\": \"" +
             net::roleName(s.role()) + "\", \"delay\": " + std::to_string(s.delay()) + "}");
}

std::string Simulator::netJson() const {
  if (!net_ || !net_->session) return "";
  const Session& s = *net_->session;
  return ", \"net\": {\"role\": \"" + std::string(s.watching() ? "watcher" : net::roleName(s.role())) + "\", \"tick\": " +
         std::to_string(s.tick()) + ", \"delay\": " + std::to_string(s.delay()) + ", \"state\": \"" +
         net::stateName(s.state()) + "\", \"stalls\": " + std::to_string(s.stalls()) +
         ", \"longestStallMs\": " + std::to_string(s.longestStallMs()) + ", \"rttMs\": " +
         std::to_string(s.roundTripMs()) + ", \"badPackets\": " + std::to_string(s.badPackets()) +
         (s.throughServer() ? ", \"room\": " + (s.room().empty() ? std::string("null") : report::quote(s.room())) +
                                  ", \"spectators\": " + std::to_string(s.spectators()) +
                                  ", \"reconnects\": " + std::to_string(s.reconnects()) +
                                  (s.rating() > 0 ? ", \"rating\": " + std::to_string(s.rating()) : std::string())
                            : std::string()) +
         "}";
}

void Simulator::netCommand(const std::vector<std::string>& tok) {
  if (!net_) net_ = std::make_shared<NetPlay>();
  NetPlay& np = *net_;
  const std::string verb = tok.size() >= 2 ? tok[1] : "";
  auto argc = [&](size_t n) {
    if (tok.size() != n + 2) fail("expected " + std::to_string(n) + " argument(s)");
  };
  auto failNet = [&](const std::string& why) {
    *err_ << "line " << lineNumber_ << ": net: " << why << "\n";
    out_->flush();
    throw Exit{3};
  };
  const bool started = np.session != nullptr;
  // A network game starts on the versus screen between rounds (and not
  // inside one replayed from a recording), directly or through a server.
  auto mayStart = [&] {
    return !started && commands_.network() == nullptr && navigation_.front() == Screen::Versus &&
           !navigation_.modalOpen() && !isSet(game_.match.roundActive);
  };
  auto newSession = [&]() -> Session& {
    np.session = std::make_unique<Session>(game_);
    Session& s = *np.session;
    s.report = [this](const std::string& text) { *err_ << "net: " << text << "\n"; };
    s.onLeave = [this] { navigation_.backToTitle(); };
    if (recorder_.active()) s.record = [this](int64_t ms, const std::string& line) { recorder_.note(ms, line); };
    s.setDelay(np.delay);
    s.setPatienceMs(np.patienceMs);
    if (!np.version.empty()) s.setVersion(np.version);
    return s;
  };

  if (verb == "host" || verb == "join") {
    argc(1);
    std::string address = "127.0.0.1";
    std::string portText = tok[2];
    if (verb == "join") {
      const size_t colon = tok[2].rfind(':');
      if (colon == std::string::npos || colon == 0) fail("expected HOST:PORT");
      address = tok[2].substr(0, colon);
      portText = tok[2].substr(colon + 1);
    }
    int64_t port = 0;
    if (!parseNumber(portText, port) || port < 1 || port > 65535) fail("expected a port 1..65535");
    if (!mayStart()) return refuse();
    Session& s = newSession();
    std::string error;
    const bool ok = verb == "host" ? s.host(static_cast<uint16_t>(port), error)
                                   : s.join(address, static_cast<uint16_t>(port), error);
    if (!ok) failNet(error);
    while (s.pollStart(1000) == SessionState::Connecting) {
    }
    if (s.state() != SessionState::Connected) failNet(s.message());
    np.round = std::make_unique<net::SessionRound>(s);
    commands_.attach(np.round.get());
    log_.other("{\"t\": " + std::to_string(now()) + ", \"event\": \"net\", \"state\": \"connected\", \"role\": \"" +
          net::roleName(s.role()) + "\", \"delay\": " + std::to_string(s.delay()) + "}");
  } else if (verb == "server") {
    argc(1);
    // HOST, HOST:PORT, or either after rindel://
    std::string address = tok[2];
    if (address.rfind("rindel://", 0) == 0) address = address.substr(9);
    if (!address.empty() && address.back() == '/') address.pop_back();
    int64_t port = kServerPort;
    const size_t colon = address.rfind(':');
    if (colon != std::string::npos) {
      if (!parseNumber(address.substr(colon + 1), port) || port < 1 || port > 65535) fail("expected a port 1..65535");
      address = address.substr(0, colon);
    }
    if (address.empty()) fail("expected HOST[:PORT]");
    if (started) return refuse();
    np.serverHost = address;
    np.serverPort = static_cast<uint16_t>(port);
  } else if (verb == "token") {
    // The desktop keeps a random one in its settings; a script gives its own.
    argc(1);
    if (started) return refuse();
    np.token = tok[2];
  } else if (verb == "ladder") {
    argc(0);
    if (np.serverHost.empty()) failNet("no server chosen: first `server HOST[:PORT]`");
    net::Message answer;
    std::string error;
    if (!net::askLadder(np.serverHost, np.serverPort, np.version.empty() ? RINDEL_SIM_VERSION : np.version, np.name,
                        5000, answer, error)) {
      failNet(error);
    }
    auto rank = [](const net::Message::Rank& r) {
      return "{\"place\": " + std::to_string(r.place) + ", \"name\": " + report::quote(r.name) + ", \"rating\": " +
             std::to_string(r.rating) + ", \"rated\": " + std::to_string(r.rated) + "}";
    };
    std::string top;
    for (const auto& r : answer.ranks) top += (top.empty() ? "" : ", ") + rank(r);
    log_.other("{\"t\": " + std::to_string(now()) + ", \"event\": \"ladder\", \"top\": [" + top + "], \"own\": " +
               rank(answer.own) + "}");
  } else if (verb == "name") {
    // The name the server shows the other player.
    argc(1);
    if (started) return refuse();
    np.name = tok[2];
  } else if (verb == "room") {
    const std::string action = tok.size() >= 3 ? tok[2] : "";
    if (action != "create" && action != "join" && action != "watch") fail("expected create, join CODE or watch CODE");
    if (tok.size() != (action == "create" ? 3u : 4u)) fail(action == "create" ? "expected no code" : "expected a room code");
    if (np.serverHost.empty()) failNet("no server chosen: first `server HOST[:PORT]`");
    std::string code = action == "create" ? "" : tok[3];
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!mayStart()) return refuse();
    Session& s = newSession();
    s.setToken(np.token);
    // The player is shown that the line dropped and that it is back.
    s.onReconnect = [this](bool trying) {
      log_.other("{\"t\": " + std::to_string(now()) + ", \"event\": \"reconnect\", \"state\": \"" +
                 (trying ? "trying" : "back") + "\"}");
    };
    std::string error;
    const auto ask = action == "create"  ? net::Message::RoomAction::Create
                     : action == "join" ? net::Message::RoomAction::Join
                                        : net::Message::RoomAction::Watch;
    if (!s.viaServer(np.serverHost, np.serverPort, ask, code, np.name, error)) failNet(error);
    if (action == "create") {
      while (s.pollStart(100) == SessionState::Connecting && s.room().empty()) {
      }
      if (s.state() == SessionState::Failed) failNet(s.message());
      log_.other("{\"t\": " + std::to_string(now()) + ", \"event\": \"room\", \"code\": " + report::quote(s.room()) + "}");
      if (s.state() == SessionState::Connected) netAwaitStart();
    } else {
      netAwaitStart();
    }
  } else if (verb == "delay") {
    argc(1);
    int64_t d = 0;
    if (!parseNumber(tok[2], d) || d < net::kMinDelay || d > net::kMaxDelay) fail("the input delay is 1..10 ticks");
    if (started) return refuse();  // the host settles it before the guest comes
    np.delay = static_cast<int>(d);
  } else if (verb == "patience") {
    // Test fixture: how long host and join wait for the other side.
    argc(1);
    int64_t seconds = 0;
    if (!parseNumber(tok[2], seconds) || seconds < 1 || seconds > 30) fail("patience is 1..30 s");
    np.patienceMs = static_cast<int>(seconds * 1000);
  } else if (verb == "version") {
    // Test fixture: the program version this side claims in the handshake.
    argc(1);
    np.version = tok[2];
  } else if (verb == "pace") {
    argc(1);
    if (tok[2] != "on" && tok[2] != "off") fail("expected on or off");
    np.paced = tok[2] == "on";
    if (np.paced && netActive()) np.session->followRealTime();
  } else if (verb == "forgehash") {
    // Test fixture: the next state hash sent is wrong, as a game out of step would send.
    argc(0);
    if (!netActive()) return refuse();
    np.session->forgeNextHash();
  } else {
    fail("unknown net command");
  }
}

void Simulator::netRun(int64_t until, const std::function<bool()>& stop) {
  NetPlay& np = *net_;
  Session& s = *np.session;
  for (;;) {
    const int64_t reachable = np.paced ? std::min(until, s.realTimeTarget()) : until;
    const Session::Progress p = s.advance(reachable, stop);
    const bool waiting = s.waitingShown();
    if (waiting != np.waitingShown) {
      np.waitingShown = waiting;
      log_.other("{\"t\": " + std::to_string(now()) + ", \"event\": \"waiting\", \"shown\": " + (waiting ? "1" : "0") +
            ", \"text\": " + report::quote(waiting ? net::kWaitingText : "") + "}");
    }
    if (p == Session::Progress::Over || p == Session::Progress::Stopped) return;
    if (p == Session::Progress::Reached && reachable >= until) return;
    s.waitForPeer(p == Session::Progress::Waiting ? 5 : 2);
  }
}

bool Simulator::netAdvance() {
  if (!netActive()) return false;
  if (waitUntil_ == kNever) return true;  // only a wait moves the clock of a network game
  // A wait typed while a dialog was open inside this one moves the end on.
  do {
    netRun(waitUntil_, nullptr);
  } while (netActive() && now() < waitUntil_);
  if (netActive()) return true;
  netEnded();
  return false;  // the rest of the wait runs on this computer alone
}

void Simulator::netEnded() {
  NetPlay& np = *net_;
  if (np.endHandled) return;
  np.endHandled = true;
  Session& s = *np.session;
  if (np.waitingShown) {
    np.waitingShown = false;
    log_.other("{\"t\": " + std::to_string(now()) + ", \"event\": \"waiting\", \"shown\": 0, \"text\": \"\"}");
  }
  commands_.networkGameEnded(s.message());
}

void Simulator::netDialog(Screen dialog) {
  navigation_.dialogShown(dialog);
  Session& s = *net_->session;
  s.resultDialogOpened();
  // `dialogs MS` is when this player presses OK; the dialog closes once the
  // other player has pressed it too, or by itself after 10 s.
  const int64_t okAt = dialogsHold_ ? kNever : now() + dialogsMs_;
  bool pressed = false;
  const auto closed = [&s] { return !s.resultDialogOpen(); };
  for (;;) {
    if (!s.active() || !s.resultDialogOpen()) break;
    if (!pressed && (closeTopResultDialog_ || now() >= okAt)) {
      s.pressOk();
      pressed = true;
    }
    closeTopResultDialog_ = false;
    const int64_t target = pressed ? waitUntil_ : std::min(waitUntil_, okAt);
    if (target != kNever && now() < target) {
      netRun(target, [&] { return closed() || (!pressed && now() >= okAt); });
      continue;
    }
    // The wait ran out with the dialog still open: the script goes on.
    if (!step()) throw Exit{0};
  }
  closeTopResultDialog_ = false;
  navigation_.dialogClosed(dialog);
}

}  // namespace rindel::sim
