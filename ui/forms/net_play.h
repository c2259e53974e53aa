#pragma once
#include <QDialog>
#include <QStringList>

#include "core/match/frontend.h"

class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace rindel::ui {

// The "通信待ち" sign over the versus boards while the other computer's
// inputs are late, placed for the screen's present size.
QLabel* makeWaitingSign(QWidget* clientArea);
void placeWaitingSign(QLabel* sign, qreal scale);

// Versus over the network on the desktop. While a network game runs, the
// versus screen's keys, stage choices and leaving go to it rather than
// straight to the game; each function says whether it took the input.
bool netTakesKey(Screen screen, char key);
// A network game runs on this screen now.
bool netGameRuns(Screen screen);
// A network game runs or is just winding up (its result dialog closing,
// its end being shown).
bool netGameOpen();
bool netTakesStage(Screen screen, int n);
bool netTakesLeave(Screen screen);
// Shows a result dialog of a network game (closing on both computers
// together); false when no network game runs.
bool netShowsResultDialog(QDialog* dialog);
// "ネット対戦(&N)..." at the end of the versus screen's game menu.
void addNetPlayItem(QMenu* gameMenu);
// `rindel --host PORT` / `rindel --join HOST:PORT`, or `rindel --server
// HOST[:PORT] --player NAME --room create|join CODE|watch CODE`: opens the
// versus screen and the network window and starts at once.
void startNetPlayFromArguments(const QStringList& arguments);

// The network window: host (this computer's addresses on show) or join,
// the input delay and the state of the connection.
class TNetPlayForm : public QDialog {
  Q_OBJECT
 public:
  explicit TNetPlayForm(QWidget* parent = nullptr);
  static TNetPlayForm* instance();  // created on first use

  void setHost(int port);
  void setJoin(const QString& address, int port);
  void start();
  void showStatus(const QString& text);

  // Through a match server: create a room (its code shown large, to be read
  // out), join or watch one by its code, or see the ladder.
  enum class ServerAction { Create, Join, Watch };
  void startViaServer(ServerAction action);
  void setServerRoom(const QString& server, const QString& name, const QString& code);
  void showLadder();
  void showRoomCode(const QString& code);

 private:
  void syncControls();
  bool serverAddress(std::string& host, uint16_t& port);

  QRadioButton* hostChoice_;
  QRadioButton* joinChoice_;
  QSpinBox* port_;
  QLineEdit* address_;
  QSpinBox* delay_;
  QLabel* addresses_;
  QLabel* status_;
  QPushButton* start_;
  QLineEdit* server_;
  QLineEdit* name_;
  QLineEdit* code_;
  QLabel* roomCode_;
};

}  // namespace rindel::ui
