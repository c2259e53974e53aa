#pragma once
#include <QWidget>

class QLabel;
class QPushButton;

namespace rindel::ui {

class ReplayPlayer;

// The window that watches a replay: it says REPLAY, shows where the replay
// stands, and holds its controls (pause, speed, the jumps, stop). It sits
// beside the game's window and covers nothing of the boards; closing it
// stops the replay. When the replay ends it stays, saying so.
class ReplayViewer : public QWidget {
 public:
  explicit ReplayViewer(ReplayPlayer& player);

  // Beside `game` on its screen, or where it still fits.
  void placeBeside(const QWidget* game);
  // Shows the player's state now.
  void refresh();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void retranslate();

  ReplayPlayer& player_;
  QLabel* mark_;
  QLabel* where_;
  QLabel* state_;
  QPushButton* pause_;
  QPushButton* speeds_[4];
  QPushButton* jump_;
  QPushButton* nextRound_;
  QPushButton* stop_;
};

}  // namespace rindel::ui
