#include "core/match/turn.h"

#include "core/match/side_keys.h"
#include "core/stages/supply.h"

namespace rindel {
namespace {

using KeyAction = SideAction;

// Everything but a side's own keys is ignored, and keys are never queued.
KeyAction actionFor(const Side& side, char key) { return sideAction(side.index, key); }

// The screen shows a refused key on its slot or column; the rules ignore it.
void refuse(SideView& view, int32_t slot, int32_t column) {
  ++view.refused.count;
  view.refused.slot = slot;
  view.refused.column = column;
}

// The cursor stops at either end; it does not wrap round.
void moveCursor(int32_t& cursor, KeyAction action, int32_t last) {
  if (action == KeyAction::Left && cursor != 1) --cursor;
  if (action == KeyAction::Right && cursor != last) ++cursor;
}

void showHeldPiece(Side& side) {
  const int32_t held = side.st.heldPiece;
  if (held >= Eye && held <= MirrorLeft) side.view.heldPicture = pieceStill(held, 'a');
}

void takePiece(Side& side) {
  SideState& st = side.st;
  st.heldPiece = takeFromSlot(st.supply, st.selSlot);
  st.pieceTaken = 1;
  st.whatRunning = 0;
  st.phase = PhaseNone;
  showHeldPiece(side);
}

void placePiece(Side& side) {
  SideState& st = side.st;
  side.view.heldPicture = kNoPicture;
  st.board.at(st.placeColumn, st.placeRow) = st.heldPiece;
  st.landing(st.placeColumn) = st.placeRow + 1;
  st.heldPiece = Empty;
  st.piecePlaced = 1;
  st.whereRunning = 0;
  st.phase = PhaseNone;
  side.renderBoard();
}

}  // namespace

void applyKey(Side& side, char key) {
  SideState& st = side.st;
  const bool live = isSet(side.mode.boardsSettled) && isSet(side.mode.roundActive);
  if (!live) return;
  const KeyAction action = actionFor(side, key);
  if (action == KeyAction::None) return;

  if (st.phase == PhaseWhat) {
    if (action != KeyAction::Select) {
      moveCursor(st.slotCursor, action, kSlots);
      return;
    }
    const int s = st.slotCursor;
    if (slotUsedUp(st.supply, s)) {
      refuse(side.view, s, 0);
      return;
    }
    st.columnCursor = s;
    st.selSlot = s;
    takePiece(side);
  } else if (st.phase == PhaseWhere) {
    if (action != KeyAction::Select) {
      moveCursor(st.columnCursor, action, kColumns);
      return;
    }
    const int c = st.columnCursor;
    const int h = st.landing(c);
    if (h < 1 || h > kOutZoneRow) {  // full up to the OUT ZONE
      refuse(side.view, 0, c);
      return;
    }
    st.placeColumn = c;
    st.placeRow = h;
    placePiece(side);
    if (h == kOutZoneRow) {
      // A piece that has to go into the OUT ZONE loses the round at once.
      st.lost = 1;
      side.view.roundEnd = RoundEnd::OutZone;
      side.endRound();
    }
  }
}

void startWhatPhase(Side& side) {
  SideState& st = side.st;
  if (!isSet(st.piecePlaced)) return;
  side.view.whatColor = Color::Red;
  side.view.whereColor = Color::Green;
  st.whereTime = kPhaseSeconds;
  side.view.whereTimeLabel = phaseStartLabel();
  st.whatRunning = 1;
  st.phase = PhaseWhat;
  st.piecePlaced = 0;
}

void startWherePhase(Side& side) {
  SideState& st = side.st;
  if (!isSet(st.pieceTaken)) return;
  side.view.whatColor = Color::Green;
  side.view.whereColor = Color::Red;
  st.whatTime = kPhaseSeconds;
  side.view.whatTimeLabel = phaseStartLabel();
  st.whereRunning = 1;
  st.phase = PhaseWhere;
  st.pieceTaken = 0;
}

namespace {

// Ten ticks to a loss: the label shows 10 down to 1, and the tick that would
// show 0 ends the round against this side.
void tickCountdown(Side& side, int32_t& time, int32_t& running, std::string& label, RoundEnd timeUp) {
  if (!isSet(side.mode.boardsSettled) || !isSet(running) || !isSet(side.mode.roundActive)) return;
  if (time == 1) {
    time = 0;
    label = "0";
    running = 0;
    side.st.lost = 1;
    side.view.roundEnd = timeUp;
    side.endRound();
  } else if (time >= 2 && time <= kPhaseSeconds) {
    --time;
    label = std::to_string(time);
  }
}

}  // namespace

void tickWhatCountdown(Side& side) {
  tickCountdown(side, side.st.whatTime, side.st.whatRunning, side.view.whatTimeLabel, RoundEnd::WhatTimeUp);
}

void tickWhereCountdown(Side& side) {
  tickCountdown(side, side.st.whereTime, side.st.whereRunning, side.view.whereTimeLabel, RoundEnd::WhereTimeUp);
}

void showPauseState(ModeFlags& mode, PlayView& view, bool training) {
  if (!isSet(mode.roundActive)) return;
  const bool paused = !isSet(mode.boardsSettled);
  for (SideView* side : {&view.A, &view.B}) {
    if (training && side == &view.B) continue;
    for (PauseLabel* label : {&side->slotsPause, &side->stripPause}) {
      label->opaque = paused;
      label->text = paused ? "PAUSE" : "";
    }
  }
}

}  // namespace rindel
