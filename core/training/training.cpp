#include "core/training/training.h"

namespace rindel {

void checkNorm(Game& game) {
  TrainingState& t = game.training;
  // The stage is won the moment the score reaches the norm, even while the
  // run that raised it is still being cleared.
  if (t.side.score < t.normScore || !isSet(t.roundActive)) return;
  t.won = 1;
  game.trainingView.A.roundEnd = RoundEnd::NormReached;
  game.endTrainingRound();
  // Winning a stage opens the next; the last built-in stage and the custom
  // stage open nothing.
  if (t.stageNumber >= 1 && t.stageNumber < kBuiltInStages) {
    game.trainingView.menu.stageEnabled[t.stageNumber + 1] = true;
  }
}

void tickStageTime(Game& game) {
  TrainingState& t = game.training;
  if (!isSet(t.boardsIdle) || !isSet(t.roundActive)) return;
  if (t.timeLeft == 1) {
    t.timeLeft = 0;
    game.trainingView.stageTimeLabel = std::to_string(t.timeLeft);
    t.boardsIdle = 0;
    dropMirrors(game);
    t.timeLeft = t.stageTime;
    game.trainingView.stageTimeLabel = std::to_string(t.timeLeft);
    t.boardsIdle = 1;
  } else {
    --t.timeLeft;
    game.trainingView.stageTimeLabel = std::to_string(t.timeLeft);
  }
}

void dropMirrors(Game& game) {
  TrainingState& t = game.training;
  Side side = game.trainingSide();
  SideState& st = t.side;
  // Unlike the versus attack, every column gets its mirror in the same tick,
  // whatever row 9 holds.
  for (int c = 1; c <= kColumns; ++c) {
    const int32_t h = st.landing(c);
    if (h >= 1 && h <= 8) {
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
        game.trainingView.A.roundEnd = RoundEnd::Overflow;
        game.endTrainingRound();
      }
    }
  }
}

}  // namespace rindel
