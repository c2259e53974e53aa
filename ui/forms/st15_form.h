#pragma once
#include <QString>

#include <array>

#include "core/match/game.h"
#include "ui/kit/kit.h"

class QCloseEvent;
class QComboBox;
class QPushButton;
class QStyle;

namespace rindel::ui {

// The custom stage editor (stage 15). Its boxes show and edit the game's
// custom-stage texts: whatever is typed here is what the next pick of stage
// 15 reads, in either mode. The window refuses to close while a box is bad.
class TSt15Form : public GameForm {
  Q_OBJECT
 public:
  explicit TSt15Form(rindel::Game& game, QWidget* parent = nullptr);

  // Reloads every box's text and the enabled state of psc/ptm from the game.
  void refresh();

  // The validation of OK and of the close box: true when every box passes;
  // otherwise the error box has been shown and the window stays open.
  bool checkInputs();

 public slots:
  // OK, the close box and Escape all end here: the window closes only when
  // every box passes its validation.
  void done(int result) override;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  void return1Click();
  QComboBox* makeInput(const QString& name, QRect geometry, int first, int step, int count, int maxLength);

  rindel::Game& game_;
  std::array<QComboBox*, 48> grid_{};
  QComboBox* psc_ = nullptr;
  QComboBox* ptm_ = nullptr;
  QPushButton* return1_ = nullptr;
  QStyle* slimStyle_ = nullptr;  // slim drop-down buttons for the narrow boxes
  bool loading_ = false;   // the boxes are being filled from the game, not typed into
};

}  // namespace rindel::ui
