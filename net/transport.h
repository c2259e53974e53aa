#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace rindel::net {

// One connection over ENet, with ENet's CRC32 checksum on every datagram.
// The host listens; while it waits, several connections may be in their
// handshake at once (a silent or wrong one must not keep the real guest
// out), and once it has chosen its guest every other one is turned away.
class Transport {
 public:
  // Who an event is about: a number of this transport's own, never reused.
  using PeerId = uint32_t;
  struct Event {
    enum class Kind { None, Connected, Received, Closed };
    Kind kind = Kind::None;
    std::vector<uint8_t> data;
    PeerId from = 0;
  };
  // Connections the host holds at once while it waits for its guest; more
  // are refused by ENet itself.
  static constexpr int kMaxPeers = 8;
  // The largest packet either side takes; a peer that sends a larger one is
  // dropped by ENet.
  static constexpr size_t kMaxPacketBytes = 8192;
  // ENet's own pings are reliable, and a reliable packet's retransmissions
  // back off twice as long each time: on a line losing a fifth of its
  // packets, one ping in a few hundred would go unanswered for over ten
  // seconds and end the connection. The game sends several packets a second
  // of its own and tells a dead line itself, so ENet's pings are off (an
  // hour apart). A reliable packet (the handshake, the goodbye) that stays
  // unacknowledged kTimeoutMaximumMs ends the connection.
  static constexpr uint32_t kPingIntervalMs = 3600 * 1000;
  static constexpr uint32_t kTimeoutMinimumMs = 10000, kTimeoutMaximumMs = 15000;

  Transport();
  ~Transport();
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Host: listens on every address of this computer. False (and why) when
  // the port is taken or cannot be opened.
  bool listen(uint16_t port, std::string& error);
  // Guest: starts a connection attempt; poll() says when it is up.
  bool connect(const std::string& host, uint16_t port, std::string& error);

  // Waits up to `timeoutMs` (0: does not wait) for the next event.
  Event poll(int timeoutMs);
  // To the chosen peer (the guest's host): reliably and in order, or as one
  // datagram that may be lost, duplicated or overtaken.
  void send(const std::vector<uint8_t>& packet, bool reliable = true);
  // Host, in the handshake: reliably to one connection.
  void sendTo(PeerId peer, const std::vector<uint8_t>& packet);
  // Host: `peer` is the guest; every other connection is closed, and new
  // ones are turned away.
  void choose(PeerId peer);
  // Host: closes one connection of the handshake, after what was sent to it
  // arrived (`afterSent`) or at once, freeing its place.
  void drop(PeerId peer, bool afterSent);
  // Sends what is queued and says goodbye, waiting up to `graceMs` for the
  // other side to confirm.
  void close(int graceMs);

  bool connected() const { return peer_ != nullptr && connected_; }
  // The round trip time ENet measures, in milliseconds.
  int roundTripMs() const;

 private:
  _ENetPeer* find(PeerId id) const;
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;  // the chosen one (the guest's: the host)
  bool connected_ = false;
  bool listening_ = false;
  PeerId nextId_ = 1;
};

}  // namespace rindel::net
