#pragma once
// Runs rindel-sim scripts in-process and hands back what `print` wrote.
// The JSON type is instantiated once, in sim_harness.cpp, and the scripts
// are parsed there: every test file including this only reads the result.
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace rindel::sim {
class Simulator;
}

extern template class nlohmann::basic_json<>;

namespace rindel::testing {

struct SimResult {
  int exitCode = 0;
  std::vector<nlohmann::json> prints;
  std::string errors;

  const nlohmann::json& last() const { return prints.back(); }
  const nlohmann::json& operator[](size_t i) const { return prints.at(i); }
};

// Runs the script in `simulator` (a fresh one when none is given).
SimResult runScript(const std::string& script, sim::Simulator* simulator = nullptr);

// Every event of one kind ("sound", "dialog", ...) across all prints.
std::vector<nlohmann::json> eventsOf(const SimResult& result, const std::string& kind);

// The text of a script kept under tests/data/ (`name` relative to it).
std::string dataScript(const std::string& name);

// A script prefix: the start-up step has run and the versus screen is in front.
inline const char* kVersusReady = "wait 500\nmode versus\n";
inline const char* kTrainingReady = "wait 500\nmode training\n";

}  // namespace rindel::testing
