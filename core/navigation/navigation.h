#pragma once
#include <optional>
#include <string_view>
#include <vector>

#include "core/match/frontend.h"

namespace rindel {

class Game;

// The screen in front is the title screen or one of the two play screens
// (Screen::Title, Versus, Training); at most one of them is visible at a time.
const char* screenName(Screen screen);  // "title", "versus", "training"; "?" for any other

// A help or option menu item that shows a screen modally.
struct ModalItem {
  const char* name;       // the menu item's component name, "sousashow", ...
  Screen form;            // the screen it shows
  bool playScreensOnly;   // the custom stage settings are in the play screens' menus only
};
const std::vector<ModalItem>& modalItems();
const ModalItem* modalItem(std::string_view name);

bool isResultDialog(Screen form);

// Where the player is: which screen is in front and which modal screens are
// open above it (bottom first). A modal screen keeps everything beneath it
// out of reach: the menus, the buttons and the keys of the screen under it.
// Both front ends ask these rules before they act and tell it what opened
// and closed, so rindel-sim refuses exactly what the window does not offer.
class Navigation {
 public:
  explicit Navigation(Game& game) : game_(game) {}

  Screen front() const { return front_; }
  bool onPlayScreen() const { return front_ != Screen::Title; }
  const std::vector<Screen>& modal() const { return modal_; }
  bool modalOpen() const { return !modal_.empty(); }
  std::optional<Screen> top() const;

  // What can be reached now.
  bool canChooseMode() const;   // the title's mode buttons
  bool canLeave() const;        // "タイトルへ移動(&R)" and the close box of a play screen
  bool canEnd() const;          // "終了(&X)" of the screen in front
  bool canChooseStage(int n) const;
  bool canUseMenu(std::string_view item) const;  // bon1 ... playP2
  bool canOpen(const ModalItem& item) const;
  bool keysReachGame() const { return onPlayScreen() && !modalOpen(); }

  // The player's moves; each returns false, changing nothing, when refused.
  bool chooseMode(Screen mode);
  bool leave();
  bool chooseStage(int n);
  bool useMenu(std::string_view item);
  bool open(const ModalItem& item);
  // OK (or the close box) of the modal screen on top. The custom stage
  // settings close only when every input is valid: the first bad input's
  // message is given back and the editor stays open. A result dialog is
  // closed by the front end that shows it; here it is only taken off.
  struct Closing {
    bool closed = false;
    std::optional<std::string> message;  // the editor's validation message
  };
  Closing closeTop();

  // Network play: the other computer left or the line was lost; the round
  // has been abandoned and the player is back at the title.
  void backToTitle() { front_ = Screen::Title; }

  // A result dialog opened or closed by the round flow.
  void dialogShown(Screen form) { modal_.push_back(form); }
  void dialogClosed(Screen form);

 private:
  Game& game_;
  Screen front_ = Screen::Title;
  std::vector<Screen> modal_;
};

}  // namespace rindel
