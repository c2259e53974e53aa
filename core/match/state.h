#pragma once
#include <array>
#include <cstdint>

#include "core/match/pieces.h"

namespace rindel {

constexpr int kColumns = 6;
constexpr int kRows = 10;
// The top row, the OUT ZONE: a piece that has to go there loses the round.
constexpr int kOutZoneRow = kRows;
// The row a mirror sent by the opponent comes in through.
constexpr int kTopPlayRow = kRows - 1;
constexpr int kSlots = 6;
constexpr int kQueueLength = 8;
// A slot's counter past its last piece: the slot is used up.
constexpr int kSlotUsedUp = kQueueLength + 1;
// Each phase's countdown starts here; it loses the round at 0.
constexpr int kPhaseSeconds = 10;

// One side's grid, stored column by column: cell (c, r) sits at
// (c - 1) * 10 + (r - 1), columns 1..6 from the left, rows 1..10 from the bottom.
struct Board {
  std::array<int32_t, kColumns * kRows> cells{};

  int32_t& at(int c, int r) { return cells[(c - 1) * kRows + (r - 1)]; }
  int32_t at(int c, int r) const { return cells[(c - 1) * kRows + (r - 1)]; }
  void clear() { cells.fill(Empty); }

  bool operator==(const Board&) const = default;
};

// The six slots a player draws from. Indices are 0-based in storage; the game
// talks of slots 1..6 and queue positions 1..8, so use the accessors.
struct SupplyState {
  std::array<std::array<int32_t, kQueueLength>, kSlots> slotQueue{};
  std::array<std::array<int32_t, kQueueLength>, kSlots> masterQueue{};
  std::array<int32_t, kSlots> slotCount{};   // 1..8 next position, 9 used up
  std::array<int32_t, kSlots> slotPiece{};   // what the slot offers now
  bool refillForward = false;                // false: the next refill reverses the order

  int32_t& queue(int s, int p) { return slotQueue[s - 1][p - 1]; }
  int32_t& master(int s, int p) { return masterQueue[s - 1][p - 1]; }
  int32_t& count(int s) { return slotCount[s - 1]; }
  int32_t count(int s) const { return slotCount[s - 1]; }
  int32_t& piece(int s) { return slotPiece[s - 1]; }

  bool operator==(const SupplyState&) const = default;
};

struct SideState {
  Board board;
  std::array<int32_t, kColumns> landingRow{};  // 1..11 per column
  SupplyState supply;
  int32_t slotCursor = 3;
  int32_t columnCursor = 3;
  int32_t phase = PhaseNone;
  int32_t selSlot = 0;
  int32_t heldPiece = Empty;
  int32_t placeColumn = 0;
  int32_t placeRow = 0;
  bool pieceTaken = false;
  bool piecePlaced = false;
  int32_t whatTime = 0;
  int32_t whereTime = 0;
  bool whatRunning = false;
  bool whereRunning = false;
  int32_t score = 0;
  std::array<int32_t, kColumns> pendingDrops{};
  bool lost = false;
  int32_t winCount = 0;

  // Working values of the run detection: the window just found in each
  // column and row, handed to the clearing step and reset by it.
  std::array<int32_t, kColumns> pendingColumnWindow{};
  std::array<int32_t, 9> pendingRowWindow{};

  int32_t& landing(int c) { return landingRow[c - 1]; }
  int32_t& drops(int c) { return pendingDrops[c - 1]; }

  bool operator==(const SideState&) const = default;
};

// The flags every play mode has: a round in progress, whether the boards
// have settled, the loaded stage and the two sound switches of the screen.
struct ModeFlags {
  int32_t stageNumber = 0;
  bool roundActive = false;
  // The boards have settled and the keys and countdowns are live. Cleared
  // while gravity, mirrors, runs or drops are at work on either board (the
  // PAUSE labels over the slots and strips show it), and outside a round.
  // Not the player's pause (PlayView::paused), which holds the screen's
  // clock instead.
  bool boardsSettled = false;
  bool bgmOff = false;
  bool seOff = false;

  bool operator==(const ModeFlags&) const = default;
};

struct MatchState : ModeFlags {
  SideState sideA;
  SideState sideB;

  bool operator==(const MatchState&) const = default;
};

struct TrainingState : ModeFlags {
  SideState side;
  bool won = false;
  int32_t loseCount = 0;
  int32_t timeLeft = 0;
  int32_t stageTime = 0;
  int32_t normScore = 0;

  bool operator==(const TrainingState&) const = default;
};

}  // namespace rindel
