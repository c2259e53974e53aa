#pragma once
#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/match/game.h"
#include "net/transport.h"
#include "net/wire.h"

namespace rindel::net {

enum class Role { Host, Guest };
enum class SessionState { Connecting, Connected, Lost, Desync, Ended, Failed };
const char* roleName(Role role);          // "host", "guest"
const char* stateName(SessionState state);  // "connecting", "connected", "lost", ...

// The texts a player reads when a network game ends by itself. The desktop
// shows them through its translations, with these as the source strings.
inline constexpr const char* kLostText = "通信が切れました。この対戦は勝敗なしで終わります。";
inline constexpr const char* kDesyncText = "二台の対戦の状態が食い違いました。この対戦を中止します。";
inline constexpr const char* kPeerLeftText = "相手が対戦をやめました。";
inline constexpr const char* kWaitingText = "通信待ち";
// Through a match server: the server's own copy of the game parted from a
// player's; the names of the sides that parted follow.
inline constexpr const char* kVoidText = "サーバーの対戦と状態が食い違ったため、この対戦は無効です。食い違った側:";

// What a desync leaves behind for examination.
struct DesyncReport {
  Role role;
  uint32_t tick;
  uint64_t localHash, remoteHash;
  int delay;
  int64_t startMs;
  std::vector<std::string> inputLog;  // "TICK host|guest INPUT", in the order applied
  // The versus game since the session began as a rindel-sim script: the
  // same inputs at the same virtual times, so it plays to the state this
  // computer was in when the two games parted.
  std::string replay;
};

// Versus over the network in lockstep. Time moves in ticks of 100 ms on the
// game's scheduler; an input made during tick k takes effect at tick k + d
// on both computers, and no tick runs before both sides' inputs for it are
// here. The host plays side A and chooses the stage; the guest plays side B.
// Both front ends call the same few functions: the inputs below instead of
// the Game's own, and advance() instead of the scheduler's.
class Session {
 public:
  static constexpr int kTickMs = 100;
  static constexpr int kDefaultDelay = 2;
  static constexpr int kStallShownMs = 500;   // "通信待ち" after this long
  static constexpr int kSilenceMs = 5000;     // a peer silent this long is gone
  static constexpr int kDialogTicks = 100;    // a result dialog closes by itself after 10 s
  static constexpr int kHashEvery = 10;

  explicit Session(Game& game);
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  // --- start ---
  void setDelay(int ticks) { delay_ = ticks; }  // host, before host()
  void setVersion(std::string version) { version_ = std::move(version); }
  void setPatienceMs(int ms) { patienceMs_ = ms; }  // how long to wait for the other side (30 s)
  bool host(uint16_t port, std::string& error);
  bool join(const std::string& address, uint16_t port, std::string& error);
  // Through a match server at `address`: creates a room (this computer is
  // the host, side A, and chooses the stage; room() gives the code once the
  // server sent it) or joins one by its code (the guest, side B).
  bool viaServer(const std::string& address, uint16_t port, Message::RoomAction action, const std::string& code,
                 const std::string& name, std::string& error);
  static constexpr int kRoomWaitMs = 600000;  // a created room waits this long for its guest
  // Runs the handshake on for up to `waitMs` of real time; Connecting until
  // it is Connected (both games now stand at the same start time) or Failed
  // (message() says why).
  SessionState pollStart(int waitMs);

  // --- the local player's inputs ---
  // A game key of either key set moves this computer's side; false for any
  // other key.
  bool key(char c);
  bool canChooseStage() const { return role_ == Role::Host && !watching_; }
  void chooseStage(int n);
  void leave();
  // A result dialog opened (at the same tick on both sides); it closes once
  // both players pressed OK, or after 10 s.
  void resultDialogOpened();
  void pressOk();
  bool resultDialogOpen() const { return dialogOpen_; }

  // --- time ---
  enum class Progress { Reached, Waiting, Stopped, Over };
  // Runs the game on towards `ms` as far as both sides' inputs allow:
  // Reached, Waiting (for the peer), Stopped (`stop` said so after a tick)
  // or Over (the session ended: see state()).
  Progress advance(int64_t ms, const std::function<bool()>& stop = nullptr);
  // Blocks up to `ms` of real time for network traffic.
  void waitForPeer(int ms);
  // How long it has been waiting for the peer now (real ms), 0 when not.
  int64_t stalledMs() const;
  // A front end on the real clock: from now on the game follows it, but
  // never more than 500 ms behind: network time beyond that is lost to
  // both games, as if they stood still. The time to advance() to.
  void followRealTime();
  int64_t realTimeTarget();
  // "通信待ち" is on show: the game is held up by the network (500 ms
  // behind the real clock, or one wait of 500 ms).
  bool waitingShown() const;

