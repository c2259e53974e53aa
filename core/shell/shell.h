#pragma once
#include <array>
#include <string>

#include "core/match/frontend.h"
#include "core/match/view.h"

namespace rindel {

// The title screen and the hidden picture holder: the start-up step, the
// picture animation, the title faces and the music loop.
struct ShellState {
  std::string startDir;              // the start directory (`direct1`)
  bool buttonsEnabled = false;       // one1, two1, end1
  bool startupFailed = false;        // the step failed at least once: the exit is offered
  bool hintsOn = false;
  int32_t animationPhase = 0;
  // The still each current frame shows now, per piece code 1..10 and
  // character 1..2 ('a', 'b' or 'c'). At start every frame shows the first
  // picture of its animation order.
  std::array<char, 11> pieceFrameVariant{};
  std::array<char, 3> faceFrameVariant{};
  Pic face1 = faceStill(1, 'a');     // the title screen's faces
  Pic face2 = faceStill(2, 'a');
  std::array<std::string, kSoundPlayerCount> playerFile;  // full paths
  int32_t character = 1;             // the training character checked in the menu
  int32_t pendingCharacter = 0;      // a restored choice the start-up step makes (0: none)

  ShellState();
  // The still that the current frame of piece `code` (1..10) shows now.
  Pic currentPieceStill(int code) const { return pieceStill(code, pieceFrameVariant[code]); }
  Pic currentFaceStill(int character) const { return faceStill(character, faceFrameVariant[character]); }

  bool operator==(const ShellState&) const = default;
};

// "<dir>/<name>": file names are formed from the start directory.
std::string joinPath(const std::string& dir, const std::string& name);
// The last component of a path.
std::string baseName(const std::string& path);

}  // namespace rindel
