/*
 * Puts one blocking question to a match server over a connection of its own: the request goes out
 * once the line is up, and the first ladder, refusal or undecodable packet settles the result.
 */
#include "net/ladder_query.h"

#include <chrono>

#include "net/transport.h"

namespace rindel::net {

bool askLadder(const std::string& address, uint16_t port, const std::string& version, const std::string& name,
               int timeoutMs, Message& out, std::string& error) {
  Transport transport;
  if (!transport.connect(address, port, error)) return false;
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (std::chrono::steady_clock::now() < until) {
    // The short wait brings the loop back to its deadline check even when nothing arrives.
    const Transport::Event ev = transport.poll(20);
    if (ev.kind == Transport::Event::Kind::Connected) {
      Message ask;
      ask.type = Message::Type::LadderAsk;
      ask.version = version;
      ask.name = name;
      transport.send(encode(ask));
    } else if (ev.kind == Transport::Event::Kind::Received) {
      if (const auto why = decode(ev.data.data(), ev.data.size(), out)) {
        error = "a bad answer from the server: " + *why;
        return false;
      }
      // The refusal has already been decoded into out, so out can be changed even when the result
      // is false.
      if (out.type == Message::Type::Refuse) {
        error = "the server refused: " + out.text;
        return false;
      }
      if (out.type == Message::Type::Ladder) {
        transport.close(200);
        return true;
      }
    }
  }
  error = "no answer from " + address + ":" + std::to_string(port);
  return false;
}

}  // namespace rindel::net
