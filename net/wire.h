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
    // Play through a match server: both players connect outward to it.
    RoomRequest = 8,  // client -> server: version, clock, name; create (with the owner's
                      // delay and custom stage), join or watch a room by its code
    Room = 9,         // server -> the room's owner: the code to read out
    Verdict = 10,     // server -> all in the room: which sides parted from the server's game
    Status = 11,      // server -> players: how many watch
    Inputs = 12,      // server -> a spectator: one side's inputs through a tick
    Resume = 13,      // server -> a player back after a dropped line: the last of its ticks it has
    LadderAsk = 14,   // client -> server: the top of the ladder and this player's place
    Ladder = 15,      // server -> client: the answer
    Elsewhere = 16,   // server -> client: the room is held by the server at `text` (HOST:PORT); ask there
    Bye = 17,         // player -> server: the program closes; its seat need not wait for it
    // Through a match server the players' ticks and hashes go reliably, one
    // message each, to the server, which checks them, relays the ticks to
    // the other player and compares the hashes with its own game's.
    Tick = 18,        // one side's inputs for one tick (often none)
    Hash = 19,        // one side's state hash after a tick
  };
  // Rejoin: a player whose line dropped takes its seat again (by the
  // room's code and the secret it chose when it first came).
  enum class RoomAction : uint8_t { Create = 1, Join = 2, Watch = 3, Rejoin = 4 };
  Type type = Type::Ping;
  std::string version;   // Hello, Welcome
  int64_t clockMs = 0;   // Hello: the guest's clock; Welcome: the common start time
  uint8_t delay = 0;     // Welcome: 1..10
  std::array<std::string, 48> grid;  // Welcome: the host's custom stage
  std::string psc, ptm;              // Welcome
  std::string text;      // Refuse
  uint32_t sequence = 0;  // Step: counts the sender's Steps, for the loss it sees
  uint32_t ack = 0;       // Step: the last tick of the receiver's the sender holds (all before it too)
  uint32_t tick = 0;      // Step: the tick of ticks[0]; Tick, Hash; Desync: the tick hashed
  std::vector<std::vector<Input>> ticks;  // Step: consecutive ticks' inputs (often none)
  std::vector<Input> inputs;  // Tick
  uint32_t hashTick = 0;  // Step: the tick of `hash`, 0 when none yet
  uint64_t hash = 0;      // Step, Hash, Desync: the sender's state hash
  RoomAction action = RoomAction::Create;  // RoomRequest
  std::string code;      // RoomRequest (join, watch), Room
  std::string name;      // RoomRequest: the player's name
  std::string token;     // RoomRequest (create, join), Ladder ask: the player's lasting secret (empty: unrated)
  std::string secret;    // RoomRequest: the player's own, to take its seat again; Rejoin: `tick` is
                         // the last of the other side's ticks it has
  uint8_t parted = 0;    // Verdict: bit 0 side A, bit 1 side B; at `tick`
  std::array<std::string, 2> names;  // Verdict: the two players' names
  uint16_t spectators = 0;  // Status
  uint16_t rating = 0;      // Status: this player's rating, 0 until placed; Ladder: its own
  struct Rank {
    uint32_t place = 0;
    std::string name;
    uint16_t rating = 0;
    uint16_t rated = 0;  // rated matches played
    bool operator==(const Rank&) const = default;
  };
  std::vector<Rank> ranks;  // Ladder: the top, at most kMaxRanks
  Rank own;                 // Ladder: the asker's (place 0: not placed)
  // Inputs: side 0 (A) or 1 (B), its inputs each with its tick, and the last
  // tick they cover (`tick`); at most kMaxLoggedPerMessage of them.
  uint8_t side = 0;
  std::vector<std::pair<uint32_t, Input>> logged;
};
constexpr size_t kMaxLoggedPerMessage = 32;  // a whole tick's worth, so no tick is split

constexpr uint8_t kFormat = 2;
constexpr size_t kMaxInputsPerTick = 32;
constexpr size_t kMaxTicksPerStep = 16;
// A Step is kept below one datagram (ENet would otherwise split it and send
// the pieces reliably); a Step holds at least one tick whatever its size.
constexpr size_t kMaxStepBytes = 1100;
constexpr int kMinDelay = 1, kMaxDelay = 10;
constexpr size_t kRoomCodeLength = 6;
constexpr size_t kMaxNameBytes = 24;
constexpr size_t kMaxSecretBytes = 32;
constexpr size_t kMaxRanks = 20;

std::vector<uint8_t> encode(const Message& message);
// Reads one packet. Returns the reason when it is not a well-formed message
// of our protocol; `out` is then unspecified and must not be used.
std::optional<std::string> decode(const uint8_t* data, size_t size, Message& out);

// The key characters a side's inputs may carry (A/D/S for the host's side A,
// the keypad's 4/6/5 for the guest's side B).
bool validKeyFor(bool hostSide, uint8_t key);

}  // namespace rindel::net
