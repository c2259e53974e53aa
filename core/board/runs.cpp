#include <array>
#include <string>

#include "core/board/board.h"

namespace rindel {

namespace {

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
  if (side.training()) side.mode.boardsSettled = 1;
}

}  // namespace

const Window& window(int number) { return kWindows[static_cast<size_t>(number - 1)]; }

int runPoints(int length, int piece) { return 10 * (length - 3) * weightTenths(piece); }

void columnRunPass(Side& side) {
  if (!isSet(side.mode.roundActive)) return;
  for (int c = 1; c <= kColumns; ++c) checkColumnRun(side, c);
}

void checkColumnRun(Side& side, int c) {
  const int w = position::columnRun(side.st.board, c);
  if (w == 0) return;
  side.st.score += runPoints(window(w).length(), side.st.board.at(c, window(w).first));
  side.st.pendingColumnWindow[c - 1] = w;
  side.mode.boardsSettled = 0;
  clearColumnRun(side, c);
}

void rowRunPass(Side& side) {
  if (!isSet(side.mode.roundActive)) return;
  for (int r = 1; r <= kTopPlayRow; ++r) checkRowRun(side, r);
}

void checkRowRun(Side& side, int r) {
  const int w = position::rowRun(side.st.board, r);
  if (w == 0) return;
  side.st.score += runPoints(window(w).length(), side.st.board.at(window(w).first, r));
  side.st.pendingRowWindow[r - 1] = w;
  side.mode.boardsSettled = 0;
  clearRowRun(side, r);
}

// The pause set by the detection lasts until the board has
// settled and the opponent has received every drop.
void clearColumnRun(Side& side, int c) {
  const Window& win = window(side.st.pendingColumnWindow[c - 1]);
  side.playEffect(side.voice);
  recordClear(side, c, win.first, 0, 1, win.length());
  position::emptyColumnRun(positionOf(side), c, side.st.pendingColumnWindow[c - 1]);
  side.view.score = std::to_string(side.st.score);
  bookDrops(side, win);
  side.st.pendingColumnWindow[c - 1] = 0;
  finishClearing(side);
}

void clearRowRun(Side& side, int r) {
  const Window& win = window(side.st.pendingRowWindow[r - 1]);
  side.playEffect(side.voice);
  recordClear(side, win.first, r, 1, 0, win.length());
  position::emptyRowRun(positionOf(side), r, side.st.pendingRowWindow[r - 1]);
  side.view.score = std::to_string(side.st.score);
  bookDrops(side, win);
  side.st.pendingRowWindow[r - 1] = 0;
  finishClearing(side);
}

}  // namespace rindel
