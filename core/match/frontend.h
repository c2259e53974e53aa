#pragma once
#include <string>

namespace rindel {

// The fifteen screens, in the order the program creates them. The number is
// the creation order, which also orders timers that fall due together.
enum class Screen : int {
  Title = 1,     // MenuForm: the title screen
  About,         // AboutBox
  Characters,    // ChForm: the characters' introduction
  HowToPlay,     // HelpForm
  Player1Won,    // Mw1Form: versus result, player 1 won
  Player2Won,    // Mw2Form: versus result, player 2 won
  TrainingLost,  // SlForm: training result, lost
  TrainingWon,   // SwForm: training result, won
  Controls,      // SousaForm: the table of keys
  StageEditor,   // St15Form: the custom stage settings
  Techniques,    // TekuForm
  Pictures,      // UgokuForm: the hidden holder of pictures and music loop
  VisualHelp,    // VhelpForm
  Versus,        // MainForm: the versus play screen
  Training,      // SubForm: the training play screen
};
const char* formName(Screen form);  // "MainForm", ...

// Music: MediaBgm. A player's voice, for its clears and its won round:
// MediaP1mw, MediaP2mw; the training character's, for its clears and a won
// stage: MediaP1sw; and for a lost stage: MediaP1sl.
enum class SoundPlayer : int { Music, Player1Voice, Player2Voice, TrainingVoice, TrainingLostVoice };
constexpr int kSoundPlayerCount = 5;
const char* playerName(SoundPlayer player);  // "MediaBgm", ...

// Everything the game logic asks of the world outside: drawing, dialogs and
// sound. The desktop program and the simulator each implement it; a test
// double only overrides what it watches.
class Frontend {
 public:
  virtual ~Frontend() = default;

  // A board's cell pictures were assigned anew (side 0 = A, 1 = B).
  virtual void boardRendered(Screen /*screen*/, int /*side*/) {}
  // Shows a result dialog modally and returns once the player has closed it;
  // the periodic tasks keep running meanwhile.
  virtual void showResultDialog(Screen /*dialog*/) {}
  // A message box (error texts, validation); returns when it is closed.
  virtual void showMessage(const std::string& /*text*/) {}

  // The media players. A failed open leaves the player closed and says why
  // in `error`, naming the file.
  virtual bool openPlayer(SoundPlayer, const std::string& /*path*/, std::string& /*error*/) { return true; }
  virtual void rewindPlayer(SoundPlayer) {}
  virtual void playPlayer(SoundPlayer) {}
  virtual void stopPlayer(SoundPlayer) {}
  virtual bool playerAtEnd(SoundPlayer) { return false; }

  // Loads the how-to-play text into its screen; false when it cannot be read.
  virtual bool loadHelpText(const std::string& /*path*/) { return true; }
};

}  // namespace rindel
