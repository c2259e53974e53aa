#include <array>
#include <string>

#include "core/board/board.h"

namespace rindel {

namespace {

// Longest first, and among equal lengths the highest (or rightmost) stretch
// first: the detection takes the first window that matches.
constexpr std::array<Window, 21> kWindows{{
    {1, 9}, {2, 9}, {1, 8}, {3, 9}, {2, 8}, {1, 7}, {4, 9}, {3, 8}, {2, 7}, {1, 6}, {5, 9},
    {4, 8}, {3, 7}, {2, 6}, {1, 5}, {6, 9}, {5, 8}, {4, 7}, {3, 6}, {2, 5}, {1, 4},
}};
// The windows that fit into a row of six columns, in the same order.
constexpr std::array<int, 6> kRowWindows{10, 14, 15, 19, 20, 21};

// Points per part in tenths of the base 100 per piece beyond the third.
int weightTenths(int piece) {
  switch (piece) {
    case Eye: return 10;
    case Nose: return 11;
    case Mouth: return 12;
    case RightEar: return 15;
    case LeftEar: return 16;
    default: return 0;
  }
}

// Every run sends one MirrorDown for each stretch of four inside it, to the
// opponent's column numbered like the stretch's first cell along the run.
void bookDrops(Side& side, const Window& w) {
  if (side.opponent == nullptr) return;
  for (int k = w.first; k <= w.last - 3; ++k) side.opponent->drops(k) += 1;
}

// Remembers a clear for the screen, before its cells are emptied.
void recordClear(Side& side, int c0, int r0, int dc, int dr, int length) {
  ClearRecord& record = side.view.clears;
  ++record.count;
  record.points = runPoints(length, side.st.board.at(c0, r0));
  record.pointsTotal += record.points;
  for (int k = 0; k < length; ++k) record.clearedBy[(c0 + dc * k - 1) * kRows + (r0 + dr * k - 1)] = record.count;
}

void finishClearing(Side& side) {
  side.renderBoard();
  // With no opponent there is nothing to deliver that would end the pause.
  if (side.training()) side.mode.boardsIdle = 1;
}

}  // namespace

const Window& window(int number) { return kWindows[number - 1]; }

int runPoints(int length, int piece) { return 10 * (length - 3) * weightTenths(piece); }

void columnRunPass(Side& side) {
  if (!isSet(side.mode.roundActive)) return;
  for (int c = 1; c <= kColumns; ++c) checkColumnRun(side, c);
}

// Only the window's own cells count, and whatever stands above a column run
// does not matter. A MirrorUp below it holds it back: it is about to copy the
// piece above it and so may lengthen the run from beneath.
void checkColumnRun(Side& side, int c) {
  const Board& board = side.st.board;
  for (int w = 1; w <= 21; ++w) {
    const Window& win = window(w);
    bool mirrorBelow = false;
    for (int r = 1; r < win.first; ++r) mirrorBelow = mirrorBelow || board.at(c, r) == MirrorUp;
    if (mirrorBelow) continue;
    for (int p = Eye; p <= LeftEar; ++p) {
      bool all = true;
      for (int r = win.first; r <= win.last && all; ++r) all = board.at(c, r) == p;
      if (!all) continue;
      side.st.score += runPoints(win.length(), p);
      side.st.pendingColumnWindow[c - 1] = w;
      side.mode.boardsIdle = 0;
      clearColumnRun(side, c);
      return;
    }
  }
}

void rowRunPass(Side& side) {
  if (!isSet(side.mode.roundActive)) return;
  for (int r = 1; r <= kTopPlayRow; ++r) checkRowRun(side, r);
}

// In a row, a mirror to the left facing right, or to the right facing left,
// looks towards the run and holds it back until it has copied its neighbour.
void checkRowRun(Side& side, int r) {
  const Board& board = side.st.board;
  for (int w : kRowWindows) {
    const Window& win = window(w);
    bool mirrorFacing = false;
    for (int c = 1; c < win.first; ++c) mirrorFacing = mirrorFacing || board.at(c, r) == MirrorRight;
    for (int c = win.last + 1; c <= kColumns; ++c)
      mirrorFacing = mirrorFacing || board.at(c, r) == MirrorLeft;
    if (mirrorFacing) continue;
    for (int p = Eye; p <= LeftEar; ++p) {
      bool all = true;
      for (int c = win.first; c <= win.last && all; ++c) all = board.at(c, r) == p;
      if (!all) continue;
      side.st.score += runPoints(win.length(), p);
      side.st.pendingRowWindow[r - 1] = w;
      side.mode.boardsIdle = 0;
      clearRowRun(side, r);
      return;
    }
  }
}

// A run vanishes in one step; the pieces above stay in the air until the next
// gravity pass, and the pause set by the detection lasts until the board has
// settled and the opponent has received every drop.
void clearColumnRun(Side& side, int c) {
  const Window& win = window(side.st.pendingColumnWindow[c - 1]);
  side.playEffect(side.voice);
  recordClear(side, c, win.first, 0, 1, win.length());
  for (int r = win.first; r <= win.last; ++r) side.st.board.at(c, r) = Empty;
  side.st.landing(c) = win.first;
  side.view.score = std::to_string(side.st.score);
  bookDrops(side, win);
  side.st.pendingColumnWindow[c - 1] = 0;
  finishClearing(side);
}

void clearRowRun(Side& side, int r) {
  const Window& win = window(side.st.pendingRowWindow[r - 1]);
  side.playEffect(side.voice);
  recordClear(side, win.first, r, 1, 0, win.length());
  for (int c = win.first; c <= win.last; ++c) side.st.board.at(c, r) = Empty;
  for (int c = win.first; c <= win.last; ++c) side.st.landing(c) = r;
  side.view.score = std::to_string(side.st.score);
  bookDrops(side, win);
  side.st.pendingRowWindow[r - 1] = 0;
  finishClearing(side);
}

}  // namespace rindel
