#pragma once

#include "core/match/frontend.h"
#include "core/match/state.h"
#include "core/match/view.h"

namespace rindel {

struct Side;

// What the rules of one board ask of the match around it, and nothing more:
// a loss ends the round of the board's mode, a clear sounds a voice, a new
// position is drawn, and the slots copy the pictures' current frames.
class MatchHooks {
 public:
  virtual void endRound(const Side& side) = 0;
  virtual void playEffect(const ModeFlags& mode, SoundPlayer voice) = 0;
  virtual void boardRendered(Screen screen, int side) = 0;
  virtual Pic currentPieceStill(int code) const = 0;

 protected:
  ~MatchHooks() = default;
};

// One board as the rules see it: the side's state, its screen elements, the
// flags of its mode, and in versus the opponent that receives its attacks.
struct Side {
  MatchHooks& hooks;
  Screen screen;          // MainForm or SubForm
  int index;              // 0 = A, 1 = B
  SideState& st;
  SideView& view;
  ModeFlags& mode;
  SideState* opponent;    // null in training: no drops are booked
  SoundPlayer voice;      // the scoring voice

  bool training() const { return opponent == nullptr; }
  // Every cell's picture assigned anew from the board.
  void renderBoard();
  void endRound() { hooks.endRound(*this); }
  void playEffect(SoundPlayer player) { hooks.playEffect(mode, player); }
};

}  // namespace rindel
