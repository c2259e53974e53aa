#pragma once
#include <QDialog>

#include <array>
#include <optional>
#include <utility>

#include "ui/input/key_bindings.h"

class QLabel;
class QPushButton;

namespace rindel::ui {

// The key configuration window: for each player the keys for left, right
// and select, each taken by clicking its button and pressing the key. A key
// that already does something else (the other player's, this player's other
// action, a menu shortcut) is refused and the window says which. "標準に戻す"
// puts back A, D, S and 4, 6, 5. Every change is kept at once. The game
// controllers playing are listed below.
class TKeyConfigForm : public QDialog {
 public:
  explicit TKeyConfigForm(QWidget* parent = nullptr);
  ~TKeyConfigForm() override;

  QPushButton* keyButton(int player, PlayerAction action) const { return buttons_[player][static_cast<int>(action)]; }
  QPushButton* standardButton() const { return standard_; }
  // The last refusal or confirmation shown.
  QString message() const;
  QString controllerList() const;

  void refresh();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void startCapture(int player, PlayerAction action);
  void take(int qtKey);
  void changedBindings();

  std::array<std::array<QPushButton*, kActions>, kPlayers> buttons_{};
  QPushButton* standard_ = nullptr;
  QLabel* message_ = nullptr;
  QLabel* controllers_ = nullptr;
  std::optional<std::pair<int, PlayerAction>> capturing_;
};

// Shows the window (created on first use), in front.
TKeyConfigForm* showKeyConfig();

}  // namespace rindel::ui
