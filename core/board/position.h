#pragma once
#include <array>
#include <cstdint>

#include "core/match/pieces.h"
#include "core/match/state.h"

namespace rindel {

// A board and its landing rows, nothing else: what the board's passes act
// on. The real boards (core/board/board.h) add the screen, the sounds, the
// score and the pause around each change; the computer player runs the very
// same passes on its scratch copies (core/opponent/board_model.h). Passes
// visit columns 1..6 and, within a column, rows 1..9 from the bottom; a
// change is seen at once by the cells visited later in the pass.
struct BoardPosition {
  Board& board;
  std::array<int32_t, kColumns>& landingRow;
  int32_t& landing(int c) { return landingRow[c - 1]; }
};

// Run detection looks at stretches of a column or row: windows 1..21.
struct Window {
  int first;
  int last;
  int length() const { return last - first + 1; }
};
// Longest first, and among equal lengths the highest (or rightmost) stretch
// first: the detection takes the first window that matches.
inline constexpr std::array<Window, 21> kWindows{{
    {1, 9}, {2, 9}, {1, 8}, {3, 9}, {2, 8}, {1, 7}, {4, 9}, {3, 8}, {2, 7}, {1, 6}, {5, 9},
    {4, 8}, {3, 7}, {2, 6}, {1, 5}, {6, 9}, {5, 8}, {4, 7}, {3, 6}, {2, 5}, {1, 4},
}};
// The windows that fit into a row of six columns, in the same order.
inline constexpr std::array<int, 6> kRowWindows{10, 14, 15, 19, 20, 21};

// The passes, inline: the computer player runs them thousands of times per
// decision.
namespace position {

inline bool allEqual(int32_t piece, int from, int to, const auto& at) {
  if (!isFacePart(piece)) return false;
  for (int k = from + 1; k <= to; ++k) {
    if (at(k) != piece) return false;
  }
  return true;
}

// Gravity: a piece above its column's landing row drops onto the stack;
// true when it moved. The landing row rises with every move, so the pieces
// above a gap, visited later in the same pass from the bottom up, follow it
// down in their order and the whole gap closes in one tick. Row 10 is never
// looked at: a piece that has reached the OUT ZONE stays there.
inline bool settle(BoardPosition pos, int c, int r) {
  const int32_t piece = pos.board.at(c, r);
  if (piece == Empty) return false;
  const int32_t h = pos.landing(c);
  if (h >= r) return false;
  pos.board.at(c, h) = piece;
  pos.board.at(c, r) = Empty;
  pos.landing(c) = h + 1;
  return true;
}

// A row clear sets the landing rows to its row even where a column clear lower
// down has already emptied cells beneath it; pulling the landing row back to
// the lowest hole lets gravity fill that hole on its next pass.
inline bool lowerLanding(BoardPosition pos, int c, int r) {
  if (pos.board.at(c, r) != Empty || r >= pos.landing(c)) return false;
  pos.landing(c) = r;
  return true;
}

// What a mirror shows of a piece: the piece, but an ear becomes the other ear.
inline int32_t reflected(int32_t piece) {
  if (piece == RightEar) return LeftEar;
  if (piece == LeftEar) return RightEar;
  return piece;
}

// What a mirror does in a pass: copies what it faces, hangs in the air (a
// MirrorDown with nothing beneath), or nothing.
enum class Mirror { Nothing, Copied, InTheAir };

// A mirror becomes a copy of the cell it faces, so a mirror at the end of a
// line, facing it, makes the line one longer. A mirror never copies one facing
// its own way, and a MirrorUp copies neither vertical mirror. A copy is seen at
// once by the cells visited later in the pass, which is why a stack of
// MirrorDown turns in one pass while a stack of MirrorUp turns one mirror per
// pass, the top one first.
inline Mirror mirror(BoardPosition pos, int c, int r) {
  const int32_t m = pos.board.at(c, r);
  int32_t faced = Empty;
  if (m == MirrorUp) {
    if (r >= kTopPlayRow) return Mirror::Nothing;  // the OUT ZONE above is never copied
    faced = pos.board.at(c, r + 1);
    if (faced == MirrorUp || faced == MirrorDown) return Mirror::Nothing;
  } else if (m == MirrorDown) {
    if (r < 2) return Mirror::Nothing;
    faced = pos.board.at(c, r - 1);
    if (faced == Empty) return Mirror::InTheAir;
    if (faced == MirrorDown) return Mirror::Nothing;
  } else if (m == MirrorRight) {
    if (c > 5) return Mirror::Nothing;
    faced = pos.board.at(c + 1, r);
    if (faced == MirrorRight) return Mirror::Nothing;
  } else if (m == MirrorLeft) {
    if (c < 2) return Mirror::Nothing;
    faced = pos.board.at(c - 1, r);
    if (faced == MirrorLeft) return Mirror::Nothing;
  } else {
    return Mirror::Nothing;
  }
  if (faced == Empty) return Mirror::Nothing;
  pos.board.at(c, r) = reflected(faced);
  return Mirror::Copied;
}

// The first column window (1..21) holding a run now, or 0. Only the
// window's own cells count, and whatever stands above it does not matter.
// A MirrorUp below it holds it back: it is about to copy the piece above it
// and so may lengthen the run from beneath.
inline int columnRun(const Board& board, int c) {
  int lowestMirrorUp = kRows;
  for (int r = 1; r <= kTopPlayRow; ++r) {
    if (board.at(c, r) == MirrorUp) {
      lowestMirrorUp = r;
      break;
    }
  }
  for (int w = 1; w <= 21; ++w) {
    const Window& win = kWindows[w - 1];
    if (win.first > lowestMirrorUp) continue;
    if (allEqual(board.at(c, win.first), win.first, win.last, [&](int r) { return board.at(c, r); })) return w;
  }
  return 0;
}

// The first row window holding a run now, or 0. In a row, a mirror to the
// left facing right, or to the right facing left, looks towards the run and
// holds it back until it has copied its neighbour.
inline int rowRun(const Board& board, int r) {
  for (int w : kRowWindows) {
    const Window& win = kWindows[w - 1];
    bool mirrorFacing = false;
    for (int c = 1; c < win.first; ++c) mirrorFacing = mirrorFacing || board.at(c, r) == MirrorRight;
    for (int c = win.last + 1; c <= kColumns; ++c) mirrorFacing = mirrorFacing || board.at(c, r) == MirrorLeft;
    if (mirrorFacing) continue;
    if (allEqual(board.at(win.first, r), win.first, win.last, [&](int c) { return board.at(c, r); })) return w;
  }
  return 0;
}

// A run vanishes in one step; the pieces above stay in the air until the next
// gravity pass.
inline void emptyColumnRun(BoardPosition pos, int c, int w) {
  const Window& win = kWindows[w - 1];
  for (int r = win.first; r <= win.last; ++r) pos.board.at(c, r) = Empty;
  pos.landing(c) = win.first;
}

inline void emptyRowRun(BoardPosition pos, int r, int w) {
  const Window& win = kWindows[w - 1];
  for (int c = win.first; c <= win.last; ++c) pos.board.at(c, r) = Empty;
  for (int c = win.first; c <= win.last; ++c) pos.landing(c) = r;
}

// One of the drops owed to column c: Delivered (one fewer owed), Overflow
// (the column was full to row 9: it stands in the OUT ZONE) or Nothing (row 9
// is still taken).
enum class Drop { Nothing, Delivered, Overflow };

// The pieces owed to a column come in through row 9 one at a time: each waits
// until the previous one has fallen out of row 9. A column already full up to
// row 9 has no room left, so the drop lands in the OUT ZONE.
inline Drop deliver(BoardPosition pos, int32_t& owed, int c) {
  if (owed < 1) return Drop::Nothing;
  const int32_t h = pos.landing(c);
  if (h == kOutZoneRow) {
    pos.board.at(c, kOutZoneRow) = MirrorDown;
    return Drop::Overflow;
  }
  if (pos.board.at(c, kTopPlayRow) != Empty) return Drop::Nothing;
  owed -= 1;
  pos.board.at(c, kTopPlayRow) = MirrorDown;
  if (h == kTopPlayRow) pos.landing(c) = kOutZoneRow;
  return Drop::Delivered;
}

}  // namespace position
}  // namespace rindel