  SessionState state() const { return state_; }
  bool active() const { return state_ == SessionState::Connected; }
  Role role() const { return role_; }
  int delay() const { return delay_; }
  uint32_t tick() const { return applied_; }
  int64_t startMs() const { return startMs_; }
  int roundTripMs() const { return transport_.roundTripMs(); }
  // The one message for the player when the session ended or failed.
  const std::string& message() const { return message_; }
  int stalls() const { return stalls_; }
  int64_t longestStallMs() const { return longestStallMs_; }
  int badPackets() const { return badPackets_; }
  bool throughServer() const { return viaServer_; }
  // A spectator of a room: both sides' inputs come from the server, none go out.
  bool watching() const { return watching_; }
  static constexpr int kWatchBehindMs = 3000;  // a spectator on the real clock follows this far behind
  // A player whose line to the server dropped tries to come back for this
  // long, meanwhile the game waits ("通信待ち"); then the round ends
  // without a winner.
  static constexpr int kReconnectMs = 30000;
  bool reconnecting() const { return reconnecting_; }
  int reconnects() const { return reconnects_; }
  std::function<void(bool)> onReconnect;  // trying (true) or back (false)
  const std::string& room() const { return room_; }  // the code, once the server gave it
  int spectators() const { return spectators_; }
  int rating() const { return rating_; }  // through a server: this player's rating, 0 until placed
  // The player's lasting secret for the server's ladder (before viaServer).
  void setToken(std::string token) { token_ = std::move(token); }

  // Test fixture: the next state hash sent is wrong.
  void forgeNextHash() { forgeHash_ = true; }
  // Ends the session on purpose (the program closes).
  void close();

  // Front ends' hooks.
  std::function<void()> onLeave;                         // the screen was left on both
  std::function<void(const std::string&)> report;        // bad packets and the like
  std::function<void(const DesyncReport&)> saveSession;  // default: a file in the working directory

 private:
  using Clock = std::chrono::steady_clock;
  void submit(Input in);
  void receive(const std::vector<uint8_t>& packet);
  void receiveDuringStart(const Message& m);
  void receiveServerStart(const Message& m);
  void pump();
  void begin(int64_t startMs);
  void sealThrough(uint32_t tick);
  void runTick(uint32_t tick);
  void applyThrough(uint32_t tick);
  void apply(const Input& in, bool fromHost, uint32_t tick);
  void afterTick(uint32_t tick);
  void compareHashes(uint32_t tick);
  void enterDesync(uint32_t tick, uint64_t mine, uint64_t theirs, bool tellPeer);
  void end(SessionState state, const std::string& message);
  void send(const Message& m);
  void fail(const std::string& message);
  void endStall();
  static void writeReport(const DesyncReport& report);

  Game& game_;
  Transport transport_;
  Role role_ = Role::Host;
  SessionState state_ = SessionState::Connecting;
  std::string version_;
  std::string message_;
  int delay_ = kDefaultDelay;
  int patienceMs_ = 30000;
  Clock::time_point deadline_;
  Clock::time_point lastReceived_, lastSent_;
  std::string peerAddress_;
  uint16_t peerPort_ = 0;
  bool peerClosed_ = false;

  int64_t startMs_ = 0;
  uint32_t executed_ = 0;     // the last tick whose time the scheduler reached (or is reaching)
  uint32_t applied_ = 0;      // the last tick whose inputs took effect
  uint32_t sealed_ = 0;       // the last tick of ours sent
  uint32_t remoteThrough_ = 0;  // the last tick of theirs received
  std::vector<Input> collecting_;
  std::map<uint32_t, std::vector<Input>> local_, remote_;
  std::map<uint32_t, uint64_t> localHashes_, remoteHashes_;
  bool forgeHash_ = false;
  std::vector<std::string> inputLog_;
  // What the replay script writes: a command at the time of its tick.
  std::vector<std::pair<uint32_t, std::string>> replayLines_;
  std::string replayScript(uint32_t endTick) const;

  bool dialogOpen_ = false;
  uint32_t dialogTick_ = 0;
  bool okPressed_ = false;
  bool hostOk_ = false, guestOk_ = false;

  bool realTime_ = false;
  Clock::time_point realStart_;
  int64_t realBase_ = 0;
  bool behindShown_ = false;
  bool stalled_ = false;
  Clock::time_point stallSince_;
  int stalls_ = 0;
  int64_t longestStallMs_ = 0;
  int badPackets_ = 0;

  bool viaServer_ = false;
  Message request_;  // what the server is asked for
  std::string room_;
  int spectators_ = 0;
  int rating_ = 0;
  static constexpr int kMaxRedirects = 3;
  int redirects_ = 0;
  std::string token_;
  bool watching_ = false;
  static constexpr size_t kKeptTicks = 600;
  static constexpr int kAttemptMs = 2000;
  bool mayReconnect() const;
  void startReconnect();
  void attemptReconnect();
  void reconnectEvent(const Transport::Event& ev);
  bool reconnecting_ = false;
  int reconnects_ = 0;
  Clock::time_point reconnectUntil_, attemptedAt_;
  std::deque<std::pair<uint32_t, std::vector<Input>>> sent_;  // our last ticks, through a server
  uint32_t watchedA_ = 0;  // watching: the last tick of side A's inputs here (side B's: remoteThrough_)
};

}  // namespace rindel::net
