#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace rindel::net {

// What one player did, stamped with the tick it takes effect on both
// computers. Only these cross the network: the engine is deterministic, so
// the same inputs at the same ticks give both players the same game.
struct Input {
  enum class Kind : uint8_t { Key = 1, Stage = 2, DialogOk = 3, Leave = 4 };
  Kind kind = Kind::Key;
  uint8_t value = 0;  // the side's key character, or the stage number
  // The custom stage's 48 grid texts, sent with a choice of stage 15 so that
  // both computers load the host's own stage.
  std::vector<std::string> customGrid;

  bool operator==(const Input&) const = default;
};

// The messages of our protocol. Every packet starts with the magic "RN", the
// format number and the message type; all numbers are big-endian, all
// strings a length byte followed by that many bytes.
//
// The handshake (Hello, Welcome, Refuse) goes reliably. During the game each
// side sends a Step every few tens of milliseconds, unreliably: every tick of
// its own the other side has not yet acknowledged, the last tick of the
// other's it holds, and its latest state hash. A lost Step costs nothing, the
// next one carries the same ticks again; a line that loses packets stalls a
// little instead of waiting seconds on a retransmission.
struct Message {
  enum class Type : uint8_t {
    Hello = 1,    // guest -> host: program version, the guest's clock
    Welcome = 2,  // host -> guest: version, delay, common start time, custom stage
    Refuse = 3,   // either side: why it will not play (or play on)
    Step = 4,     // ticks, acknowledgement and state hash, see above
    Desync = 5,   // the sender found the hashes differ: its own hash of that tick
    Ping = 6,     // says nothing; it keeps nothing alive either
  };
  Type type = Type::Ping;
  std::string version;   // Hello, Welcome
  int64_t clockMs = 0;   // Hello: the guest's clock; Welcome: the common start time
  uint8_t delay = 0;     // Welcome: 1..10
  std::array<std::string, 48> grid;  // Welcome: the host's custom stage
  std::string psc, ptm;              // Welcome
  std::string text;      // Refuse
  uint32_t sequence = 0;  // Step: counts the sender's Steps, for the loss it sees
  uint32_t ack = 0;       // Step: the last tick of the receiver's the sender holds (all before it too)
  uint32_t tick = 0;      // Step: the tick of ticks[0]; Desync: the tick hashed
  std::vector<std::vector<Input>> ticks;  // Step: consecutive ticks' inputs (often none)
  uint32_t hashTick = 0;  // Step: the tick of `hash`, 0 when none yet
  uint64_t hash = 0;      // Step, Desync: the sender's state hash
};

constexpr uint8_t kFormat = 2;
constexpr size_t kMaxInputsPerTick = 32;
constexpr size_t kMaxTicksPerStep = 16;
// A Step is kept below one datagram (ENet would otherwise split it and send
// the pieces reliably); a Step holds at least one tick whatever its size.
constexpr size_t kMaxStepBytes = 1100;
constexpr int kMinDelay = 1, kMaxDelay = 10;

std::vector<uint8_t> encode(const Message& message);
// Reads one packet. Returns the reason when it is not a well-formed message
// of our protocol; `out` is then unspecified and must not be used.
std::optional<std::string> decode(const uint8_t* data, size_t size, Message& out);

// The key characters a side's inputs may carry (A/D/S for the host's side A,
// the keypad's 4/6/5 for the guest's side B).
bool validKeyFor(bool hostSide, uint8_t key);

}  // namespace rindel::net
