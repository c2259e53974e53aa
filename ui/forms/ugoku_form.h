#pragma once
#include <array>

#include "core/match/game.h"
#include "ui/kit/kit.h"

namespace rindel::ui {

// The hidden holder of the picture set, never shown: every still under its
// catalogue name, the current animation frames, and the start directory
// (`direct1`). Its timers animate the frames and loop the music.
class TUgokuForm : public GameForm {
 public:
  explicit TUgokuForm(rindel::Game& game, QWidget* parent = nullptr);

  // The current frames and the start directory as the game has them now.
  void sync();

 private:
  rindel::Game& game_;
  std::array<PictureLabel*, 11> pieceFrames_{};  // by piece code 1..10
  std::array<PictureLabel*, 3> faceFrames_{};    // by character 1..2
  QLabel* direct1_;
};

}  // namespace rindel::ui
