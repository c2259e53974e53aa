// How fast the engine runs on the simulator's virtual clock.
#include <benchmark/benchmark.h>

#include <sstream>

#include "core/board/board.h"
#include "sim/simulator.h"

namespace {

void runScript(const std::string& script) {
  rindel::sim::Simulator sim;
  std::istringstream in(script);
  std::ostringstream out, err;
  sim.run(in, out, err);
}

void runScript(rindel::sim::Simulator& sim, const std::string& script) {
  std::istringstream in(script);
  std::ostringstream out, err;
  sim.run(in, out, err);
}

// Virtual seconds of play per second of real time, for the table.
void reportVirtualRate(benchmark::State& state, double virtualSecondsPerRun) {
  state.counters["virtual_s_per_s"] =
      benchmark::Counter(virtualSecondsPerRun * double(state.iterations()), benchmark::Counter::kIsRate);
}

// A versus round left running for an hour of virtual time: every periodic
// task of every screen keeps polling its guards.
void BM_VersusHourIdle(benchmark::State& state) {
  for (auto _ : state) runScript("wait 500\nmode versus\nstage 1\nwait 3600000\n");
  reportVirtualRate(state, 3600.5);
}
BENCHMARK(BM_VersusHourIdle)->Unit(benchmark::kMillisecond);

// A minute of both players taking and placing as fast as the phases allow.
void BM_VersusMinuteOfPlay(benchmark::State& state) {
  std::string script = "wait 500\nmode versus\nstage 3\nwait 100\n";
  for (int i = 0; i < 100; ++i) script += "key s\nkey 5\nwait 300\nkey d\nkey 4\nkey s\nkey 5\nwait 300\n";
  for (auto _ : state) runScript(script);
  reportVirtualRate(state, 60.6);
}
BENCHMARK(BM_VersusMinuteOfPlay)->Unit(benchmark::kMillisecond);

// A round under way with both boards full to the top: nine rows of mixed
// pieces (a mirror in every column), no run ready to clear.
struct BusyRound {
  rindel::sim::Simulator sim;
  rindel::SideState saved;
  BusyRound() {
    runScript(sim, "wait 500\nmode versus\nstage 1\nwait 100\n");
    for (rindel::SideState* side : {&sim.game().match.sideA, &sim.game().match.sideB}) {
      for (int c = 1; c <= rindel::kColumns; ++c) {
        for (int r = 1; r <= 9; ++r) side->board.at(c, r) = r == 5 ? rindel::MirrorUp + c % 4 : 1 + (c + 2 * r) % 5;
        side->landing(c) = 10;
      }
    }
    saved = sim.game().match.sideA;
  }
};

// One pass of a board rule over a busy board; the board is put back before
// each pass (a copy of 60 cells), so every pass sees the same work.
template <void (*Pass)(rindel::Side&)>
void BM_BoardPass(benchmark::State& state) {
  BusyRound round;
  rindel::Side side = round.sim.game().versusSide(0);
  for (auto _ : state) {
    side.st = round.saved;
    Pass(side);
    benchmark::DoNotOptimize(side.st.board.cells.data());
  }
}
BENCHMARK(BM_BoardPass<rindel::gravityPass>)->Name("BM_BoardPass/gravity");
BENCHMARK(BM_BoardPass<rindel::mirrorPass>)->Name("BM_BoardPass/mirrors");
BENCHMARK(BM_BoardPass<rindel::columnRunPass>)->Name("BM_BoardPass/column_runs");
BENCHMARK(BM_BoardPass<rindel::rowRunPass>)->Name("BM_BoardPass/row_runs");
BENCHMARK(BM_BoardPass<rindel::dropPass>)->Name("BM_BoardPass/drops");

// One 100 ms step of the game's clock in a versus round on busy boards:
// every task of both sides that falls due (through the simulator, whose
// front end the tasks talk to; parsing the line is a small part of it).
void BM_VersusTick(benchmark::State& state) {
  BusyRound round;
  const std::string step = "wait 100\n";
  for (auto _ : state) {
    std::istringstream in(step);
    std::ostringstream out, err;
    round.sim.run(in, out, err);
  }
}
BENCHMARK(BM_VersusTick);

}  // namespace
