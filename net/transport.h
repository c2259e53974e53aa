#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "net/line.h"

struct _ENetHost;
struct _ENetPeer;

namespace rindel::net {

// One connection over ENet, with ENet's CRC32 checksum on every datagram.
// The host listens; while it waits, several connections may be in their
// handshake at once (a silent or wrong one must not keep the real guest
// out), and once it has chosen its guest every other one is turned away.
class Transport final : public Line {
 public:
  // Line::kMaxPeers connections at once while the host waits for its guest:
  // more are refused by ENet itself, as is a packet over kMaxPacketBytes.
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
  ~Transport() override;
  Transport(const Transport&) = delete;
  Transport& operator=(const Transport&) = delete;

  // Host: listens on every address of this computer. False (and why) when
  // the port is taken or cannot be opened.
  bool listen(uint16_t port, std::string& error) override;
  // Guest: starts a connection attempt; poll() says when it is up.
  bool connect(const std::string& host, uint16_t port, std::string& error) override;

  // Waits up to `timeoutMs` (0: does not wait) for the next event.
  Event poll(int timeoutMs) override;
  // To the chosen peer (the guest's host): reliably and in order, or as one
  // datagram that may be lost, duplicated or overtaken.
  void send(const std::vector<uint8_t>& packet, bool reliable = true) override;
  // Host, in the handshake: reliably to one connection.
  void sendTo(PeerId peer, const std::vector<uint8_t>& packet) override;
  // Host: `peer` is the guest; every other connection is closed, and new
  // ones are turned away.
  void choose(PeerId peer) override;
  // Host: closes one connection of the handshake, after what was sent to it
  // arrived (`afterSent`) or at once, freeing its place.
  void drop(PeerId peer, bool afterSent) override;
  // Sends what is queued and says goodbye, waiting up to `graceMs` for the
  // other side to confirm.
  void close(int graceMs) override;

  bool connected() const override { return peer_ != nullptr && connected_; }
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
