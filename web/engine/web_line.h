#pragma once
// The page's line to a match server: the session's packets go out through
// the page's WebSocket (one binary message a packet) and come in from it,
// and its timers read the page's clock. The engine holds no socket and no
// clock of its own: the page opens and closes the WebSocket this line asks
// for, hands over what arrives, and takes what is to be sent.
#include <deque>
#include <string>

#include "net/line.h"

namespace rindel::web {

class WebLine final : public net::Line {
 public:
  // What waits to go out or to be read, at most: a page that stops taking
  // its packets ends the connection rather than growing without end.
  static constexpr size_t kMaxQueued = 4096;

  enum class PageEvent { Opened = 1, Message = 2, Closed = 3 };

  // The page's clock, in ms (performance.now()), before every call.
  static void setClock(double ms) { pageMs_ = ms; }
  // Which connection the page should hold: its number (a new one for every
  // attempt: an event of an older one is not this line's) and "HOST:PORT",
  // or "" for none.
  int attempt() const { return attempt_; }
  const std::string& wanted() const { return wanted_; }
  // What happened to the page's WebSocket of `attempt`.
  void pageEvent(int attempt, PageEvent kind, const uint8_t* data, size_t size) {
    if (attempt != attempt_ || wanted_.empty()) return;
    Event ev;
    if (kind == PageEvent::Opened) {
      if (open_) return;
      open_ = true;
      ev.kind = Event::Kind::Connected;
    } else if (kind == PageEvent::Message && open_) {
      // As over ENet: a packet larger than any of ours ends the connection.
      if (size > kMaxPacketBytes || inbox_.size() >= kMaxQueued) return lost();
      ev.kind = Event::Kind::Received;
      ev.data.assign(data, data + size);
    } else if (kind == PageEvent::Closed) {
      return lost();
    } else {
      return;
    }
    inbox_.push_back(std::move(ev));
  }
  std::deque<std::vector<uint8_t>>& outbox() { return outbox_; }

  // --- Line ---
  bool listen(uint16_t, std::string& error) override {
    error = "the page cannot host a game: create a room on a match server";
    return false;
  }
  bool connect(const std::string& host, uint16_t port, std::string&) override {
    reset();
    wanted_ = host + ":" + std::to_string(port);
    return true;
  }
  Event poll(int) override {
    if (inbox_.empty()) return {};
    Event ev = std::move(inbox_.front());
    inbox_.pop_front();
    return ev;
  }
  void send(const std::vector<uint8_t>& packet, bool) override {
    if (!open_) return;
    if (outbox_.size() >= kMaxQueued) return lost();
    outbox_.push_back(packet);
  }
  void sendTo(PeerId, const std::vector<uint8_t>&) override {}
  void choose(PeerId) override {}
  void drop(PeerId, bool) override {}
  // What is queued still goes (the page sends it before it closes).
  void close(int) override {
    open_ = false;
    wanted_.clear();
    inbox_.clear();
  }
  bool connected() const override { return open_; }
  Clock::time_point now() const override {
    return Clock::time_point(std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::milli>(pageMs_)));
  }

 private:
  void reset() {
    ++attempt_;
    open_ = false;
    inbox_.clear();
    outbox_.clear();
  }
  // The connection is gone: the session hears it once, and the page is
  // asked to let go of its socket.
  void lost() {
    const bool wasWanted = !wanted_.empty();
    open_ = false;
    wanted_.clear();
    inbox_.clear();
    if (wasWanted) {
      Event ev;
      ev.kind = Event::Kind::Closed;
      inbox_.push_back(std::move(ev));
    }
  }

  static inline double pageMs_ = 0;
  static inline int attempt_ = 0;
  std::string wanted_;
  bool open_ = false;
  std::deque<Event> inbox_;
  std::deque<std::vector<uint8_t>> outbox_;
};

}  // namespace rindel::web
