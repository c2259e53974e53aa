// How long the computer player thinks per decision, at each level, on the
// positions of real games. It runs inside a 50 ms clock tick, so it must
// stay far below the tick (the goal: under 2 ms at level 3).
#include <benchmark/benchmark.h>

#include <chrono>
#include <sstream>
#include <vector>

#include "core/opponent/opponent.h"
#include "sim/simulator.h"

namespace {

using rindel::opponent::Seat;
using rindel::opponent::Sight;

// What both players saw at every key they pressed in a few level-3 rounds:
// WHAT phases with six offers and WHERE phases with a piece in hand.
const std::vector<Sight>& positions() {
  static const std::vector<Sight> sights = [] {
    std::vector<Sight> seen;
    rindel::sim::Simulator sim;
    rindel::Game& game = sim.game();
    game.opponents.onPress = [&](Seat seat, char) { seen.push_back(rindel::opponent::look(game, seat)); };
    std::string script = "wait 500\nmode versus\ndialogs 2000\ncpuseed 5\ncpu A 3\ncpu B 3\n";
    for (int stage : {1, 5, 9, 13}) script += "stage " + std::to_string(stage) + "\nwait 120000\n";
    std::istringstream in(script);
    std::ostringstream out, err;
    sim.run(in, out, err);
    return seen;
  }();
  return sights;
}

void BM_OpponentDecision(benchmark::State& state) {
  const int level = static_cast<int>(state.range(0));
  const std::vector<Sight>& sights = positions();
  rindel::opponent::Rng rng(1);
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(rindel::opponent::choose(sights[i], level, rng));
    i = (i + 1) % sights.size();
  }
  state.counters["positions"] = static_cast<double>(sights.size());
}
BENCHMARK(BM_OpponentDecision)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);

// The position of those games that took level 3 longest to think about.
void BM_OpponentSlowestDecision(benchmark::State& state) {
  const std::vector<Sight>& sights = positions();
  rindel::opponent::Rng rng(1);
  size_t slowest = 0;
  double longest = 0;
  for (size_t i = 0; i < sights.size(); ++i) {
    const auto start = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(rindel::opponent::choose(sights[i], 3, rng));
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (took > longest) {
      longest = took;
      slowest = i;
    }
  }
  for (auto _ : state) benchmark::DoNotOptimize(rindel::opponent::choose(sights[slowest], 3, rng));
}
BENCHMARK(BM_OpponentSlowestDecision)->Unit(benchmark::kMicrosecond);

}  // namespace
