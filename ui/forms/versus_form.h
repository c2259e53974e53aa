#pragma once
#include "ui/forms/play_screen.h"

namespace rindel::ui {

// "二人で対戦": both boards side by side, the stage, faces, scores and wins
// between them.
class TMainForm : public TPlayScreen {
 public:
  explicit TMainForm(rindel::Game& game, QWidget* parent = nullptr);

 protected:
  void syncContent() override;
};

}  // namespace rindel::ui
