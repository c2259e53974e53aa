#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "core/match/state.h"
#include "core/stages/stages.h"

namespace rindel {

// A picture of the catalogue, by number. Showing a picture copies it, so an
// element stores which still picture it took, never a live link to a frame.
enum class Pic : int16_t {};

constexpr Pic kNoPicture = Pic(0);  // the empty picture: what lies beneath shows

// Pictures side by side (a board's cells, a row of slots). Two rows are
// compared as their bytes, at once: the desktop compares the whole view
// after each of the hundred tasks a second of a round, and the library's
// comparison goes picture by picture for an enum.
template <size_t N>
struct PicArray : std::array<Pic, N> {
  bool operator==(const PicArray& other) const { return std::memcmp(this->data(), other.data(), sizeof(Pic) * N) == 0; }
};

// The catalogue's order: the pieces and the used-up marker (codes 1..10),
// each as its animation frame and three stills; then the six empty-cell
// tiles; then the two faces, each as its frame and three stills.
constexpr int kPicturesPerPiece = 4;      // the frame, then stills a, b, c
constexpr int kFirstPiecePicture = 1;
constexpr int kLastPiecePicture = kFirstPiecePicture + 10 * kPicturesPerPiece - 1;  // 40
constexpr int kFirstTilePicture = kLastPiecePicture + 1;                            // un1: 41
constexpr int kFirstFacePicture = kFirstTilePicture + 6;                            // uface1: 47
constexpr int kLastPicture = kFirstFacePicture + 2 * kPicturesPerPiece - 1;         // 54

// Pieces and the used-up marker (code 10): the current animation frame
// (`uitem3`, `uitem1x`) and its stills a, b, c (`uitem3a`).
constexpr Pic pieceFrame(int code) { return Pic(kFirstPiecePicture + (code - 1) * kPicturesPerPiece); }
constexpr Pic pieceStill(int code, char variant) {
  return Pic(kFirstPiecePicture + (code - 1) * kPicturesPerPiece + (variant - 'a' + 1));
}
// The empty-cell tile of column 1..6 (`un1`..`un6`).
constexpr Pic emptyTile(int column) { return Pic(kFirstTilePicture - 1 + column); }
// The faces of character 1 (TOVA) and 2 (LIRRA): frame `uface1`, stills a, b, c.
constexpr Pic faceFrame(int character) { return Pic(kFirstFacePicture + (character - 1) * kPicturesPerPiece); }
constexpr Pic faceStill(int character, char variant) {
  return Pic(kFirstFacePicture + (character - 1) * kPicturesPerPiece + (variant - 'a' + 1));
}
constexpr Pic kSlotStart = pieceStill(Exhausted, 'a');  // `uitem1xa`, the slots' layout picture

std::string picName(Pic pic);
std::optional<Pic> picByName(std::string_view name);

enum class Color : int8_t { Black, White, Red, Lime, Green, Yellow, Blue, Navy, Aqua, Fuchsia, Purple, Teal };
const char* colorName(Color color);  // "red", "navy", ...

struct PauseLabel {
  bool opaque = true;            // at program start the labels cover the slots
  std::string text = "PAUSE";

  bool operator==(const PauseLabel&) const = default;
};

// What ended a side's round, for the line of the result dialog that tells
// the players why.
enum class RoundEnd : int8_t {
  None,
  WhatTimeUp,    // the WHAT countdown ran out before a piece was taken
  WhereTimeUp,   // the WHERE countdown ran out before the piece was placed
  OutZone,       // the player put a piece into the OUT ZONE
  Overflow,      // a falling mirror found its column full up to the OUT ZONE
  NormReached,   // training: the score reached the stage's norm
};
const char* roundEndName(RoundEnd end);  // "whatTimeUp", "outZone", ...

// The caption a phase countdown starts from: its full ten seconds.
std::string phaseStartLabel();

// The clears of a side, kept so that the screen can flash the emptied cells
// and show the points: every clear gets the next number, and each cell keeps
// the number of the clear that last emptied it.
struct ClearRecord {
  uint32_t count = 0;
  std::array<uint32_t, kColumns * kRows> clearedBy{};  // same order as Board::cells
  int32_t points = 0;        // what the latest clear scored
  int64_t pointsTotal = 0;   // every clear's points added up, never reset

  bool operator==(const ClearRecord&) const = default;
};

// The latest key that the rules turned down: a used-up slot or a column full
// up to the OUT ZONE (the other field is 0). Each refusal gets the next number.
struct RefusedKey {
  uint32_t count = 0;
  int32_t slot = 0;
  int32_t column = 0;

  bool operator==(const RefusedKey&) const = default;
};

// What one side's elements of a play screen show, as the game logic left them.
// The cursors' positions are the side's slotCursor and columnCursor.
struct SideView {
  SideView();
  PicArray<kColumns * kRows> cells;  // same order as Board::cells
  std::string whatTimeLabel = "10", whereTimeLabel = "10", score = "0", win = "0";
  Color whatColor = Color::Red, whereColor = Color::Green;
  Pic heldPicture = kNoPicture;                  // the column cursor's picture
  PicArray<kSlots> slotPicture;                  // the frame each slot last copied
  PicArray<kSlots> slotFrame;                    // the still that copy shows
  // Only drawn, never read by the rules.
  ClearRecord clears;
  RefusedKey refused;
  RoundEnd roundEnd = RoundEnd::None;        // why this side's last round ended
  // The shared pause covers the side's slots (pau1a, pau1b) and its column
  // strip (pau2a, pau2b).
  PauseLabel slotsPause, stripPause;

  Pic& cell(int c, int r) { return cells[(c - 1) * kRows + (r - 1)]; }
  Pic cell(int c, int r) const { return cells[(c - 1) * kRows + (r - 1)]; }

  bool operator==(const SideView&) const = default;
};

// Menu items whose check mark or enabled state the game changes.
struct MenuView {
  std::array<bool, kCustomStage + 1> stageChecked{};  // index 1..15
  std::array<bool, kCustomStage + 1> stageEnabled{};
  // The option menu's pairs: music on/off, sound effects on/off, and on the
  // training screen the character (the menu items bon1/boff1, won1/woff1,
  // playP1/playP2).
  bool musicOnChecked = true, musicOffChecked = false;
  bool effectsOnChecked = true, effectsOffChecked = false;
  bool firstCharacterChecked = true, secondCharacterChecked = false;

  bool operator==(const MenuView&) const = default;
};

// A play screen as the logic sees it. Training uses `A` only.
struct PlayView {
  explicit PlayView(bool training);
  SideView A, B;
  std::string stage = "?";
  MenuView menu;
  bool paused = false;  // the player's pause (core/match/pause.h)
  // The training screen's middle panel.
  std::string stageTimeLabel = "95", normLabel = "1500";
  // The training character's face and name tag (subface, subname).
  Pic characterFace = faceStill(1, 'b');
  std::string characterName = "TOVA";
  Color characterNameBg = Color::Navy, characterNameFg = Color::Aqua;

  bool operator==(const PlayView&) const = default;
};

// The look of the two training result dialogs, which follows the character.
struct TrainingResultView {
  Pic wonFace = faceStill(1, 'a');   // swface
  Pic lostFace = faceStill(1, 'c');  // slface
  std::string name = "TOVA";
  Color nameBg = Color::Navy, nameFg = Color::Aqua;
  Color resultBg = Color::Blue;

  bool operator==(const TrainingResultView&) const = default;
};

}  // namespace rindel
