#include "core/shell/shell.h"

#include "core/match/game.h"

namespace rindel {

ShellState::ShellState() {
  // Every current frame starts on the first picture of its animation: the
  // face parts closed or small, the mirrors and the marker on their first
  // glint, the faces happy.
  for (int code = Eye; code <= Exhausted; ++code) pieceFrameVariant[code] = isFacePart(code) ? 'c' : 'a';
  faceFrameVariant[1] = faceFrameVariant[2] = 'a';
}

std::string joinPath(const std::string& dir, const std::string& name) {
  if (dir.empty() || dir.back() == '/') return dir + name;
  return dir + "/" + name;
}

std::string baseName(const std::string& path) {
  const auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Game::animate() {
  // Four steps of 500 ms: face parts swell and shrink (c, b, a, b), mirrors
  // glint and the marker pulses (a, b, c, b), the faces change expression.
  static constexpr char kFaceParts[4] = {'c', 'b', 'a', 'b'};
  static constexpr char kOthers[4] = {'a', 'b', 'c', 'b'};
  const int32_t phase = shell.animationPhase;
  if (phase < 0 || phase > 3) return;
  for (int code = Eye; code <= Exhausted; ++code) {
    shell.pieceFrameVariant[code] = isFacePart(code) ? kFaceParts[phase] : kOthers[phase];
  }
  shell.faceFrameVariant[1] = shell.faceFrameVariant[2] = kOthers[phase];
  shell.animationPhase = (phase + 1) % 4;
}

void Game::showTitleFaces() {
  shell.face1 = shell.currentFaceStill(1);
  shell.face2 = shell.currentFaceStill(2);
}

void Game::musicLoop() {
  // After a stop the tune stands at its start, not at its end, so the loop
  // only ever restarts a tune that played through.
  if (frontend.playerAtEnd(SoundPlayer::Music)) frontend.playPlayer(SoundPlayer::Music);
}

}  // namespace rindel
