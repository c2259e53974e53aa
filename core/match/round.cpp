#include "core/match/game.h"
#include "core/match/pause.h"
#include "core/stages/supply.h"

namespace rindel {
namespace {

// Everything of a side that a round starts from scratch; the win count and
// the stage's freshly written queues survive.
void resetSide(SideState& st, SideView& view) {
  resetSupply(st.supply);
  st.board.clear();
  st.landingRow.fill(1);
  st.pendingDrops.fill(0);
  st.piecePlaced = false;
  st.pieceTaken = false;
  st.heldPiece = Empty;
  view.heldPicture = kNoPicture;
  st.slotCursor = 3;
  st.columnCursor = 3;
  st.whatTime = kPhaseSeconds;
  st.whereTime = kPhaseSeconds;
  st.whatRunning = true;
  st.whereRunning = false;
  view.whatColor = Color::Red;
  view.whereColor = Color::Green;
  st.score = 0;
  view.score = std::to_string(st.score);
  view.roundEnd = RoundEnd::None;
  view.whatTimeLabel = phaseStartLabel();
  view.whereTimeLabel = phaseStartLabel();
  st.phase = PhaseWhat;
}

void hidePause(PauseLabel& label) {
  label.opaque = false;
  label.text.clear();
}

}  // namespace

void Game::startRound() {
  restartMusic(match);
  // Both players start their first WHAT phase together, cursors in the middle.
  resetSide(match.sideA, versusView.A);
  resetSide(match.sideB, versusView.B);
  versusSide(0).renderBoard();
  versusSide(1).renderBoard();
  for (SideView* side : {&versusView.A, &versusView.B}) {
    hidePause(side->slotsPause);
    hidePause(side->stripPause);
  }
  match.boardsSettled = true;
  match.roundActive = true;
}

void Game::endRound() {
  // Only one side can lose a round: every way to lose is guarded by
  // roundActive, which is cleared here before anything else can run.
  const bool bLost = match.sideB.lost;
  if (!bLost && !match.sideA.lost) return;
  SideState& winner = bLost ? match.sideA : match.sideB;
  SideState& loser = bLost ? match.sideB : match.sideA;
  stopMusic(match);
  playEffect(match, bLost ? SoundPlayer::Player1Voice : SoundPlayer::Player2Voice);
  ++winner.winCount;
  (bLost ? versusView.A : versusView.B).win = std::to_string(winner.winCount);
  match.boardsSettled = false;
  match.roundActive = false;
  loser.lost = false;
  frontend.showResultDialog(bLost ? Screen::Player1Won : Screen::Player2Won);
}

void Game::startTrainingRound() {
  TrainingState& t = training;
  PlayView& view = trainingView;
  restartMusic(t);
  resetSide(t.side, view.A);
  view.normLabel = std::to_string(t.normScore);
  t.timeLeft = t.stageTime;
  view.stageTimeLabel = std::to_string(t.timeLeft);
  trainingSide().renderBoard();
  hidePause(view.A.slotsPause);
  hidePause(view.A.stripPause);
  t.boardsSettled = true;
  t.roundActive = true;
}

void Game::endTrainingRound() {
  TrainingState& t = training;
  if (t.won) {
    stopMusic(t);
    playEffect(t, SoundPlayer::TrainingVoice);
    ++t.side.winCount;
    trainingView.A.win = std::to_string(t.side.winCount);
    t.boardsSettled = false;
    t.roundActive = false;
    t.won = false;
    frontend.showResultDialog(Screen::TrainingWon);
  } else if (t.side.lost) {
    stopMusic(t);
    playEffect(t, SoundPlayer::TrainingLostVoice);
    ++t.loseCount;
    trainingView.B.win = std::to_string(t.loseCount);
    t.boardsSettled = false;
    t.roundActive = false;
    t.side.lost = false;
    frontend.showResultDialog(Screen::TrainingLost);
  }
}

void Game::leaveScreen(Screen screen) {
  endPause(*this, screen);
  ModeFlags& mode = modeOf(screen);
  if (!mode.bgmOff && mode.roundActive) {
    frontend.rewindPlayer(SoundPlayer::Music);
    frontend.stopPlayer(SoundPlayer::Music);
  }
  mode.boardsSettled = false;
  mode.roundActive = false;
}

}  // namespace rindel
