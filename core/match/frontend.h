#pragma once
#include <string>

#include "core/match/message.h"

namespace rindel {

// The fifteen screens, in the order the program creates them. The number is
// the creation order, which also orders timers that fall due together.
enum class FormId : int {
  MenuForm = 1,
  AboutBox,
  ChForm,
  HelpForm,
  Mw1Form,
  Mw2Form,
  SlForm,
  SwForm,
  SousaForm,
  St15Form,
  TekuForm,
  UgokuForm,
  VhelpForm,
  MainForm,
  SubForm,
};
const char* formName(FormId form);  // "MainForm", ...

enum class PlayerId : int { MediaBgm, MediaP1mw, MediaP2mw, MediaP1sw, MediaP1sl };
constexpr int kPlayerCount = 5;
const char* playerName(PlayerId player);  // "MediaBgm", ...

// Everything the game logic asks of the world outside: drawing, dialogs and
// sound. The desktop program and the simulator each implement it; a test
// double only overrides what it watches.
class Frontend {
 public:
  virtual ~Frontend() = default;

  // A board's cell pictures were assigned anew (side 0 = A, 1 = B).
  virtual void boardRendered(FormId /*screen*/, int /*side*/) {}
  // Shows a result dialog modally and returns once the player has closed it;
  // the periodic tasks keep running meanwhile.
  virtual void showResultDialog(FormId /*dialog*/) {}
  // A message box (a file error, the editor's refusal, a network game's
  // end); returns when it is closed. The front end words it (message.h).
  virtual void showMessage(const Message& /*message*/) {}

  // The media players. A failed open leaves the player closed and says why
  // in `error`, naming the file.
  virtual bool openPlayer(PlayerId, const std::string& /*path*/, Message& /*error*/) { return true; }
  virtual void rewindPlayer(PlayerId) {}
  virtual void playPlayer(PlayerId) {}
  virtual void stopPlayer(PlayerId) {}
  virtual bool playerAtEnd(PlayerId) { return false; }

  // Loads the how-to-play text into its screen; false when it cannot be read.
  virtual bool loadHelpText(const std::string& /*path*/) { return true; }
};

}  // namespace rindel
