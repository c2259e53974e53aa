#pragma once
#include <chrono>
#include <deque>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/match/game.h"
#include "core/match/network_match.h"
#include "net/transport.h"
#include "net/wire.h"

namespace rindel::net {

enum class Role { Host, Guest };
enum class SessionState { Connecting, Connected, Lost, Desync, Fault, Ended, Failed };
const char* roleName(Role role);          // "host", "guest"
const char* stateName(SessionState state);  // "connecting", "connected", "lost", ...

// A network game that ends by itself says why with one of the engine's
// messages (core/match/message.h): NetworkLost, NetworkDesync,
// NetworkPeerLeft, NetworkFault, NetworkRefused, and through a match server
// NetworkVoided (the server's own copy of the game parted from a player's;
// the sides that parted fill its blank).
inline constexpr const char* kWaitingText = "通信待ち";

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
  // No new tick from the peer for this long, while this computer waits for
  // one, ends the session, whatever else arrives.
  static constexpr int kSilenceMs = 5000;
  static constexpr int kDialogTicks = 100;    // a result dialog closes by itself after 10 s
  static constexpr int kHashEvery = 10;
  // How often a Step goes out when nothing new made one go out sooner.
  static constexpr int kStepEveryMs = 40;
  // Ticks of the peer's taken only this far past the last tick this
  // computer sent: an honest peer is never more than the input delay ahead
  // of that (it cannot run a tick without ours); the margin is for luck.
  static constexpr uint32_t kTickMargin = 4;
  // Our ticks the peer has not acknowledged, at most: a line that holds
  // more than this back is lost.
  static constexpr uint32_t kMaxUnacked = 64;
  // State hashes kept for comparison, on either side.
  static constexpr size_t kKeptHashes = 8;
  // The peer's Steps are counted over windows of this long; a window that
  // expected at least kLossSample of them and lost more than kMaxLossPercent
  // ends the session as lost (a line as bad as that does not play).
  static constexpr int kLossWindowMs = 5000;
  static constexpr uint32_t kLossSample = 50;
  static constexpr uint32_t kMaxLossPercent = 40;
  // The host turns a connection away that sent no proper Hello this long.
  static constexpr int kHandshakeMs = 3000;
  // The clocks of the handshake: never beyond kMaxClockMs (30 days of
  // play), and the two programs' clocks at most kMaxClockGapMs (12 h) apart,
  // since the one behind runs the game's tasks of the whole gap at once.
  static constexpr int64_t kMaxClockMs = int64_t{30} * 24 * 3600 * 1000;
  static constexpr int64_t kMaxClockGapMs = int64_t{12} * 3600 * 1000;
  // Reports of bad packets: at most one line a second, with the count.
  static constexpr int kReportEveryMs = 1000;

  // Over ENet (net/transport.h).
  explicit Session(Game& game);
  // Over a line of the front end's own (the page's WebSocket).
  Session(Game& game, std::unique_ptr<Line> line);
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
  // The round trip from sealing a tick to its acknowledgement, smoothed.
  int roundTripMs() const { return static_cast<int>(roundTripMs_); }
  // The one message for the player when the session ended or failed, in
  // the game's own words (a failure's is the reason in plain English).
  const std::string& message() const { return message_; }
  // How the game ended, for the player to read: nothing when this player
  // left it, or before it ended.
  const std::optional<rindel::Message>& endMessage() const { return ended_; }
  int stalls() const { return stalls_; }
  int64_t longestStallMs() const { return longestStallMs_; }
  int badPackets() const { return badPackets_; }
  // Why the last bad packet was dropped ("" when none was).
  const std::string& lastDropReason() const { return lastDropReason_; }
  bool throughServer() const { return viaServer_; }
  // A spectator of a room: both sides' inputs come from the server, none go out.
  bool watching() const { return watching_; }
  static constexpr int kWatchBehindMs = 3000;  // a spectator on the real clock follows this far behind
  // A player whose line to the server dropped tries to come back for this
  // long, meanwhile the game waits ("通信待ち"); then the round ends
  // without a winner.
  static constexpr int kReconnectMs = 30000;
  // A spectator keeps at most this many inputs of the match ahead of its
  // clock (the catch-up from the start of an hour's match holds far fewer).
  static constexpr size_t kMaxWatchedInputs = 100000;
  static constexpr uint32_t kMaxWatchedTick = static_cast<uint32_t>(kMaxClockMs / kTickMs);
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
  // Every line of this computer's recording of the game, at the virtual
  // time it took effect here: the start, the custom stage, both sides'
  // inputs at their ticks, the dialogs closing, the end
  // (core/command/commands.h).
  std::function<void(int64_t ms, const std::string& line)> record;

