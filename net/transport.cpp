/*
 * Carries packets over ENet, either listening for several connections and settling on one, or
 * connecting out to a single one. listen() or connect() creates the ENet host, and poll() then
 * turns its events into the caller's, at most one a call. While listening, each connection goes by
 * a number, which sendTo() and drop() take, until choose() makes one the peer; packets from the
 * others are then discarded. send() needs an established peer, which poll() notes when connecting
 * out and choose() when listening.
 */
#include "net/transport.h"

#include <enet/enet.h>

#include <mutex>

namespace rindel::net {
namespace {

// ENet needs one process-wide start-up, and its clean-up only at exit.
void startEnet() {
  static std::once_flag once;
  std::call_once(once, [] {
    // A failed start still uses up the once flag, so it is not tried again, and no clean-up is
    // registered for it.
    if (enet_initialize() == 0) atexit(enet_deinitialize);
  });
}

// The number a connection goes by, kept in ENet's user data of the peer.
Transport::PeerId idOf(const ENetPeer* peer) {
  // 0 means no number: find() refuses it and a listening poll() ignores such connections, so
  // clearing the data cuts a connection off at once.
  return static_cast<Transport::PeerId>(reinterpret_cast<uintptr_t>(peer->data));
}

void setUp(ENetPeer* peer, Transport::PeerId id) {
  peer->data = reinterpret_cast<void*>(static_cast<uintptr_t>(id));
  // The 0 leaves ENet's default timeout limit in place; only the shortest and longest waits are
  // set here.
  enet_peer_timeout(peer, 0, Transport::kTimeoutMinimumMs, Transport::kTimeoutMaximumMs);
  enet_peer_ping_interval(peer, Transport::kPingIntervalMs);
  // ENet would drop unreliable packets of its own accord when the round trip
  // grows; on a jittery line that would look like loss. The game sends
  // little, so it never throttles.
  enet_peer_throttle_configure(peer, ENET_PEER_PACKET_THROTTLE_INTERVAL, 0, 0);
}

ENetHost* makeHost(const ENetAddress* address, size_t peers) {
  ENetHost* host = enet_host_create(address, peers, 1, 0, 0);
  if (host == nullptr) return nullptr;
  // Both ends must use the same checksum, or each discards the other's datagrams.
  host->checksum = enet_crc32;  // a flipped bit on the line drops the datagram
  host->maximumPacketSize = Transport::kMaxPacketBytes;
  host->maximumWaitingData = 32 * Transport::kMaxPacketBytes;
  return host;
}

}  // namespace

Transport::Transport() { startEnet(); }

Transport::~Transport() {
  if (host_ != nullptr) enet_host_destroy(host_);  // resets every peer it holds
}

ENetPeer* Transport::find(PeerId id) const {
  if (host_ == nullptr || id == 0) return nullptr;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer* p = &host_->peers[i];
    // ENet reuses its slots, so a disconnected one may still carry an old number.
    if (p->state != ENET_PEER_STATE_DISCONNECTED && idOf(p) == id) return p;
  }
  return nullptr;
}

bool Transport::listen(uint16_t port, std::string& error) {
  ENetAddress address{};
  address.host = ENET_HOST_ANY;
  address.port = port;
  host_ = makeHost(&address, kMaxPeers);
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
  if (host_ == nullptr) host_ = makeHost(nullptr, 1);
  if (host_ == nullptr) {
    error = "cannot open a network socket";
    return false;
  }
  // A host made here has a single slot, so the old connection must give it up before a new one can
  // start. The reset sends the other side nothing and raises no event here.
  if (peer_ != nullptr) enet_peer_reset(peer_);
  peer_ = enet_host_connect(host_, &address, 1, 0);
  if (peer_ == nullptr) {
    error = "cannot start a connection to " + hostName;
    return false;
  }
  peer_->data = reinterpret_cast<void*>(static_cast<uintptr_t>(nextId_++));
  connected_ = false;
  return true;
}

