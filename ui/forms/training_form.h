#pragma once
#include "ui/forms/play_screen.h"

namespace rindel::ui {

// "一人で特訓": one board, the stage clock, the norm and the chosen character.
class TSubForm : public TPlayScreen {
 public:
  explicit TSubForm(rindel::Game& game, QWidget* parent = nullptr);

 protected:
  void syncContent() override;

 private:
  FollowedCaption cantime_, nscore_, subname_;
  PictureLabel* subface_ = nullptr;
};

}  // namespace rindel::ui
