/*
 * Holds the rules for which moves the player can make, judged from the screen in front, the stack
 * of modal screens and the game's own flags. Each move asks its matching can-question first and
 * returns false before touching anything when refused; otherwise it passes the work to the Game
 * and updates the screen state here. An open modal screen blocks all of these moves, so it has to
 * come off through closeTop or dialogClosed first.
 */
#include "core/navigation/navigation.h"

#include <algorithm>

#include "core/match/game.h"

namespace rindel {

const char* screenName(Screen screen) {
  switch (screen) {
    case Screen::Title: return "title";
    case Screen::Versus: return "versus";
    case Screen::Training: return "training";
    default: break;
  }
  return "?";
}

const std::vector<ModalItem>& modalItems() {
  static const std::vector<ModalItem> items = {
      {"sousashow", Screen::Controls, false},   {"playshow", Screen::HowToPlay, false},
      {"vhelpshow", Screen::VisualHelp, false}, {"tekushow", Screen::Techniques, false},
      {"chshow", Screen::Characters, false},    {"aboutshow", Screen::About, false},
      {"st15sl", Screen::StageEditor, true},
  };
  return items;
}

const ModalItem* modalItem(std::string_view name) {
  for (const ModalItem& item : modalItems()) {
    // Compares the text, not the pointers. The result points into the static list, so it stays
    // valid after the call; an unknown name gives nullptr.
    if (name == item.name) return &item;
  }
  return nullptr;
}

bool isResultDialog(Screen form) {
  return form == Screen::Player1Won || form == Screen::Player2Won || form == Screen::TrainingWon ||
         form == Screen::TrainingLost;
}

std::optional<Screen> Navigation::top() const {
  if (modal_.empty()) return std::nullopt;
  return modal_.back();
}

bool Navigation::canChooseMode() const { return front_ == Screen::Title && game_.shell.buttonsEnabled && !modalOpen(); }

bool Navigation::canLeave() const { return onPlayScreen() && !modalOpen(); }

// The title's exit waits for the start-up step, but once the step has
// failed it is offered at once, so missing files never trap the player; a
// modal screen keeps the one beneath out of reach.
bool Navigation::canEnd() const {
  return !modalOpen() && (onPlayScreen() || game_.shell.buttonsEnabled || game_.shell.startupFailed);
}

bool Navigation::canChooseStage(int n) const {
  return onPlayScreen() && !modalOpen() && game_.stageEnabled(front(), n);
}

bool Navigation::canUseMenu(std::string_view item) const {
  const bool character = item == "playP1" || item == "playP2";
  return onPlayScreen() && !modalOpen() && (!character || front_ == Screen::Training);
}

bool Navigation::canOpen(const ModalItem& item) const { return !modalOpen() && (!item.playScreensOnly || onPlayScreen()); }

bool Navigation::chooseMode(Screen mode) {
  // Past this check whatever is not Versus starts training and becomes the front screen, so
  // callers must pass one of the two play screens.
  if (mode == Screen::Title || !canChooseMode()) return false;
  if (mode == Screen::Versus) {
    game_.chooseVersus();
  } else {
    game_.chooseTraining();
  }
  front_ = mode;
  return true;
}

bool Navigation::leave() {
  if (!canLeave()) return false;
  // Must come before front_ is reset: the game is told which play screen is being left.
  game_.leaveScreen(front());
  front_ = Screen::Title;
  return true;
}

bool Navigation::chooseStage(int n) {
  if (!canChooseStage(n)) return false;
  game_.loadStage(front(), n);
  return true;
}

bool Navigation::useMenu(std::string_view item) {
  if (!canUseMenu(item)) return false;
  const Screen screen = front();
  if (item == "bon1") game_.turnMusicOn(screen);
  if (item == "boff1") game_.turnMusicOff(screen);
  if (item == "won1") game_.turnEffectsOn(screen);
  if (item == "woff1") game_.turnEffectsOff(screen);
  if (item == "playP1") game_.chooseFirstCharacter();
  if (item == "playP2") game_.chooseSecondCharacter();
  return true;
}

bool Navigation::open(const ModalItem& item) {
  if (!canOpen(item)) return false;
  modal_.push_back(item.form);
  return true;
}

Navigation::Closing Navigation::closeTop() {
  Closing result;
  // With nothing open, closed is false and there is no message, unlike a refusal by the editor,
  // which carries one.
  if (modal_.empty()) return result;
  if (modal_.back() == Screen::StageEditor) {
    // The editor closes only when every input passes its validation.
    result.message = game_.custom.validate();
    if (result.message) return result;
  }
  modal_.pop_back();
  result.closed = true;
  return result;
}

void Navigation::dialogClosed(Screen form) {
  const auto it = std::find(modal_.rbegin(), modal_.rend(), form);
  // A reverse iterator's base is one element further on, hence the next. With Controls below
  // Player1Won, closing Player1Won erases index 1. The dialog need not be on top; of duplicates
  // the uppermost goes, and an absent form changes nothing.
  if (it != modal_.rend()) modal_.erase(std::next(it).base());
}

}  // namespace rindel
