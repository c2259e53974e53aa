#pragma once
#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/wire.h"

namespace rindel::server {

// The server's own copy of a room's versus game, fed the same inputs at the
// same ticks as the two players' computers and hashed at the same ticks, so
// the server knows which player's game parted from the true one and what
// the true result is.
//
// A result dialog holds the game inside the task that opened it until both
// players pressed OK or 10 s passed, so the copy only runs a tick once the
// inputs of the ten seconds after it are here (or all inputs are: the
// match is over). It then never has to wait in the middle of a dialog.
//
// This is the one place the server drives the engine.
class Verifier {
 public:
  static constexpr uint32_t kLookahead = 101;  // a dialog's longest stay, plus its opening tick

  struct Start {
    std::array<std::string, 48> grid;  // the owner's custom stage
    std::string psc, ptm;
    int64_t startMs = 0;
  };
  explicit Verifier(const Start& start);
  ~Verifier();
  Verifier(const Verifier&) = delete;
  Verifier& operator=(const Verifier&) = delete;

  // The inputs of the next tick: the host's (side A), then the guest's.
  void push(std::vector<net::Input> host, std::vector<net::Input> guest);
  // Runs every tick it may; `final`: no more inputs come, so it runs them all.
  void run(bool final);
  // The state hashes of the ticks run since the last call.
  std::vector<std::pair<uint32_t, uint64_t>> takeHashes();

  uint32_t tick() const;        // the last tick whose inputs took effect
  uint32_t pushed() const;      // the last tick whose inputs are here
  bool over() const;            // a player left the screen (or the inputs ran out in a dialog)
  int wins(int side) const;     // rounds won so far by side 0 (A) or 1 (B)
  // The ticks a result dialog closed at (both players pressed OK, or 10 s
  // passed): a replay at one keyboard closes it there.
  const std::vector<uint32_t>& dialogCloses() const;

 private:
  struct Engine;
  std::unique_ptr<Engine> engine_;
};

}  // namespace rindel::server
