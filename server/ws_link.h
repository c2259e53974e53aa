#pragma once
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "server/match_server.h"

struct lws;
struct lws_context;

namespace rindel::server {

// The server's WebSocket side, for the browser's page: one binary message is
// one packet of the same messages as over ENet, byte for byte. The page's
// connections are connections of the same MatchServer, so a room holds
// players of either kind.
class WsLink : public Link {
 public:
  // Connection numbers of this side have this bit set; ENet's never do.
  static constexpr ConnectionId kIdBit = 0x80000000u;
  // What one connection may keep waiting to go out: a client that reads
  // more slowly than that is dropped. A spectator's catch-up of a long
  // match is the most the server sends at once, well within it.
  static constexpr size_t kMaxQueuedBytes = 256 * 1024;
  // A connection that upgrades to a WebSocket within this, or not at all.
  static constexpr unsigned kHandshakeSeconds = 5;
  // A quiet connection is pinged after this; one that answers nothing for
  // kHangupSeconds is closed (a half-open line).
  static constexpr uint16_t kPingSeconds = 5, kHangupSeconds = 15;

  WsLink() = default;
  ~WsLink() override;
  WsLink(const WsLink&) = delete;
  WsLink& operator=(const WsLink&) = delete;

  // Listens on `bindAddress` (empty: every address) for at most
  // `maxConnections` at once; more are turned away.
  bool open(const std::string& bindAddress, uint16_t port, size_t maxConnections, std::string& error);
  // Everything that happened since the last call, reported to `server`,
  // and what the server handed over sent as far as the sockets take it.
  // Does not wait.
  void service(MatchServer& server);

  void send(ConnectionId id, const std::vector<uint8_t>& packet) override;
  void close(ConnectionId id) override;

  size_t connections() const { return conns_.size(); }

  // libwebsockets' callback (for the protocol table).
  int event(struct lws* wsi, int reason, void* user, void* in, size_t len);

 private:
  struct Conn {
    struct lws* wsi = nullptr;
    std::deque<std::vector<uint8_t>> queue;
    size_t queued = 0;
    std::vector<uint8_t> incoming;  // the message being put together
    bool forgotten = false;         // closed by the server: its events are not reported
    bool overflowed = false;        // its queue ran over: closed at its next chance
  };
  int writable(ConnectionId id, Conn& c);

  lws_context* context_ = nullptr;
  MatchServer* server_ = nullptr;  // during service()
  size_t maxConnections_ = 0;
  ConnectionId next_ = 1;
  std::map<ConnectionId, Conn> conns_;
  std::vector<ConnectionId> overflowing_;  // dropped by send(), told to the server in service()
};

// The server's two sides as one Link for the MatchServer: each connection
// number belongs to one of them.
class Links : public Link {
 public:
  Links(Link& enet, Link* ws) : enet_(enet), ws_(ws) {}
  void send(ConnectionId id, const std::vector<uint8_t>& packet) override { of(id).send(id, packet); }
  void close(ConnectionId id) override { of(id).close(id); }

 private:
  Link& of(ConnectionId id) { return (id & WsLink::kIdBit) != 0 && ws_ != nullptr ? *ws_ : enet_; }
  Link& enet_;
  Link* ws_;
};

}  // namespace rindel::server
