#pragma once
#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "core/match/game.h"
#include "ui/kit/kit.h"

class QCloseEvent;
class QKeyEvent;

namespace rindel::ui {

class PausePanel;

// A caption that follows a text of the game. It remembers the text it last
// showed, so an idle tick costs a string compare and nothing else.
class FollowedCaption {
 public:
  FollowedCaption() = default;
  explicit FollowedCaption(GameLabel* label) : label_(label), shown_(label->caption().toStdString()) {}
  void show(const std::string& text);
  GameLabel* label() const { return label_; }

 private:
  GameLabel* label_ = nullptr;
  std::string shown_;
};

// One side's elements on a play screen.
struct SideWidgets {
  std::array<PictureLabel*, kColumns * kRows> cells{};  // same order as Board::cells
  std::array<PictureLabel*, kSlots> offers{};
  QLabel* yaji = nullptr;       // slot cursor
  PictureLabel* aya = nullptr;  // column cursor
  GameLabel* what = nullptr;
  GameLabel* where = nullptr;
  FollowedCaption whatTimeLabel, whereTimeLabel, score, win;
  GameLabel* pau1 = nullptr;    // over the slot row
  GameLabel* pau2 = nullptr;    // over the column strip
  FollowedCaption pau1Text, pau2Text;
  int left = 16;                // left edge of the board
};

// What the versus and the training screen share: the board columns of a
// side, the menu bar, the keys, leaving the screen. Every element is a child
// of the client area below the menu bar, created in drawing order, so later
// elements paint over earlier ones.
class TPlayScreen : public GameForm {
 public:
  TPlayScreen(rindel::Game& game, Screen id, const QString& caption, QSize client, QWidget* parent);

  // Brings every element up to date with the game's view of this screen.
  void sync();
  // Only the menus' check marks and enabled items.
  void syncMenus();
  // Whether something is on show that a later sync takes away at its time
  // (a refusal's note, a flash or cue): then every tick is synced.
  bool showsTimedCue() const;
  // Also brought up to date by syncMenus (the computer players' marks and
  // items, ui/forms/opponent_menu.h).
  std::function<void()> syncOpponents;
  // The board's cells as the game last drew them (side 0 = A, 1 = B).
  void renderBoard(int side);

  QWidget* clientArea() const { return client_; }
  QMenuBar* menuBar() const { return menuBar_; }
  // A refusal's note over the boards, made the first time one is shown
  // (ui/forms/play_extras.h); every sync looks whether its time is over.
  QLabel* note = nullptr;
  // A menu item by its component name ("stage3", "bon1", "title1", ...).
  QAction* item(const QString& name) const;

  // Whether a side's slots are painted together by one row (as always) or
  // each by its own label: screens built after a change take it. Tests
  // compare the two.
  static inline bool slotsInOneRow = true;

  // The menu commands, as the menu items run them.
  void stageClick(int n);
  void title1Click();
  void end1Click();
  void openReplay();
  void runCommand(const std::string& line);
  // Escape: out of the full screen, or back to the title (asked in a round).
  void escape();

 protected:
  void showEvent(QShowEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void reject() override;

  // Building blocks, in the drawing order of the screen.
  void bar(const QString& name, QRect geometry);
  void outZone(SideWidgets& side, const QString& name);
  void boardCells(SideWidgets& side, QChar letter);
  void phaseLabels(SideWidgets& side, const QString& what, const QString& whatTimeLabel, const QString& itimeOf,
                   const QString& where, const QString& whereTimeLabel, const QString& ptimeOf);
  void slotCursor(SideWidgets& side, const QString& name);
  void slotRow(SideWidgets& side, const QString& prefix);
  void columnStrip(SideWidgets& side, const QString& name);
  void columnCursor(SideWidgets& side, const QString& name);
  void pauseLabels(SideWidgets& side, const QString& slotName, const QString& stripName);
  GameLabel* label(const QString& name, QRect geometry, const QString& caption, Color text, Color background,
                   int pixelHeight, bool bold, Align align = Align::Center);

  void buildMenus(bool training);
  // The side(s) and the middle panel, which differ between the two screens.
  virtual void syncContent() = 0;
  void syncSide(SideWidgets& widgets, const SideView& view, const SideState& state);

  rindel::Game& game_;
  PlayView& view_;
  QWidget* client_;
  QMenuBar* menuBar_;
  SideWidgets A_, B_;
  FollowedCaption stage_;

 private:
  QAction* addItem(QMenu* menu, const QString& name, const QString& caption, std::string script,
                   std::function<void()> handler, bool checkable = false);
  // A player's input on this screen, written to the recording as `script`.
  void command(const std::string& script, const std::function<void()>& handler);
  void useMenu(const char* item);
  void leave();

  std::array<QAction*, 16> stageItems_{};
  QAction *bon1_ = nullptr, *boff1_ = nullptr, *won1_ = nullptr, *woff1_ = nullptr;
  QAction *playP1_ = nullptr, *playP2_ = nullptr;
  bool ending_ = false;  // "終了(&X)": the title screen is not shown again
  class PlayFeedback* feedback_ = nullptr;  // flashes and cues, made with the first sync
  PausePanel* pausePanel_ = nullptr;  // over the boards while paused
  std::vector<GameLabel*> stageHint_;  // how to start, over the boards until a stage is chosen
};

// The help menu of the play screens and the title screen's pop-up menu.
void addHelpItems(QMenu* menu);
// The window of the help menu's last item: version, authors, licence and
// the game's web address.
void showCredits();

}  // namespace rindel::ui
