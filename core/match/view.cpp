/*
 * Turns picture, colour and round-end values into names, finds a picture by its name, and sets the
 * starting look of a side and of a stage menu. Picture names are computed from the catalogue's
 * numbering, and the lookup compares against those same computed names, so the two directions
 * cannot drift apart.
 */
#include "core/match/view.h"

namespace rindel {

std::string picName(Pic pic) {
  const int n = static_cast<int>(pic);
  if (n == 0) return "toumei";
  if (n >= kFirstPiecePicture && n <= kLastPiecePicture) {
    // Pieces come in fours: picture 11 gives code 10 / 4 + 1 = 3 and variant 10 % 4 = 2, hence
    // "uitem3b"; variant 0 is the frame and gets no letter.
    const int code = (n - kFirstPiecePicture) / kPicturesPerPiece + 1;
    const int variant = (n - kFirstPiecePicture) % kPicturesPerPiece;
    std::string name = "uitem" + (code == Exhausted ? std::string("1x") : std::to_string(code));
    if (variant > 0) name += static_cast<char>('a' + variant - 1);
    return name;
  }
  if (n >= kFirstTilePicture && n < kFirstFacePicture) return "un" + std::to_string(n - kFirstTilePicture + 1);
  if (n >= kFirstFacePicture && n <= kLastPicture) {
    // Picture 52 gives character 5 / 4 + 1 = 2 and variant 1, hence "uface2a".
    const int character = (n - kFirstFacePicture) / kPicturesPerPiece + 1;
    const int variant = (n - kFirstFacePicture) % kPicturesPerPiece;
    std::string name = "uface" + std::to_string(character);
    if (variant > 0) name += static_cast<char>('a' + variant - 1);
    return name;
  }
  return "?";
}

std::optional<Pic> picByName(std::string_view name) {
  // Numbers 0 to 54 all have a real name, so "?" matches nothing.
  for (int n = 0; n <= kLastPicture; ++n) {
    if (picName(Pic(n)) == name) return Pic(n);
  }
  return std::nullopt;
}

const char* colorName(Color color) {
  switch (color) {
    case Color::Black: return "black";
    case Color::White: return "white";
    case Color::Red: return "red";
    case Color::Lime: return "lime";
    case Color::Green: return "green";
    case Color::Yellow: return "yellow";
    case Color::Blue: return "blue";
    case Color::Navy: return "navy";
    case Color::Aqua: return "aqua";
    case Color::Fuchsia: return "fuchsia";
    case Color::Purple: return "purple";
    case Color::Teal: return "teal";
  }
  return "?";
}

const char* roundEndName(RoundEnd end) {
  switch (end) {
    case RoundEnd::None: return "none";
    case RoundEnd::WhatTimeUp: return "whatTimeUp";
    case RoundEnd::WhereTimeUp: return "whereTimeUp";
    case RoundEnd::OutZone: return "outZone";
    case RoundEnd::Overflow: return "overflow";
    case RoundEnd::NormReached: return "normReached";
  }
  return "?";
}

SideView::SideView() {
  for (int c = 1; c <= kColumns; ++c) {
    // These are the pictures renderBoard gives an empty board.
    for (int r = 1; r <= kRows; ++r) cell(c, r) = r == kOutZoneRow ? kNoPicture : emptyTile(c);
  }
  slotPicture.fill(kSlotStart);
  slotFrame.fill(kSlotStart);
}

std::string phaseStartLabel() { return std::to_string(kPhaseSeconds); }

PlayView::PlayView(bool training) {
  // Versus opens every stage, training only stage 1 and the custom one; index 0 is no stage and
  // stays false.
  for (int n = 1; n <= kCustomStage; ++n) menu.stageEnabled[n] = !training || n == 1 || n == kCustomStage;
}

}  // namespace rindel
