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

namespace {

// The files of the five players at start, in the order they are opened.
constexpr const char* kStartFiles[kPlayerCount] = {"Velmo.mid", "TOVA1.wav", "LIRRA1.wav", "TOVA2.wav",
                                                   "TOVA3.wav"};

}  // namespace

void Game::startupStep() {
  shell.startDir = initialStartDir_;
  for (int p = 0; p < kPlayerCount; ++p) shell.playerFile[p] = joinPath(shell.startDir, kStartFiles[p]);
  // A file that cannot be opened stops the step; it is tried again at the
  // next tick, so putting the file in place is enough to go on.
  for (int p = 0; p < kPlayerCount; ++p) {
    std::string error;
    if (!frontend.openPlayer(static_cast<PlayerId>(p), shell.playerFile[p], error)) {
      shell.startupFailed = true;
      frontend.showMessage(error);
      return;
    }
  }
  const std::string helpFile = joinPath(shell.startDir, "Velmo.txt");
  if (!frontend.loadHelpText(helpFile)) {
    shell.startupFailed = true;
    frontend.showMessage("ﾌｧｲﾙ " + helpFile + " は開けません");
    return;
  }
  shell.buttonsEnabled = true;
  shell.hintsOn = true;
  setTaskEnabled(FormId::UgokuForm, 2, true);
  setTaskEnabled(FormId::MenuForm, 2, true);
  setTaskEnabled(FormId::MenuForm, 1, false);
  // A character restored from an earlier session takes its voices from the
  // start directory just found.
  if (const int32_t character = shell.pendingCharacter; character != 0) {
    shell.pendingCharacter = 0;
    chooseCharacter(character);
  }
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
  if (frontend.playerAtEnd(PlayerId::MediaBgm)) frontend.playPlayer(PlayerId::MediaBgm);
}

void Game::chooseCharacter(int character) {
  MenuView& menu = trainingView.menu;
  if (character == 1) {
    menu.playP2 = false;
    menu.playP1 = true;
  } else {
    menu.playP1 = false;
    menu.playP2 = true;
  }
  shell.character = character;
  const bool first = character == 1;
  shell.playerFile[static_cast<int>(PlayerId::MediaP1sw)] = joinPath(shell.startDir, first ? "TOVA2.wav" : "LIRRA2.wav");
  shell.playerFile[static_cast<int>(PlayerId::MediaP1sl)] = joinPath(shell.startDir, first ? "TOVA3.wav" : "LIRRA3.wav");
  for (PlayerId player : {PlayerId::MediaP1sw, PlayerId::MediaP1sl}) {
    std::string error;
    if (!frontend.openPlayer(player, shell.playerFile[static_cast<int>(player)], error)) {
      frontend.showMessage(error);
      return;
    }
  }
  const Color nameBg = first ? Color::Navy : Color::Purple;
  const Color nameFg = first ? Color::Aqua : Color::Fuchsia;
  const std::string name = first ? "TOVA" : "LIRRA";
  trainingView.subface = faceStill(character, 'b');
  trainingView.subname = name;
  trainingView.subnameBg = nameBg;
  trainingView.subnameFg = nameFg;
  trainingResult.swface = faceStill(character, 'a');
  trainingResult.slface = faceStill(character, 'c');
  trainingResult.name = name;
  trainingResult.nameBg = nameBg;
  trainingResult.nameFg = nameFg;
  trainingResult.resultBg = first ? Color::Blue : Color::Red;
}

}  // namespace rindel
