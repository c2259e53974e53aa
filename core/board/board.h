#pragma once

#include "core/board/position.h"
#include "core/match/side.h"

namespace rindel {

// The rules that act on a board by themselves, each one periodic pass over a
// side. Passes visit columns 1..6 and, within a column, rows 1..9 from the
// bottom; a change is seen at once by the cells visited later in the pass.

// The board and landing rows of a side, for the passes of core/board/position.h.
inline BoardPosition positionOf(Side& side) { return {side.st.board, side.st.landingRow}; }

// Gravity: pieces of rows 1..9 drop onto their column's stack.
void gravityPass(Side& side);
void settleCell(Side& side, int c, int r);
// Keeps a landing row from standing above an empty cell.
void landingRowCorrection(Side& side);
void lowerLandingRow(Side& side, int c, int r);

// Mirror copying: a mirror becomes a copy of what it faces, ears swapped.
void mirrorPass(Side& side);
void mirrorCell(Side& side, int c, int r);

// Run detection over columns (windows 1..21) and rows (10, 14, 15, 19, 20, 21).
const Window& window(int number);           // 1..21
int runPoints(int length, int piece);       // 100 * (length - 3) * weight
void columnRunPass(Side& side);
void checkColumnRun(Side& side, int c);
void rowRunPass(Side& side);
void checkRowRun(Side& side, int r);

// Clearing a found run: empties it, scores, sounds, books the opponent's drops.
void clearColumnRun(Side& side, int c);
void clearRowRun(Side& side, int r);

// The attack: the drops owed to a side's board, one per column per tick.
void dropPass(Side& target);
void deliverDrop(Side& target, int c);
// Either board's drops still owed keep the mode's boards busy; the last one
// in lets both players go on.
void resumeIfNoDrops(Side& side);

}  // namespace rindel
