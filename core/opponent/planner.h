#pragma once
#include <array>
#include <cstdint>

#include "core/match/state.h"
#include "core/opponent/board_model.h"

namespace rindel::opponent {

// A small generator of our own (splitmix64): the computer player's only
// source of chance, seeded from outside so a game against it replays.
class Rng {
 public:
  Rng() = default;
  explicit Rng(uint64_t seed) : state_(seed) {}
  uint64_t next() {
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. bound - 1
  int below(int bound) { return bound <= 0 ? 0 : static_cast<int>(next() % static_cast<uint64_t>(bound)); }

 private:
  uint64_t state_ = 0;
};

// Everything the computer player looks at: what a person sees on screen.
struct Sight {
  Position own;                                 // own board, landing rows, attack coming to it
  std::array<int32_t, kSlots> offer{};          // the piece each slot shows (Exhausted when used up)
  std::array<int32_t, kSlots> slotCount{};      // how far each slot has gone, 9 = used up
  int32_t phase = PhaseNone;
  int32_t heldPiece = Empty;
  int32_t selSlot = 0;
  bool versus = false;
  std::array<int32_t, kColumns> otherLanding{};  // the other board (versus only)
  std::array<int32_t, kColumns> otherIncoming{};  // the attack pending on the other board
  int32_t clockDropIn = 0;  // training: seconds on the stage clock before its drop (0 in versus)
};

struct Plan {
  int slot = 0;    // 1..6, 0 when there is nothing to take
  int column = 0;  // 1..6, 0 when no column takes the piece without losing
  double value = 0;
};

// Picks the next take and placement for a level (1, 2 or 3). In the WHERE
// phase only the column matters. Chance enters only through `rng`.
Plan choose(const Sight& sight, int level, Rng& rng);

// The static value of a settled board, as level 2 and 3 weigh it.
double boardValue(const Position& pos);

}  // namespace rindel::opponent
