#pragma once
#include <array>
#include <cstdint>

#include "core/match/state.h"

namespace rindel::opponent {

// A scratch copy of one board that the computer player thinks on. It settles
// the way the real board does, tick by tick in the order the board's passes
// run (column runs, gravity, mirrors, row runs, drops, landing-row
// correction), so what the plan expects is what the board will do.
struct Position {
  Board board;
  std::array<int32_t, kColumns> landingRow{};
  // MirrorDown pieces owed to this board, delivered while it settles.
  std::array<int32_t, kColumns> incoming{};
  // The training screen runs its landing-row correction before the other
  // passes of a tick; the versus screen runs it last.
  bool correctionFirst = false;

  int32_t& landing(int c) { return landingRow[c - 1]; }
  int32_t landing(int c) const { return landingRow[c - 1]; }
};

// What settling a position brought: the points scored, the drops booked for
// the other board per column, and whether the board overflowed into the
// OUT ZONE.
struct Settled {
  int points = 0;
  int runs = 0;
  std::array<int32_t, kColumns> sent{};
  bool lost = false;
  int ticks = 0;
};

// Puts a piece into the landing row of column c as a placement does. Returns
// false when the column refuses it (full to the OUT ZONE); a piece that goes
// into row 10 is placed and marks the outcome lost.
bool place(Position& pos, int c, int32_t piece, Settled& out);

// The training clock running out: a MirrorDown into row 9 of every column at
// once, into the OUT ZONE of a column full up to row 9.
void clockDrop(Position& pos, Settled& out);

// Runs board ticks until nothing moves any more (or `maxTicks` have passed).
void settle(Position& pos, Settled& out, int maxTicks = 40);

// One tick of the board's passes; true when anything changed.
bool tick(Position& pos, Settled& out);

}  // namespace rindel::opponent
