/*
 * Starts and ends rounds on the versus and training screens. A start resets the sides and redraws
 * their boards before it raises boardsSettled and roundActive, the two flags that let keys and
 * phase countdowns act. An end relies on a lost or won flag set beforehand: it counts the result,
 * lowers both flags, clears the cause and shows the dialog last. Leaving a screen drops the round
 * without counting a result.
 */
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
  // Row 1 is the bottom, so an empty column takes its first piece there; placePiece then moves the
  // entry to the row above.
  st.landingRow.fill(1);
  st.pendingDrops.fill(0);
  st.piecePlaced = 0;
  st.pieceTaken = 0;
  st.heldPiece = Empty;
  view.heldPicture = kNoPicture;
  st.slotCursor = 3;
  st.columnCursor = 3;
  st.whatTime = kPhaseSeconds;
  st.whereTime = kPhaseSeconds;
  // The opening phase is set up by hand, because startWhatPhase acts only after a piece has been
  // placed.
  st.whatRunning = 1;
  st.whereRunning = 0;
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
  // The labels start out opaque, and showPauseState ignores a screen without an active round, so
  // they are hidden here.
  for (SideView* side : {&versusView.A, &versusView.B}) {
    hidePause(side->slotsPause);
    hidePause(side->stripPause);
  }
  match.boardsSettled = 1;
  match.roundActive = 1;
}

void Game::endRound() {
  // Only one side can lose a round: every way to lose is guarded by
  // roundActive, which is cleared here before anything else can run.
  const bool bLost = isSet(match.sideB.lost);
  // Once the loser's flag is cleared below, a repeated call stops here and counts no second win.
  if (!bLost && !isSet(match.sideA.lost)) return;
  SideState& winner = bLost ? match.sideA : match.sideB;
  SideState& loser = bLost ? match.sideB : match.sideA;
  stopMusic(match);
  playEffect(match, bLost ? SoundPlayer::Player1Voice : SoundPlayer::Player2Voice);
  ++winner.winCount;
  (bLost ? versusView.A : versusView.B).win = std::to_string(winner.winCount);
  match.boardsSettled = 0;
  match.roundActive = 0;
  loser.lost = 0;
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
  t.boardsSettled = 1;
  t.roundActive = 1;
}

void Game::endTrainingRound() {
  TrainingState& t = training;
  // The win is tested first, so it decides the round if both flags are set.
  if (isSet(t.won)) {
    stopMusic(t);
    playEffect(t, SoundPlayer::TrainingVoice);
    ++t.side.winCount;
    trainingView.A.win = std::to_string(t.side.winCount);
    t.boardsSettled = 0;
    t.roundActive = 0;
    t.won = 0;
    frontend.showResultDialog(Screen::TrainingWon);
  } else if (isSet(t.side.lost)) {
    stopMusic(t);
    playEffect(t, SoundPlayer::TrainingLostVoice);
    ++t.loseCount;
    // Training has no opponent, so side B's win label shows the player's losses.
    trainingView.B.win = std::to_string(t.loseCount);
    t.boardsSettled = 0;
    t.roundActive = 0;
    t.side.lost = 0;
    frontend.showResultDialog(Screen::TrainingLost);
  }
}

void Game::leaveScreen(Screen screen) {
  endPause(*this, screen);
  ModeFlags& mode = modeOf(screen);
  // Both screens use the same music player, so it is stopped only if this screen's switch and
  // round had it playing; test this before roundActive is cleared.
  if (mode.bgmOff == 0 && isSet(mode.roundActive)) {
    frontend.rewindPlayer(SoundPlayer::Music);
    frontend.stopPlayer(SoundPlayer::Music);
  }
  mode.boardsSettled = 0;
  mode.roundActive = 0;
}

}  // namespace rindel
