#include "net/transport.h"

#include <enet/enet.h>

#include <mutex>

namespace rindel::net {
namespace {

// ENet needs one process-wide start-up, and its clean-up only at exit.
void startEnet() {
  static std::once_flag once;
  std::call_once(once, [] {
    if (enet_initialize() == 0) atexit(enet_deinitialize);
  });
}

// A peer that says nothing for this long is gone.
constexpr enet_uint32 kPeerTimeoutMs = 5000;

}  // namespace

Transport::Transport() { startEnet(); }

Transport::~Transport() {
  if (peer_ != nullptr) enet_peer_reset(peer_);
  if (host_ != nullptr) enet_host_destroy(host_);
}

bool Transport::listen(uint16_t port, std::string& error) {
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  // Room for two peers: the second is only there to be turned away politely.
  host_ = enet_host_create(&address, 2, 1, 0, 0);
  if (host_ == nullptr) {
    error = "cannot listen on port " + std::to_string(port) + " (is it in use?)";
    return false;
  }
  listening_ = true;
  return true;
}

bool Transport::connect(const std::string& hostName, uint16_t port, std::string& error) {
  ENetAddress address{};
  if (enet_address_set_host(&address, hostName.c_str()) != 0) {
    error = "unknown host \"" + hostName + "\"";
    return false;
  }
  address.port = port;
  if (host_ == nullptr) host_ = enet_host_create(nullptr, 1, 1, 0, 0);
  if (host_ == nullptr) {
    error = "cannot open a network socket";
    return false;
  }
  if (peer_ != nullptr) enet_peer_reset(peer_);
  peer_ = enet_host_connect(host_, &address, 1, 0);
  if (peer_ == nullptr) {
    error = "cannot start a connection to " + hostName;
    return false;
  }
  connected_ = false;
  return true;
}

Transport::Event Transport::poll(int timeoutMs) {
  Event out;
  if (host_ == nullptr) return out;
  ENetEvent ev;
  int got = enet_host_service(host_, &ev, static_cast<enet_uint32>(timeoutMs < 0 ? 0 : timeoutMs));
  while (got > 0) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (listening_ && peer_ != nullptr && ev.peer != peer_) {
          enet_peer_disconnect(ev.peer, 0);  // one guest at a time
          break;
        }
        peer_ = ev.peer;
        connected_ = true;
        enet_peer_timeout(peer_, 0, kPeerTimeoutMs, kPeerTimeoutMs);
        out.kind = Event::Kind::Connected;
        return out;
      case ENET_EVENT_TYPE_RECEIVE:
        if (ev.peer == peer_) {
          out.kind = Event::Kind::Received;
          out.data.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
          enet_packet_destroy(ev.packet);
          return out;
        }
        enet_packet_destroy(ev.packet);
        break;
      case ENET_EVENT_TYPE_DISCONNECT:
        if (ev.peer == peer_) {
          const bool wasConnected = connected_;
          peer_ = nullptr;
          connected_ = false;
          out.kind = Event::Kind::Closed;
          if (wasConnected || !listening_) return out;
          out.kind = Event::Kind::None;
        }
        break;
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    got = enet_host_check_events(host_, &ev);
  }
  return out;
}

void Transport::send(const std::vector<uint8_t>& packet) {
  if (!connected()) return;
  ENetPacket* p = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(peer_, 0, p) != 0) enet_packet_destroy(p);
  enet_host_flush(host_);
}

void Transport::close(int graceMs) {
  if (host_ == nullptr) return;
  if (connected()) {
    enet_peer_disconnect_later(peer_, 0);
    ENetEvent ev;
    const enet_uint32 start = enet_time_get();
    while (enet_time_get() - start < static_cast<enet_uint32>(graceMs)) {
      const int got = enet_host_service(host_, &ev, 20);
      if (got < 0) break;
      if (got == 0) continue;
      if (ev.type == ENET_EVENT_TYPE_RECEIVE) enet_packet_destroy(ev.packet);
      if (ev.type == ENET_EVENT_TYPE_DISCONNECT && ev.peer == peer_) {
        peer_ = nullptr;
        break;
      }
    }
  }
  if (peer_ != nullptr) enet_peer_reset(peer_);
  peer_ = nullptr;
  connected_ = false;
  enet_host_flush(host_);
}

int Transport::roundTripMs() const { return peer_ != nullptr ? static_cast<int>(peer_->roundTripTime) : 0; }

}  // namespace rindel::net
