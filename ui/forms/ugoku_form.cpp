/*
 * Lays out one picture label per still and per current frame, and keeps pointers only to the
 * current frames. sync then puts the stills the game's shell names as current into those frames
 * and copies the start directory into direct1_.
 */
#include "ui/forms/ugoku_form.h"

namespace rindel::ui {

TUgokuForm::TUgokuForm(rindel::Game& game, QWidget* parent)
    : GameForm(Screen::Pictures, QStringLiteral("UgokuForm"), QSize(498, 433), Border::Dialog, parent), game_(game) {
  auto holder = [this](Pic pic, QRect geometry) {
    return new PictureLabel(this, QString::fromStdString(picName(pic)), geometry, pic);
  };
  // One row per piece: its current frame, then the stills a, b, c.
  for (int code = Eye; code <= Exhausted; ++code) {
    // Rows are 28 pixels apart: code 1 stands at y 8 and code 10 at 260. Codes start at 1, so
    // entry 0 of pieceFrames_ stays null.
    const int top = 8 + 28 * (code - 1);
    pieceFrames_[code] = holder(pieceFrame(code), QRect(8, top, 32, 24));
    for (char v : {'a', 'b', 'c'}) holder(pieceStill(code, v), QRect(48 + 36 * (v - 'a'), top, 32, 24));
  }
  for (int c = 1; c <= kColumns; ++c) holder(emptyTile(c), QRect(176 + 36 * (c - 1), 8, 32, 24));
  holder(kNoPicture, QRect(176, 36, 32, 24));
  for (int character = 1; character <= 2; ++character) {
    const int top = 72 + 100 * (character - 1);
    faceFrames_[character] = holder(faceFrame(character), QRect(176, top, 96, 96));
    for (char v : {'a', 'b', 'c'}) holder(faceStill(character, v), QRect(176 + 100 * (v - 'a' + 1), top, 96, 96));
  }
  direct1_ = new QLabel(this);
  direct1_->setObjectName(QStringLiteral("direct1"));
  direct1_->setGeometry(8, 400, 480, 16);
  // A child hidden explicitly stays hidden even when its parent is shown.
  direct1_->hide();
  // Needs the frame arrays and direct1_ filled first, as sync uses them unchecked.
  sync();
}

void TUgokuForm::sync() {
  for (int code = Eye; code <= Exhausted; ++code) pieceFrames_[code]->setPicture(game_.shell.currentPieceStill(code));
  for (int character = 1; character <= 2; ++character) {
    faceFrames_[character]->setPicture(game_.shell.currentFaceStill(character));
  }
  const QString dir = QString::fromStdString(game_.shell.startDir);
  if (direct1_->text() != dir) direct1_->setText(dir);
}

}  // namespace rindel::ui
