// How fast the engine runs on the simulator's virtual clock.
#include <benchmark/benchmark.h>

#include <sstream>

#include "sim/simulator.h"

namespace {

void runScript(const std::string& script) {
  rindel::sim::Simulator sim;
  std::istringstream in(script);
  std::ostringstream out, err;
  sim.run(in, out, err);
}

// A versus round left running for an hour of virtual time: every periodic
// task of every screen keeps polling its guards.
void BM_VersusHourIdle(benchmark::State& state) {
  for (auto _ : state) runScript("wait 500\nmode versus\nstage 1\nwait 3600000\n");
}
BENCHMARK(BM_VersusHourIdle)->Unit(benchmark::kMillisecond);

// A minute of both players taking and placing as fast as the phases allow.
void BM_VersusMinuteOfPlay(benchmark::State& state) {
  std::string script = "wait 500\nmode versus\nstage 3\nwait 100\n";
  for (int i = 0; i < 100; ++i) script += "key s\nkey 5\nwait 300\nkey d\nkey 4\nkey s\nkey 5\nwait 300\n";
  for (auto _ : state) runScript(script);
}
BENCHMARK(BM_VersusMinuteOfPlay)->Unit(benchmark::kMillisecond);

}  // namespace
