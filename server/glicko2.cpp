/*
 * Computes a player's new Glicko-2 rating, deviation and volatility from one rating period.
 * updateGlicko() moves to the internal scale, sums up the games, solves for the volatility,
 * derives the deviation and then the rating from it, and scales back. Every game is judged by the
 * values from before the period.
 */
#include "server/glicko2.h"

#include <cmath>
#include <numbers>

namespace rindel::server {
namespace {

// A rating of 1700 becomes 200 / 173.7178, about 1.151.
constexpr double kScale = 173.7178;  // from the 1500 scale to Glicko-2's own
constexpr double kEpsilon = 0.000001;

// An opponent's weight: 1 at deviation 0, less the more uncertain its rating is.
double g(double phi) { return 1 / std::sqrt(1 + 3 * phi * phi / (std::numbers::pi * std::numbers::pi)); }

double expected(double mu, double muJ, double phiJ) { return 1 / (1 + std::exp(-g(phiJ) * (mu - muJ))); }

}  // namespace

Glicko updateGlicko(const Glicko& player, const std::vector<GameResult>& games, double tau) {
  const double mu = (player.rating - 1500) / kScale;
  const double phi = player.deviation / kScale;
  const double sigma = player.volatility;
  // Without games only the deviation grows. Returning here also keeps 1 / inverseV from dividing
  // by zero.
  if (games.empty()) {
    Glicko out = player;
    out.deviation = std::sqrt(phi * phi + sigma * sigma) * kScale;
    return out;
  }
  // The estimated variance of the rating from the games alone, and the
  // improvement they suggest.
  double inverseV = 0, sum = 0;
  for (const GameResult& game : games) {
    const double muJ = (game.opponent.rating - 1500) / kScale;
    const double phiJ = game.opponent.deviation / kScale;
    const double e = expected(mu, muJ, phiJ);
    inverseV += g(phiJ) * g(phiJ) * e * (1 - e);
    sum += g(phiJ) * (game.score - e);
  }
  const double v = 1 / inverseV;
  const double delta = v * sum;

  // The new volatility: the root of f by the Illinois algorithm.
  const double a = std::log(sigma * sigma);
  const auto f = [&](double x) {
    const double ex = std::exp(x);
    const double d = phi * phi + v + ex;
    return ex * (delta * delta - phi * phi - v - ex) / (2 * d * d) - (x - a) / (tau * tau);
  };
  double A = a, B = 0;
  if (delta * delta > phi * phi + v) {
    B = std::log(delta * delta - phi * phi - v);
  } else {
    // Steps down from a until f is no longer negative, so that A and B enclose the root.
    double k = 1;
    while (f(a - k * tau) < 0) ++k;
    B = a - k * tau;
  }
  double fA = f(A), fB = f(B);
  while (std::abs(B - A) > kEpsilon) {
    const double C = A + (A - B) * fA / (fB - fA);
    const double fC = f(C);
    if (fC * fB <= 0) {
      A = B;
      fA = fB;
    } else {
      // Halving the value at the end that stayed put keeps that end from slowing convergence.
      fA /= 2;
    }
    B = C;
    fB = fC;
  }
  const double newSigma = std::exp(A / 2);
  const double phiStar = std::sqrt(phi * phi + newSigma * newSigma);
  const double newPhi = 1 / std::sqrt(1 / (phiStar * phiStar) + 1 / v);
  const double newMu = mu + newPhi * newPhi * sum;
  return {newMu * kScale + 1500, newPhi * kScale, newSigma};
}

}  // namespace rindel::server
