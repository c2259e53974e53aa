// The page plays no network versus through the simulator's ENet layer: these
// stand in for sim/net_commands.cpp, and a `net` line is refused as a bad one.
#include "sim/simulator.h"

namespace rindel::sim {

struct NetPlay {};

bool Simulator::netActive() const { return false; }
std::string Simulator::netJson() const { return ""; }
void Simulator::netCommand(const std::vector<std::string>&) { fail("network play is not part of this build"); }
void Simulator::netRun(int64_t, const std::function<bool()>&) {}
bool Simulator::netAdvance() { return false; }
void Simulator::netEnded() {}
void Simulator::netDialog(FormId) {}

}  // namespace rindel::sim
