#include "core/training/training.h"

#include "core/stages/stages.h"

namespace rindel {

void checkNorm(TrainingRound& round) {
  TrainingState& t = round.state;
  // The stage is won the moment the score reaches the norm, even while the
  // run that raised it is still being cleared.
  if (t.side.score < t.normScore || !isSet(t.roundActive)) return;
  t.won = 1;
  round.side.view.roundEnd = RoundEnd::NormReached;
  round.side.endRound();
  // Winning a stage opens the next; the last built-in stage and the custom
  // stage open nothing.
  if (t.stageNumber >= 1 && t.stageNumber < kBuiltInStages) {
    round.view.menu.stageEnabled[t.stageNumber + 1] = true;
  }
}

void tickStageTime(TrainingRound& round) {
  TrainingState& t = round.state;
  if (!isSet(t.boardsSettled) || !isSet(t.roundActive)) return;
  if (t.timeLeft == 1) {
    t.timeLeft = 0;
    round.view.stageTimeLabel = std::to_string(t.timeLeft);
    t.boardsSettled = 0;
    dropMirrors(round);
    t.timeLeft = t.stageTime;
    round.view.stageTimeLabel = std::to_string(t.timeLeft);
    t.boardsSettled = 1;
  } else {
    --t.timeLeft;
    round.view.stageTimeLabel = std::to_string(t.timeLeft);
  }
}

void dropMirrors(TrainingRound& round) {
  TrainingState& t = round.state;
  Side& side = round.side;
  SideState& st = side.st;
  // Unlike the versus attack, every column gets its mirror in the same tick,
  // whatever row 9 holds.
  for (int c = 1; c <= kColumns; ++c) {
    const int32_t h = st.landing(c);
    if (h >= 1 && h < kTopPlayRow) {
      st.board.at(c, kTopPlayRow) = MirrorDown;
      side.renderBoard();
    } else if (h == kTopPlayRow) {
      st.board.at(c, kTopPlayRow) = MirrorDown;
      st.landing(c) = kOutZoneRow;
      side.renderBoard();
    } else if (h == kOutZoneRow) {
      st.board.at(c, kOutZoneRow) = MirrorDown;
      side.renderBoard();
      if (isSet(t.roundActive)) {
        st.lost = 1;
        side.view.roundEnd = RoundEnd::Overflow;
        side.endRound();
      }
    }
  }
}

}  // namespace rindel
