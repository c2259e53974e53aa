#pragma once
#include <vector>

namespace rindel::server {

// Glicko-2 ratings (Mark Glickman's system): a rating, how sure it is (the
// deviation) and how erratic the player is (the volatility), on the usual
// 1500 scale. Every rated match is one rating period for both players.
struct Glicko {
  double rating = 1500;
  double deviation = 350;
  double volatility = 0.06;
};

struct GameResult {
  Glicko opponent;
  double score;  // 1 a win, 0.5 a draw, 0 a loss
};

inline constexpr double kGlickoTau = 0.5;  // how fast volatility may move

// The player's rating after the period of these games (none: only the
// deviation grows).
Glicko updateGlicko(const Glicko& player, const std::vector<GameResult>& games, double tau = kGlickoTau);

}  // namespace rindel::server
