#pragma once
#include <cstdint>

namespace rindel {

// What a board cell or a supply slot holds. Codes 1..5 are the face parts that
// form runs, 6..9 the mirrors that copy what they face; Exhausted only ever
// stands in a used-up slot and can never be taken, so it never reaches a board.
enum PieceCode : int32_t {
  Empty = 0,
  Eye = 1,
  Nose = 2,
  Mouth = 3,
  RightEar = 4,
  LeftEar = 5,
  MirrorUp = 6,
  MirrorDown = 7,
  MirrorRight = 8,
  MirrorLeft = 9,
  Exhausted = 10,
};

enum TurnPhase : int32_t {
  PhaseNone = 0,   // between phases: the side's keys are ignored
  PhaseWhat = 1,   // choosing a supply slot
  PhaseWhere = 2,  // choosing a column
};

constexpr bool isFacePart(int32_t code) { return code >= Eye && code <= LeftEar; }
constexpr bool isMirror(int32_t code) { return code >= MirrorUp && code <= MirrorLeft; }

}  // namespace rindel