 private:
  using Clock = Line::Clock;
  // Every timer reads the line's clock (in the browser, the page's).
  int64_t msSince(Clock::time_point t) const;
  struct Candidate {  // a connection in the host's handshake
    Line::PeerId id;
    Clock::time_point since;
  };
  void submit(Input in);
  void receive(const std::vector<uint8_t>& packet);
  void receiveDuringStart(const Line::Event& ev);
  void hostHello(Line::PeerId from, const Message& m);
  void turnAway(Line::PeerId id, const std::string& why, bool tell);
  void receiveStep(const Message& m);
  void noteSequence(uint32_t sequence);
  bool lineTooLossy();
  void receiveServerStart(const Message& m);
  void guestWelcome(const Message& m);
  void receiveFromServer(const Message& m);
  void receiveTick(const Message& m);
  void receiveInputs(const Message& m);
  std::string unfit(const Input& in, bool fromHost, uint32_t tick) const;
  void pump();
  void begin(int64_t startMs, const CustomStage& stage);
  void sealThrough(uint32_t tick);
  void sendStep(bool reliable = false);
  uint32_t lastAcceptable() const;
  void runTick(uint32_t tick);
  void applyThrough(uint32_t tick);
  void apply(const Input& in, bool fromHost, uint32_t tick);
  void afterTick(uint32_t tick);
  void compareHashes(uint32_t tick);
  void enterDesync(uint32_t tick, uint64_t mine, uint64_t theirs, bool tellPeer);
  void fault(const std::string& why);
  void end(SessionState state, const std::optional<rindel::Message>& message);
  void send(const Message& m);
  void fail(const std::string& message);
  void dropped(const std::string& why);
  void flushReports();
  void endStall();
  static void writeReport(const DesyncReport& report);

  NetworkGame game_;  // all the session reaches of the game
  std::unique_ptr<Line> line_;
  Line& transport_;
  Role role_ = Role::Host;
  SessionState state_ = SessionState::Connecting;
  std::string version_;
  std::string message_;
  std::optional<rindel::Message> ended_;
  int delay_ = kDefaultDelay;
  int patienceMs_ = 30000;
  Clock::time_point deadline_;
  std::vector<Candidate> candidates_;  // at most Line::kMaxPeers
  std::string peerAddress_;
  uint16_t peerPort_ = 0;
  bool peerClosed_ = false;

  int64_t startMs_ = 0;
  uint32_t executed_ = 0;     // the last tick whose time the scheduler reached (or is reaching)
  uint32_t applied_ = 0;      // the last tick whose inputs took effect
  uint32_t sealed_ = 0;       // the last tick of ours sent
  uint32_t remoteThrough_ = 0;  // the last tick of theirs received
  uint32_t peerAck_ = 0;        // the last tick of ours they hold
  std::vector<Input> collecting_;
  std::map<uint32_t, std::vector<Input>> local_, remote_;
  struct Sealed {
    std::vector<Input> inputs;
    Clock::time_point sealedAt;
  };
  std::map<uint32_t, Sealed> unacked_;  // ours, after peerAck_: sent again in every Step
  int64_t roundTripMs_ = 0;
  std::map<uint32_t, uint64_t> localHashes_, remoteHashes_;
  uint32_t lastHashTick_ = 0;   // our latest hash, sent in every Step
  uint64_t lastHashSent_ = 0;
  uint32_t lastCompared_ = 0;
  bool forgeHash_ = false;
  std::vector<std::string> inputLog_;
  // What the replay script writes: a command at the time of its tick.
  std::vector<std::pair<uint32_t, std::string>> replayLines_;
  void note(uint32_t tick, const std::string& line);
  std::string replayScript(uint32_t endTick) const;

  // The line: our Steps, theirs, and how many of theirs arrived.
  uint32_t stepSequence_ = 0;
  Clock::time_point lastStepSent_, lastTickAt_, lastSealAt_;
  bool sequenceStarted_ = false;
  uint32_t highestSequence_ = 0, windowBase_ = 0, windowReceived_ = 0;
  static constexpr uint32_t kSequenceSpan = 1024;
  std::vector<bool> seen_ = std::vector<bool>(kSequenceSpan);
  Clock::time_point windowStart_;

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
  std::string lastDropReason_, lastReportText_;
  int unreported_ = 0;
  Clock::time_point lastReport_;
  bool reportedOnce_ = false;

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
  void reconnectEvent(const Line::Event& ev);
  bool reconnecting_ = false;
  int reconnects_ = 0;
  Clock::time_point reconnectUntil_, attemptedAt_;
  std::deque<std::pair<uint32_t, std::vector<Input>>> sent_;  // our last ticks, through a server
  size_t watchedInputs_ = 0;
  Clock::time_point lastReceived_;  // through a server: anything from it (it pings)  // watching: inputs here not yet applied
  uint32_t watchedA_ = 0;  // watching: the last tick of side A's inputs here (side B's: remoteThrough_)
};

}  // namespace rindel::net
