#pragma once
#include "core/match/game.h"
#include "core/navigation/navigation.h"
#include "core/script/script.h"

namespace rindel::script {

// The lines a network game leaves in this computer's recording, each at the
// virtual time it took effect here (the tick's own time), so that the
// recording replays the whole game with no network and no other computer:
//   netstart ROLE D   the game with the other computer began (this computer
//                     was the host or the guest, input delay D): a fresh match
//   netcustom DIGITS  the custom stage both play, the host's: 48 digits 1..9,
//                     slot by slot; held for this game only
//   netstage N        the host's stage choice took effect
//   netkey C          a key of either side took effect: a, d, s (side A, the
//                     host) or 4, 6, 5 (side B, the guest)
//   netend WHY        the game ended: left (this computer's player left),
//                     peerleft, lost (the line) or desync; both are back at
//                     the title, with the message the player read
// A result dialog of the game closing on both computers is an `ok`. False
// when the command is refused (no network game in the replay, or one already).
bool runNetworkCommand(Game& game, Navigation& navigation, const Command& command);

}  // namespace rindel::script
