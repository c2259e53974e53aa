/*
 * Plays a position forward without a real board, adding what happens to a Settled tally. place and
 * clockDrop put pieces in and leave the consequences to settle, which repeats tick until a tick
 * changes nothing, the position is lost or the limit is reached. The tally is never reset here, so
 * results add up across calls that share it.
 */
#include "core/opponent/board_model.h"

#include "core/board/board.h"

namespace rindel::opponent {
namespace {

// The board's own passes (core/board/position.h), on the scratch copy; what
// a real board adds to them (the screen, the sounds, the pause) is left out,
// and the points and drops a run earns are only counted.
BoardPosition positionOf(Position& pos) { return {pos.board, pos.landingRow}; }

void book(Settled& out, const Window& w, int32_t piece) {
  out.points += runPoints(w.length(), piece);
  out.runs += 1;
  // One entry for each group of four in the run: first 3 and last 6 count only k = 3, while last 7
  // adds k = 4. k is a row for a column run and a column for a row run.
  for (int k = w.first; k <= w.last - 3; ++k) out.sent[k - 1] += 1;
}

bool columnRun(Position& pos, int c, Settled& out) {
  const int w = position::columnRun(pos.board, c);
  if (w == 0) return false;
  // Booked before the run is emptied, while its piece can still be read from the board.
  book(out, window(w), pos.board.at(c, window(w).first));
  position::emptyColumnRun(positionOf(pos), c, w);
  return true;
}

bool rowRun(Position& pos, int r, Settled& out) {
  const int w = position::rowRun(pos.board, r);
  if (w == 0) return false;
  book(out, window(w), pos.board.at(window(w).first, r));
  position::emptyRowRun(positionOf(pos), r, w);
  return true;
}

bool gravity(Position& pos) {
  bool moved = false;
  for (int c = 1; c <= kColumns; ++c) {
    // The call stands left of the || so that it runs for every cell; the other way round, the
    // first move would skip the rest.
    for (int r = 1; r <= kTopPlayRow; ++r) moved = position::settle(positionOf(pos), c, r) || moved;
  }
  return moved;
}

bool mirrors(Position& pos) {
  bool copied = false;
  for (int c = 1; c <= kColumns; ++c) {
    for (int r = 1; r <= kTopPlayRow; ++r) copied = position::mirror(positionOf(pos), c, r) == position::Mirror::Copied || copied;
  }
  return copied;
}

// A drop into the OUT ZONE loses: the settling stops there.
bool drops(Position& pos, Settled& out) {
  bool any = false;
  for (int c = 1; c <= kColumns; ++c) {
    int32_t& owed = pos.incoming[c - 1];
    const position::Drop drop = position::deliver(positionOf(pos), owed, c);
    // An overflow counts as a change too, and the remaining columns still get their drops; settle
    // sees the loss only once the tick is over.
    if (drop == position::Drop::Overflow) {
      out.lost = true;
      owed = 0;
    }
    any = any || drop != position::Drop::Nothing;
  }
  return any;
}

bool correction(Position& pos) {
  bool lowered = false;
  for (int c = 1; c <= kColumns; ++c) {
    for (int r = 1; r <= kTopPlayRow; ++r) lowered = position::lowerLanding(positionOf(pos), c, r) || lowered;
  }
  return lowered;
}

}  // namespace

bool place(Position& pos, int c, int32_t piece, Settled& out) {
  const int32_t h = pos.landing(c);
  if (h < 1 || h > 10) return false;
  pos.board.at(c, h) = piece;
  pos.landing(c) = h + 1;
  // Landing row 9 takes a piece and becomes 10 without a loss; the next piece fills row 10, loses
  // and leaves 11, after which the column refuses more.
  if (h == 10) out.lost = true;
  return true;
}

void clockDrop(Position& pos, Settled& out) {
  for (int c = 1; c <= kColumns; ++c) {
    const int32_t h = pos.landing(c);
    if (h >= 1 && h <= 9) {
      pos.board.at(c, 9) = MirrorDown;
      // With a lower landing row, say 5, the piece sits above the stack and the landing row stays
      // 5.
      if (h == 9) pos.landing(c) = 10;
    } else if (h == 10) {
      pos.board.at(c, 10) = MirrorDown;
      out.lost = true;
    }
  }
}

bool tick(Position& pos, Settled& out) {
  // The correction runs once a tick, either here or after the drops. Column runs come before
  // gravity, so their gaps can close in the same tick; those left by row runs wait for the next.
  bool changed = pos.correctionFirst && correction(pos);
  for (int c = 1; c <= kColumns; ++c) changed = columnRun(pos, c, out) || changed;
  changed = gravity(pos) || changed;
  changed = mirrors(pos) || changed;
  for (int r = 1; r <= 9; ++r) changed = rowRun(pos, r, out) || changed;
  changed = drops(pos, out) || changed;
  if (!pos.correctionFirst) changed = correction(pos) || changed;
  out.ticks += 1;
  return changed;
}

void settle(Position& pos, Settled& out, int maxTicks) {
  for (int i = 0; i < maxTicks && !out.lost; ++i) {
    // The tick that finds nothing to do is counted as well, so a position already at rest adds 1
    // to ticks.
    if (!tick(pos, out)) return;
  }
}

}  // namespace rindel::opponent
