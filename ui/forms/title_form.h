#pragma once
#include <QMenu>
#include <QPushButton>

#include "core/match/game.h"
#include "ui/kit/kit.h"

class QCloseEvent;
class QContextMenuEvent;
class QKeyEvent;

namespace rindel::ui {

// The title screen and main window: the two modes, the exit, the two sisters
// and a right-click help menu. Closing it ends the program.
class TMenuForm : public GameForm {
 public:
  explicit TMenuForm(rindel::Game& game, QWidget* parent = nullptr);

  // Buttons, hints and faces as the game has them now.
  void sync();

  QPushButton* one1() const { return one1_; }
  QPushButton* two1() const { return two1_; }
  QPushButton* end1() const { return end1_; }
  QMenu* popupMenu() const { return popup_; }

  // A file of the start directory is missing: the exit works from now on,
  // so the player can leave while the step keeps trying.
  void startupFailed();

  void chooseTraining();  // training
  void chooseVersus();  // versus

 protected:
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void reject() override;

 private:
  QPushButton* button(const QString& name, QRect geometry, const QString& caption, const QString& hint,
                      const QPixmap& picture);
  void syncFaces();

  rindel::Game& game_;
  QLabel* image1_;
  PictureLabel* face1_;
  PictureLabel* face2_;
  QPushButton* one1_;
  QPushButton* two1_;
  QPushButton* end1_;
  QMenu* popup_;
  bool hintsShown_ = false;
  bool stillsDue_ = false;  // the faces' stills, once the screen is painted
};

}  // namespace rindel::ui
