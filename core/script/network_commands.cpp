/*
 * Replays the recorded lines of a network game, with game.networkStage as the sign that one is
 * running. `netstart` is refused while it is set, the other lines while it is not. `netend` leaves
 * the match and then shows the reason.
 */
#include "core/script/network_commands.h"

#include "core/match/network_match.h"

namespace rindel::script {

bool runNetworkCommand(Game& game, Navigation& navigation, const Command& c) {
  if (c.name == "netstart") {
    // As at the live start: on the versus screen, between rounds.
    if (game.networkStage || navigation.front() != Screen::Versus || navigation.modalOpen() ||
        isSet(game.match.roundActive)) {
      return false;
    }
    startNetworkMatch(game, game.custom);
    return true;
  }
  if (!game.networkStage) return false;
  if (c.name == "netcustom") {
    for (size_t i = 0; i < game.networkStage->grid.size(); ++i) game.networkStage->grid[i] = c.args[0].substr(i, 1);
  } else if (c.name == "netstage") {
    game.loadStage(FormId::MainForm, static_cast<int>(c.numbers[0]));
  } else if (c.name == "netkey") {
    game.playerKey(FormId::MainForm, c.args[0][0]);
  } else if (c.name == "netend") {
    game.leaveScreen(FormId::MainForm);
    navigation.backToTitle();
    endNetworkMatch(game);
    const std::string& why = c.args[0];
    const char* text = why == "peerleft" ? kNetPeerLeftText : why == "lost" ? kNetLostText : why == "desync" ? kNetDesyncText : nullptr;
    // `left`, `fault` and `refused` match none of the three texts, so those games end without a
    // message.
    if (text != nullptr) game.frontend.showMessage(text);
  }
  return true;
}

}  // namespace rindel::script
