/*
 * Connects a MatchServer to ENet. run() turns ENet's events into connected(), received() and
 * closed() calls, and send() and close() carry the other direction. A connection's number is kept
 * both in its peer's data pointer and as a key of peers_; close() clears both, so later events of
 * that peer match nothing and are not reported. open() must have succeeded before run().
 */
#include "server/enet_link.h"

#include <enet/enet.h>

#include <arpa/inet.h>

#include <chrono>

namespace rindel::server {
namespace {

constexpr enet_uint32 kPeerTimeoutMs = 5000;

// A steady clock, so setting the computer's time does not disturb intervals. Only differences
// between its values mean something.
int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Gives 0 for a peer whose data was cleared. Numbers start at 1, so 0 is never found in peers_.
ConnectionId idOf(const ENetPeer* peer) {
  return static_cast<ConnectionId>(reinterpret_cast<uintptr_t>(peer->data));
}

}  // namespace

EnetLink::EnetLink() { enet_initialize(); }

EnetLink::~EnetLink() {
  if (host_ != nullptr) {
    // Everyone still here is told the server goes away.
    for (auto& [id, peer] : peers_) enet_peer_disconnect_now(peer, 0);
    enet_host_flush(host_);
    enet_host_destroy(host_);
  }
  enet_deinitialize();
}

bool EnetLink::open(const std::string& bindAddress, uint16_t port, size_t peers, std::string& error) {
  ENetAddress address{};
  if (bindAddress.empty() || bindAddress == "0.0.0.0") {
    address.host = ENET_HOST_ANY;
  } else if (enet_address_set_host_ip(&address, bindAddress.c_str()) != 0) {
    error = "cannot use the address \"" + bindAddress + "\"";
    return false;
  }
  address.port = port;
  // enet_host_create() fails above ENet's own peer limit, hence the cap. One channel, and no
  // bandwidth limit either way.
  host_ = enet_host_create(&address, std::min<size_t>(peers, ENET_PROTOCOL_MAXIMUM_PEER_ID), 1, 0, 0);
  if (host_ == nullptr) {
    error = "cannot listen on " + (bindAddress.empty() ? std::string("port ") : bindAddress + ":") +
            std::to_string(port) + " (is it in use?)";
    return false;
  }
  host_->checksum = enet_crc32;  // as the players' programs: a flipped bit drops the datagram
  host_->maximumPacketSize = kMaxPacketBytes;
  host_->maximumWaitingData = 64 * 1024;
  return true;
}

void EnetLink::run(MatchServer& server, const volatile std::sig_atomic_t& stop,
                   const std::function<void()>& alsoEachRound) {
  ENetEvent ev;
  while (stop == 0) {
    // Waits up to 10 ms for a first event; enet_host_check_events() below then takes the others
    // already queued without waiting.
    int got = enet_host_service(host_, &ev, 10);
    while (got > 0) {
      switch (ev.type) {
        case ENET_EVENT_TYPE_CONNECT: {
          // (The WebSocket side's numbers have the high bit set.)
          const ConnectionId id = next_++;
          if (next_ == 0x80000000u) next_ = 1;
          ev.peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
          enet_peer_timeout(ev.peer, 0, kPeerTimeoutMs, kPeerTimeoutMs);
          peers_[id] = ev.peer;
          char ip[INET6_ADDRSTRLEN] = "?";
          enet_address_get_host_ip(&ev.peer->address, ip, sizeof ip);
          server.connected(id, ip, nowMs());
          break;
        }
        case ENET_EVENT_TYPE_RECEIVE: {
          const ConnectionId id = idOf(ev.peer);
          if (peers_.count(id) != 0) server.received(id, ev.packet->data, ev.packet->dataLength, nowMs());
          // A received packet belongs to the receiver, so it is destroyed even when its connection
          // is no longer known. Its data is gone after this.
          enet_packet_destroy(ev.packet);
          break;
        }
        case ENET_EVENT_TYPE_DISCONNECT: {
          const ConnectionId id = idOf(ev.peer);
          ev.peer->data = nullptr;
          if (peers_.erase(id) != 0) server.closed(id, nowMs());
          break;
        }
        case ENET_EVENT_TYPE_NONE:
          break;
      }
      got = enet_host_check_events(host_, &ev);
    }
    if (alsoEachRound) alsoEachRound();
    server.poll(nowMs());
    // Sends what this round queued now, not at the next service call.
    enet_host_flush(host_);
  }
}

void EnetLink::send(ConnectionId id, const std::vector<uint8_t>& packet) {
  const auto p = peers_.find(id);
  if (p == peers_.end()) return;
  ENetPacket* out = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE);
  // ENet owns the packet once it is queued; after a failure it is still ours to free.
  if (enet_peer_send(p->second, 0, out) != 0) enet_packet_destroy(out);
}

void EnetLink::close(ConnectionId id) {
  const auto p = peers_.find(id);
  if (p == peers_.end()) return;
  // Disconnects only after the queued packets have gone out, so a last message still gets through.
  enet_peer_disconnect_later(p->second, 0);
  p->second->data = nullptr;
  peers_.erase(p);
}

}  // namespace rindel::server
