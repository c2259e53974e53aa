#include "server/ws_link.h"

#include <libwebsockets.h>

#include <algorithm>
#include <chrono>
#include <cstring>

namespace rindel::server {
namespace {

int64_t nowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int callback(struct lws* wsi, enum lws_callback_reasons reason, void* user, void* in, size_t len) {
  auto* self = static_cast<WsLink*>(lws_context_user(lws_get_context(wsi)));
  if (self == nullptr) return lws_callback_http_dummy(wsi, reason, user, in, len);
  return self->event(wsi, static_cast<int>(reason), user, in, len);
}

// The one protocol: whatever a client names (or none), it is this one.
const struct lws_protocols kProtocols[] = {
    {"rindel", callback, sizeof(ConnectionId), kMaxPacketBytes, 0, nullptr, 0},
    {nullptr, nullptr, 0, 0, 0, nullptr, 0},
};

// Pings a quiet connection, closes one that stays silent (a half-open line).
const lws_retry_bo_t kIdle = {nullptr, 0, 0, WsLink::kPingSeconds, WsLink::kHangupSeconds, 0};

void refuse(struct lws* wsi, enum lws_close_status status, const char* why) {
  lws_close_reason(wsi, status, reinterpret_cast<unsigned char*>(const_cast<char*>(why)), std::strlen(why));
}

}  // namespace

WsLink::~WsLink() {
  if (context_ != nullptr) lws_context_destroy(context_);
}

bool WsLink::open(const std::string& bindAddress, uint16_t port, size_t maxConnections, std::string& error) {
  lws_set_log_level(LLL_ERR, nullptr);
  maxConnections_ = maxConnections;
  struct lws_context_creation_info info;
  std::memset(&info, 0, sizeof info);
  info.port = port;
  info.iface = bindAddress.empty() || bindAddress == "0.0.0.0" ? nullptr : bindAddress.c_str();
  info.protocols = kProtocols;
  info.user = this;
  info.gid = -1;
  info.uid = -1;
  info.timeout_secs = kHandshakeSeconds;
  info.timeout_secs_ah_idle = kHandshakeSeconds;
  info.retry_and_idle_policy = &kIdle;
  // Every socket of the listener: the connections, those still in their
  // HTTP upgrade, and the few of its own. Beyond that lws accepts none.
  info.fd_limit_per_thread = static_cast<unsigned>(maxConnections + 16);
  info.count_threads = 1;
  context_ = lws_create_context(&info);
  if (context_ == nullptr) {
    error = "cannot listen for WebSocket connections on " +
            (bindAddress.empty() ? std::string("port ") : bindAddress + ":") + std::to_string(port) +
            " (is it in use?)";
    return false;
  }
  return true;
}

void WsLink::service(MatchServer& server) {
  server_ = &server;
  lws_service(context_, -1);  // a negative wait: what is ready now, no waiting
  server_ = nullptr;
  // Connections whose queue ran over while the server was sending: it is
  // told now, outside its own call.
  std::vector<ConnectionId> gone;
  gone.swap(overflowing_);
  for (const ConnectionId id : gone) server.closed(id, nowMs());
}

int WsLink::event(struct lws* wsi, int reason, void* user, void* in, size_t len) {
  auto* idOf = static_cast<ConnectionId*>(user);
  switch (reason) {
    case LWS_CALLBACK_HTTP:
      // Plain HTTP has nothing here.
      return -1;
    case LWS_CALLBACK_ESTABLISHED: {
      if (idOf == nullptr || conns_.size() >= maxConnections_) {
        refuse(wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, "the server is full");
        return -1;
      }
      const ConnectionId id = kIdBit | next_;
      next_ = (next_ + 1) & ~kIdBit;
      if (next_ == 0) next_ = 1;
      *idOf = id;
      conns_[id].wsi = wsi;
      char ip[64] = "?";
      if (lws_get_peer_simple(wsi, ip, sizeof ip) == nullptr) std::strcpy(ip, "?");
      // An IPv4 client on a socket of both kinds is counted by its IPv4 address.
      const char* shown = std::strncmp(ip, "::ffff:", 7) == 0 && std::strchr(ip + 7, '.') != nullptr ? ip + 7 : ip;
      if (server_ != nullptr) server_->connected(id, shown, nowMs());
      return 0;
    }
    case LWS_CALLBACK_RECEIVE: {
      if (idOf == nullptr) return -1;
      const auto found = conns_.find(*idOf);
      if (found == conns_.end()) return -1;
      Conn& c = found->second;
      if (c.forgotten) return 0;  // on its way out: what it says no longer counts
      if (lws_frame_is_binary(wsi) == 0) {
        refuse(wsi, LWS_CLOSE_STATUS_UNACCEPTABLE_OPCODE, "binary messages only");
        return -1;
      }
      const size_t remaining = lws_remaining_packet_payload(wsi);
      if (c.incoming.size() + len + remaining > kMaxPacketBytes) {
        refuse(wsi, LWS_CLOSE_STATUS_MESSAGE_TOO_LARGE, "a message larger than any of the game's");
        return -1;
      }
      const auto* bytes = static_cast<const uint8_t*>(in);
      c.incoming.insert(c.incoming.end(), bytes, bytes + len);
      if (lws_is_final_fragment(wsi) == 0) return 0;
      std::vector<uint8_t> packet;
      packet.swap(c.incoming);
      if (server_ != nullptr) server_->received(*idOf, packet.data(), packet.size(), nowMs());
      return 0;
    }
    case LWS_CALLBACK_SERVER_WRITEABLE: {
      if (idOf == nullptr) return -1;
      const auto found = conns_.find(*idOf);
      if (found == conns_.end()) return -1;
      return writable(found->first, found->second);
    }
    case LWS_CALLBACK_CLOSED: {
      if (idOf == nullptr) return 0;
      const auto found = conns_.find(*idOf);
      if (found == conns_.end()) return 0;
      const bool tell = !found->second.forgotten;
      conns_.erase(found);
      if (tell && server_ != nullptr) server_->closed(*idOf, nowMs());
      return 0;
    }
    default:
      return lws_callback_http_dummy(wsi, static_cast<enum lws_callback_reasons>(reason), user, in, len);
  }
}

int WsLink::writable(ConnectionId, Conn& c) {
  if (c.overflowed) {
    refuse(c.wsi, LWS_CLOSE_STATUS_POLICY_VIOLATION, "too slow to keep up");
    return -1;
  }
  if (!c.queue.empty()) {
    std::vector<uint8_t>& out = c.queue.front();
    const size_t size = out.size() - LWS_PRE;
    if (lws_write(c.wsi, out.data() + LWS_PRE, size, LWS_WRITE_BINARY) < static_cast<int>(size)) return -1;
    c.queued -= size;
    c.queue.pop_front();
  }
  if (!c.queue.empty()) {
    lws_callback_on_writable(c.wsi);
  } else if (c.forgotten) {
    refuse(c.wsi, LWS_CLOSE_STATUS_NORMAL, "");
    return -1;
  }
  return 0;
}

void WsLink::send(ConnectionId id, const std::vector<uint8_t>& packet) {
  const auto found = conns_.find(id);
  if (found == conns_.end() || found->second.forgotten) return;
  Conn& c = found->second;
  if (c.queued + packet.size() > kMaxQueuedBytes) {
    // A client that does not read is not waited for: what it would be sent
    // is let go, and the server hears it is gone once its call is over.
    c.queue.clear();
    c.queued = 0;
    c.overflowed = c.forgotten = true;
    overflowing_.push_back(id);
    lws_callback_on_writable(c.wsi);
    return;
  }
  std::vector<uint8_t> out(LWS_PRE + packet.size());
  std::copy(packet.begin(), packet.end(), out.begin() + LWS_PRE);
  c.queue.push_back(std::move(out));
  c.queued += packet.size();
  lws_callback_on_writable(c.wsi);
}

void WsLink::close(ConnectionId id) {
  std::erase(overflowing_, id);
  const auto found = conns_.find(id);
  if (found == conns_.end()) return;
  // What is queued still goes out, then the connection ends.
  found->second.forgotten = true;
  lws_callback_on_writable(found->second.wsi);
}

}  // namespace rindel::server
