#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct _ENetHost;
struct _ENetPeer;

namespace rindel::net {

// One connection over ENet: reliable, ordered packets on one channel. The
// host listens for exactly one guest; a second one is turned away.
class Transport {
 public:
  struct Event {
    enum class Kind { None, Connected, Received, Closed };
    Kind kind = Kind::None;
    std::vector<uint8_t> data;
  };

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
  void send(const std::vector<uint8_t>& packet);
  // Sends what is queued and says goodbye, waiting up to `graceMs` for the
  // other side to confirm.
  void close(int graceMs);

  bool connected() const { return peer_ != nullptr && connected_; }
  // The round trip time ENet measures, in milliseconds.
  int roundTripMs() const;

 private:
  _ENetHost* host_ = nullptr;
  _ENetPeer* peer_ = nullptr;
  bool connected_ = false;
  bool listening_ = false;
};

}  // namespace rindel::net
