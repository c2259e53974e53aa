#pragma once

namespace rindel {

// The three keys of a side, in one table for every part of the game that
// reads, presses, sends or checks them: player 1 (side A) plays with A, D
// and S in either case, player 2 (side B) with the keypad's 4, 6 and 5.
// Everything else is no key of the game.
enum class SideAction { None, Left, Right, Select };

struct SideKeys {
  char left, right, select;
  constexpr char of(SideAction action) const {
    return action == SideAction::Left ? left : action == SideAction::Right ? right : action == SideAction::Select ? select : 0;
  }
};

// Each side's own characters: what its computer player presses, what goes
// over the network and what a rebound key stands for.
inline constexpr SideKeys kSideKeys[2] = {{'a', 'd', 's'}, {'4', '6', '5'}};

constexpr char lowerCase(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

// What `key` does on side `side` (0 = A, 1 = B).
constexpr SideAction sideAction(int side, char key) {
  const SideKeys& keys = kSideKeys[side == 0 ? 0 : 1];
  const char k = side == 0 ? lowerCase(key) : key;  // player 2's keys are digits
  if (k == keys.left) return SideAction::Left;
  if (k == keys.right) return SideAction::Right;
  if (k == keys.select) return SideAction::Select;
  return SideAction::None;
}

// What `key` does on whichever side it belongs to.
constexpr SideAction eitherSideAction(char key) {
  const SideAction a = sideAction(0, key);
  return a != SideAction::None ? a : sideAction(1, key);
}

// Whether `key` is exactly one of the side's own characters.
constexpr bool isSideKey(int side, char key) {
  const SideAction a = sideAction(side, key);
  return a != SideAction::None && kSideKeys[side == 0 ? 0 : 1].of(a) == key;
}

}  // namespace rindel
