#pragma once
#include <optional>

#include "core/command/commands.h"
#include "core/navigation/navigation.h"

class QDialog;

namespace rindel::ui {

class ScreenSet;
class TPlayScreen;

// The screen maps of the window, in one place: the dialog that shows a
// modal screen or a result dialog, and the play screen of a mode.
QDialog* dialogOf(Screen form);
TPlayScreen* playScreenOf(Screen screen);

// What the window adds to a command of the command layer: it shows the
// screen in front, runs a modal screen's dialog and closes it, and keeps the
// media faults a replay asks for. The window's replays, its menus, its keys
// and its buttons all run their commands through the layer with this host.
class WindowCommands final : public command::Host {
 public:
  explicit WindowCommands(ScreenSet& screens) : screens_(screens) {}

  void frontChanged() override;
  void modalOpened(Screen form) override;
  void modalClosed(Screen form) override;
  void closeResultDialog(Screen form) override;
  void changed() override;
  command::Outcome frontEndCommand(const script::Command& command) override;

  // The player closes `form` through its own OK or close box: the dialog
  // closes itself once the layer lets it.
  void closingByPlayer(std::optional<Screen> form) { closingByPlayer_ = form; }

 private:
  ScreenSet& screens_;
  std::optional<Screen> closingByPlayer_;
};

}  // namespace rindel::ui
