#pragma once
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace rindel::net {

// What a session needs of the world outside: connections that carry whole
// packets, and the time. Over ENet (net/transport.h) for the desktop and
// rindel-sim, over the page's WebSocket in the browser (which has only the
// client's side: a line to a match server, and the page's clock).
class Line {
 public:
  // Who an event is about: a number of this line's own, never reused.
  using PeerId = uint32_t;
  using Clock = std::chrono::steady_clock;
  struct Event {
    enum class Kind { None, Connected, Received, Closed };
    Kind kind = Kind::None;
    std::vector<uint8_t> data;
    PeerId from = 0;
  };
  // Connections the host holds at once while it waits for its guest.
  static constexpr int kMaxPeers = 8;
  // The largest packet either side takes; a peer that sends a larger one is dropped.
  static constexpr size_t kMaxPacketBytes = 8192;

  virtual ~Line() = default;

  // Host: listens on every address of this computer. False (and why) when
  // the port is taken or cannot be opened, or the line cannot host at all.
  virtual bool listen(uint16_t port, std::string& error) = 0;
  // Guest: starts a connection attempt; poll() says when it is up.
  virtual bool connect(const std::string& host, uint16_t port, std::string& error) = 0;
  // Waits up to `timeoutMs` (0: does not wait) for the next event.
  virtual Event poll(int timeoutMs) = 0;
  // To the chosen peer (the guest's host): reliably and in order, or as one
  // datagram that may be lost, duplicated or overtaken.
  virtual void send(const std::vector<uint8_t>& packet, bool reliable = true) = 0;
  // Host, in the handshake: reliably to one connection.
  virtual void sendTo(PeerId peer, const std::vector<uint8_t>& packet) = 0;
  // Host: `peer` is the guest; every other connection is closed.
  virtual void choose(PeerId peer) = 0;
  // Host: closes one connection of the handshake, after what was sent to it
  // arrived (`afterSent`) or at once.
  virtual void drop(PeerId peer, bool afterSent) = 0;
  // Sends what is queued and says goodbye, waiting up to `graceMs`.
  virtual void close(int graceMs) = 0;
  virtual bool connected() const = 0;
  // The time every timer of the session reads: the steady clock, or the page's.
  virtual Clock::time_point now() const { return Clock::now(); }
};

}  // namespace rindel::net
