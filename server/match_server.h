#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "net/wire.h"
#include "server/verifier.h"

namespace rindel::server {

using ConnectionId = uint32_t;

// What the server allows one client and the whole process. Everything a
// client can make the server keep is bounded by one of these or by a
// constant below, never by what the client sends.
struct Limits {
  int maxRooms = 1000;
  int maxSpectators = 16;
  int maxPerAddress = 8;        // connections from one address at a time
  int handshakeMs = 5000;       // a connection says what it wants within this
  int packetsPerSecond = 200;   // a player on the real clock sends about 12
  int packetBurst = 400;
  int reconnectMs = 30000;      // a player whose line dropped may come back within this
};

inline constexpr size_t kMaxPacketBytes = 1024;    // the largest message, a custom stage, is about 200
inline constexpr size_t kMaxLoggedInputs = 65536;  // a match longer than that ends without a winner
inline constexpr uint32_t kMaxTicksAhead = net::kMaxDelay + 2;  // a player's inputs before the other's
inline constexpr size_t kMaxPendingHashes = 64;

// The ways out to the clients: ENet for the desktop and rindel-sim, later
// WebSocket for browsers. A message is one packet in either.
class Link {
 public:
  virtual ~Link() = default;
  virtual void send(ConnectionId id, const std::vector<uint8_t>& packet) = 0;
  // Sends what is queued, then ends the connection. The server forgets the
  // connection at once; its later events are not reported.
  virtual void close(ConnectionId id) = 0;
};

// One input of a match's log: the tick it took effect, the side, the input.
struct LoggedInput {
  uint32_t tick;
  uint8_t side;  // 0 = A (the room's owner), 1 = B
  net::Input input;
};

// A finished match as the server saw it: the result is its own game's.
struct MatchRecord {
  std::string code;
  std::array<std::string, 2> names;
  std::string outcome;   // "left": a player left the screen; "lost": a line dropped; "void": a game parted
  uint8_t parted = 0;    // void: bit 0 side A, bit 1 side B
  uint32_t ticks = 0;    // ticks the server's game ran
  std::array<int, 2> wins{0, 0};
  int delay = 0;
  Verifier::Start start;
  std::vector<LoggedInput> log;
  std::vector<uint32_t> dialogCloses;
  std::array<int64_t, 2> players{0, 0};  // the store's players, 0 for a player without a token
};

// The rooms of one server process and the rules of its protocol, apart from
// any socket: a front end reports each connection's events with its own
// clock and sends what it is handed through the Link.
class MatchServer {
 public:
  MatchServer(const Limits& limits, Link& link, std::function<void(const std::string&)> log);
  ~MatchServer();

  void connected(ConnectionId id, const std::string& address, int64_t nowMs);
  void received(ConnectionId id, const uint8_t* data, size_t size, int64_t nowMs);
  void closed(ConnectionId id, int64_t nowMs);
  // The timers: handshakes that never came, pings to quiet players.
  void poll(int64_t nowMs);

  void setVersion(std::string version) { version_ = std::move(version); }
  // One of several processes: its rooms' codes start with `letter`, and a
  // code of another's is answered with where that one is.
  void setNode(char letter) { node_ = letter; }
  std::function<std::optional<std::string>(char letter)> nodeAddress;
  // Every finished match, once (the store keeps it).
  std::function<void(const MatchRecord&)> finished;
  // The ladder, when the server keeps one. A player who sends its lasting
  // token signs in: its id in the store, or nothing and why not.
  std::function<std::optional<int64_t>(const std::string& name, const std::string& token, std::string& why)> signIn;
  // A player's rating to show (0 until placed) and the ladder's answer.
  std::function<int(const std::string& name)> shownRating;
  std::function<net::Message(const std::string& name)> ladder;

  size_t rooms() const { return rooms_.size(); }
  size_t connections() const { return connections_.size(); }

 private:
  struct Connection;
  struct Room;
  void refuse(ConnectionId id, const std::string& why);
  void drop(ConnectionId id, const std::string& why);
  void send(ConnectionId id, const net::Message& m, int64_t nowMs);
  void handshake(ConnectionId id, Connection& c, const net::Message& m, int64_t nowMs);
  void createRoom(ConnectionId id, Connection& c, const net::Message& m, int64_t nowMs);
  void joinRoom(ConnectionId id, Connection& c, const net::Message& m, int64_t nowMs);
  void watchRoom(ConnectionId id, Connection& c, const net::Message& m, int64_t nowMs);
  void rejoinRoom(ConnectionId id, Connection& c, const net::Message& m, int64_t nowMs);
  void catchUp(Room& room, ConnectionId watcher, int64_t nowMs);
  net::Message welcomeTo(const Room& room) const;
  void tellCount(Room& room, int64_t nowMs);
  void play(Room& room, int side, const net::Message& m, int64_t nowMs);
  void feed(Room& room, int64_t nowMs);
  void settle(Room& room, int64_t nowMs);
  void finish(Room& room, const std::string& outcome, int64_t nowMs);
  void endRoom(const std::string& code);

  Limits limits_;
  Link& link_;
  std::function<void(const std::string&)> log_;
  std::string version_;
  int64_t now_ = 0;
  char node_ = 0;
  bool sentElsewhere(ConnectionId id, const std::string& code);
  std::map<ConnectionId, Connection> connections_;
  std::map<std::string, std::unique_ptr<Room>> rooms_;
};

// A player's name: 1..24 bytes of UTF-8, printable, no control characters,
// not starting or ending with a space.
bool validName(const std::string& name);

}  // namespace rindel::server