Transport::Event Transport::poll(int timeoutMs) {
  Event out;
  if (host_ == nullptr) return out;
  ENetEvent ev;
  int got = enet_host_service(host_, &ev, static_cast<enet_uint32>(timeoutMs < 0 ? 0 : timeoutMs));
  // Only the first call waits. Events of no interest are skipped and the next one already queued
  // is taken, so an empty result can come before timeoutMs is up.
  while (got > 0) {
    switch (ev.type) {
      case ENET_EVENT_TYPE_CONNECT:
        if (listening_) {
          if (peer_ != nullptr) {
            enet_peer_disconnect(ev.peer, 0);  // the host has its guest
            break;
          }
          setUp(ev.peer, nextId_++);
        } else {
          if (ev.peer != peer_) break;
          setUp(ev.peer, idOf(ev.peer));
          connected_ = true;
        }
        out.kind = Event::Kind::Connected;
        out.from = idOf(ev.peer);
        return out;
      case ENET_EVENT_TYPE_RECEIVE: {
        // With a peer set, only its packets count; before that, a listener takes them from any
        // numbered connection.
        const bool wanted = peer_ != nullptr ? ev.peer == peer_ : listening_ && idOf(ev.peer) != 0;
        if (wanted) {
          out.kind = Event::Kind::Received;
          out.from = idOf(ev.peer);
          out.data.assign(ev.packet->data, ev.packet->data + ev.packet->dataLength);
          enet_packet_destroy(ev.packet);
          return out;
        }
        enet_packet_destroy(ev.packet);
        break;
      }
      case ENET_EVENT_TYPE_DISCONNECT: {
        // Read before the data is cleared, so that the Closed event can still name the connection.
        const PeerId id = idOf(ev.peer);
        ev.peer->data = nullptr;
        if (ev.peer == peer_) {
          const bool wasConnected = connected_;
          peer_ = nullptr;
          connected_ = false;
          // When connecting out, an attempt that never got through is reported as Closed too.
          if (wasConnected || !listening_) {
            out.kind = Event::Kind::Closed;
            out.from = id;
            return out;
          }
        } else if (listening_ && peer_ == nullptr && id != 0) {
          out.kind = Event::Kind::Closed;
          out.from = id;
          return out;
        }
        break;
      }
      case ENET_EVENT_TYPE_NONE:
        break;
    }
    got = enet_host_check_events(host_, &ev);
  }
  return out;
}

void Transport::send(const std::vector<uint8_t>& packet, bool reliable) {
  if (!connected()) return;
  // Unreliable packets go unsequenced: they may arrive out of order or not at all, and ENet does
  // not send them again.
  ENetPacket* p =
      enet_packet_create(packet.data(), packet.size(), reliable ? ENET_PACKET_FLAG_RELIABLE : ENET_PACKET_FLAG_UNSEQUENCED);
  // ENet owns the packet once it is queued; if queuing fails, it is still ours to free.
  if (enet_peer_send(peer_, 0, p) != 0) enet_packet_destroy(p);
  enet_host_flush(host_);
}

void Transport::sendTo(PeerId id, const std::vector<uint8_t>& packet) {
  ENetPeer* peer = find(id);
  if (peer == nullptr || peer->state != ENET_PEER_STATE_CONNECTED) return;
  ENetPacket* p = enet_packet_create(packet.data(), packet.size(), ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(peer, 0, p) != 0) enet_packet_destroy(p);
  enet_host_flush(host_);
}

void Transport::choose(PeerId id) {
  ENetPeer* chosen = find(id);
  if (chosen == nullptr) return;
  for (size_t i = 0; i < host_->peerCount; ++i) {
    ENetPeer* p = &host_->peers[i];
    if (p != chosen && p->state != ENET_PEER_STATE_DISCONNECTED) {
      // Without its number, find() no longer returns this connection, even while ENet is still
      // closing it.
      p->data = nullptr;
      enet_peer_disconnect(p, 0);
    }
  }
  peer_ = chosen;
  connected_ = true;
}

void Transport::drop(PeerId id, bool afterSent) {
  ENetPeer* peer = find(id);
  // The chosen peer cannot be dropped this way; close() ends that connection.
  if (peer == nullptr || peer == peer_) return;
  peer->data = nullptr;  // nothing more from it reaches the game
  if (afterSent) {
    // Waits until packets already queued have gone out, such as a last sendTo(); the other branch
    // discards them.
    enet_peer_disconnect_later(peer, 0);
  } else {
    enet_peer_disconnect_now(peer, 0);
  }
  enet_host_flush(host_);
}

void Transport::close(int graceMs) {
  if (host_ == nullptr) return;
  if (connected() && graceMs <= 0) {
    enet_peer_disconnect_now(peer_, 0);  // one word, unacknowledged, before going
    peer_ = nullptr;
  }
  if (connected()) {
    enet_peer_disconnect_later(peer_, 0);
    ENetEvent ev;
    const enet_uint32 start = enet_time_get();
    // Unsigned subtraction survives the clock's wrap: from 4294967290 to 10 counts as 16 ms.
    // Packets arriving meanwhile are freed unread, and the 20 ms waits keep the overrun small.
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
  // A peer that has not confirmed within the grace time is forgotten without further notice. The
  // ENet host stays, so connect() can use it again.
  if (peer_ != nullptr) enet_peer_reset(peer_);
  peer_ = nullptr;
  connected_ = false;
  enet_host_flush(host_);
}

// ENet's own running estimate in milliseconds, not the session's measure from sealing a tick to
// its acknowledgement.
int Transport::roundTripMs() const { return peer_ != nullptr ? static_cast<int>(peer_->roundTripTime) : 0; }

}  // namespace rindel::net
