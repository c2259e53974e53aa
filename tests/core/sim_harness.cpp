/*
 * Runs simulator scripts in memory and parses what they print into JSON for tests to query.
 */
#include "tests/core/sim_harness.h"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "sim/simulator.h"

template class nlohmann::basic_json<>;

namespace rindel::testing {

// A passed simulator carries its game state into the next script; with null, each call starts
// fresh.
SimResult runScript(const std::string& script, sim::Simulator* simulator) {
  sim::Simulator local(".");
  sim::Simulator& sim = simulator ? *simulator : local;
  std::istringstream in(script);
  std::ostringstream out, err;
  SimResult result;
  result.exitCode = sim.run(in, out, err);
  result.errors = err.str();
  // Every output line must be one complete JSON value, since parse throws otherwise, even on a
  // blank line.
  std::istringstream lines(out.str());
  std::string line;
  while (std::getline(lines, line)) result.prints.push_back(nlohmann::json::parse(line));
  return result;
}

std::vector<nlohmann::json> eventsOf(const SimResult& result, const std::string& kind) {
  std::vector<nlohmann::json> found;
  for (const auto& p : result.prints) {
    // A const lookup never adds a missing key, so each print must hold "events".
    for (const auto& e : p["events"]) {
      if (e["event"] == kind) found.push_back(e);
    }
  }
  return found;
}

std::string dataScript(const std::string& name) {
  const std::string path = std::string(RINDEL_TEST_DATA_DIR) + "/" + name;
  std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot read the test script " + path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace rindel::testing
