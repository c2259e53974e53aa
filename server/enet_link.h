#pragma once
#include <csignal>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

#include "server/match_server.h"

struct _ENetHost;
struct _ENetPeer;

namespace rindel::server {

// The server's ENet side: one socket, many peers, each a connection of the
// MatchServer. Packets larger than any message of ours are refused by ENet
// itself before they are put together.
class EnetLink : public Link {
 public:
  EnetLink();
  ~EnetLink() override;
  EnetLink(const EnetLink&) = delete;
  EnetLink& operator=(const EnetLink&) = delete;

  bool open(const std::string& bindAddress, uint16_t port, size_t peers, std::string& error);
  // Serves until `stop` is set (by a signal handler); `alsoEachRound`
  // (the WebSocket side) runs between ENet's waits of at most 10 ms.
  void run(MatchServer& server, const volatile std::sig_atomic_t& stop,
           const std::function<void()>& alsoEachRound = nullptr);

  void send(ConnectionId id, const std::vector<uint8_t>& packet) override;
  void close(ConnectionId id) override;

 private:
  _ENetHost* host_ = nullptr;
  ConnectionId next_ = 1;
  std::unordered_map<ConnectionId, _ENetPeer*> peers_;
};

}  // namespace rindel::server
