#pragma once
#include "core/match/game.h"
#include "ui/kit/kit.h"

class QCloseEvent;
class QPushButton;

namespace rindel::ui {

// The four result dialogs announce the end of a round and only inform: faces,
// names, "WIN"/"LOSE", a reminder that a stage starts the next round, and OK.
// OK and the close box both simply close them.

// Player 1 (side A) won a versus round.
class TMw1Form : public GameForm {
  Q_OBJECT
 public:
  explicit TMw1Form(rindel::Game& game, QWidget* parent = nullptr);
};

// Player 2 (side B) won a versus round.
class TMw2Form : public GameForm {
  Q_OBJECT
 public:
  explicit TMw2Form(rindel::Game& game, QWidget* parent = nullptr);
};

// The two training dialogs share one column for the chosen character; the
// face, name and colours follow the character choice each time they show.
class TTrainingResultForm : public GameForm {
  Q_OBJECT
 public:
  // Takes the chosen character's face, name and colours from the game.
  void refresh();

 protected:
  TTrainingResultForm(rindel::Game& game, Screen id, bool won, QWidget* parent);
  void showEvent(QShowEvent* event) override;

 private:
  rindel::Game& game_;
  bool won_;
  PictureLabel* face_ = nullptr;
  GameLabel* name_ = nullptr;
  GameLabel* result_ = nullptr;
};

// A training stage was won: the chosen character's happy face.
class TSwForm : public TTrainingResultForm {
  Q_OBJECT
 public:
  explicit TSwForm(rindel::Game& game, QWidget* parent = nullptr);
};

// A training stage was lost: the chosen character's eyes-closed face.
class TSlForm : public TTrainingResultForm {
  Q_OBJECT
 public:
  explicit TSlForm(rindel::Game& game, QWidget* parent = nullptr);
};

}  // namespace rindel::ui
