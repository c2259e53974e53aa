#pragma once
#include <cstdint>

#include "core/match/game.h"

namespace rindel::net {

// A fingerprint of everything that decides the versus game from here on:
// the round flags, both sides' whole state and the labels the
// players read. The sound switches are each player's own and stay out.
// FNV-1a over the fields in a fixed order, so equal games give equal
// numbers on any two computers.
uint64_t stateHash(const MatchState& match, const PlayView& versus);
inline uint64_t stateHash(const Game& game) { return stateHash(game.match, game.versusView); }

}  // namespace rindel::net
