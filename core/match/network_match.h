#pragma once
#include <array>
#include <optional>
#include <string>

#include "core/match/game.h"

namespace rindel {

// What a network game does to this computer's game, written once for the
// session that plays it and for the replay of its recording.

// A network game that ends by itself tells the player why with one of the
// messages NetworkLost, NetworkDesync, NetworkVoided, NetworkPeerLeft,
// NetworkFault or NetworkRefused (message.h). A tick from the other computer
// this one cannot apply (a key of this computer's side, a stage chosen by the
// guest, a custom stage the editor would refuse) ends the game here with
// NetworkFault, and tells the other, which shows NetworkRefused.

// The host's custom stage as it came over the line, taken into `stage` the
// way the editor takes its own inputs (each text as typed, then the editor's
// check). The editor's message when it would refuse them: `stage` is then
// unspecified and must not be used.
std::optional<Message> takeHostStage(CustomStage& stage, const std::array<std::string, 48>& grid,
                                     const std::string& psc, const std::string& ptm);

// Both computers start from the same fresh match: no wins carried over from
// games played at this keyboard before, the sound switches kept. `stage` is
// the custom stage both play (the host's): it is held for this game only and
// never becomes the editor's, so nothing of it is kept after the game.
void startNetworkMatch(Game& game, const CustomStage& stage);
// The game ended (on both computers, or on this one when the line failed):
// the borrowed custom stage is gone, the editor's own is back in play.
void endNetworkMatch(Game& game);

// What a network session may see of this computer's game and do to it, and
// nothing more: the versus screen's inputs, the clock, the editor's custom
// stage to offer, the stage the network game plays, and the state both
// computers hash. Whatever arrives from the line reaches the game only here.
class NetworkGame {
 public:
  explicit NetworkGame(Game& game) : game_(game) {}

  Scheduler& scheduler() { return game_.scheduler(); }
  const Scheduler& scheduler() const { return game_.scheduler(); }

  // The custom stage this computer's editor holds: what a host offers.
  const CustomStage& editorStage() const { return game_.custom; }
  // The stage a running network game plays (the host's), if one runs.
  const std::optional<CustomStage>& networkStage() const { return game_.networkStage(); }
  void start(const CustomStage& stage) { startNetworkMatch(game_, stage); }
  void end() { endNetworkMatch(game_); }

  // The versus screen's inputs, as a tick applies them.
  void keyPress(char key) { game_.keyPress(Screen::Versus, key); }
  // The host's checked custom grid that came with its choice of the custom
  // stage; false when no network game runs.
  bool takeHostGrid(const std::vector<std::string>& cells) { return game_.takeNetworkGrid(cells); }
  void loadStage(int n) { game_.loadStage(Screen::Versus, n); }
  void leaveScreen() { game_.leaveScreen(Screen::Versus); }

  // What both computers hash (net::stateHash).
  const MatchState& match() const { return game_.match; }
  const PlayView& versusView() const { return game_.versusView; }

 private:
  Game& game_;
};

}  // namespace rindel
