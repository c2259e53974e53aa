#pragma once
// Runs rindel-sim scripts in-process and hands back what `print` wrote.
#include <nlohmann/json.hpp>

#include <sstream>
#include <string>
#include <vector>

#include "sim/simulator.h"

namespace rindel::testing {

struct SimResult {
  int exitCode = 0;
  std::vector<nlohmann::json> prints;
  std::string errors;

  const nlohmann::json& last() const { return prints.back(); }
  const nlohmann::json& operator[](size_t i) const { return prints.at(i); }
};

inline SimResult runScript(const std::string& script, sim::Simulator* simulator = nullptr) {
  sim::Simulator local(".");
  sim::Simulator& sim = simulator ? *simulator : local;
  std::istringstream in(script);
  std::ostringstream out, err;
  SimResult result;
  result.exitCode = sim.run(in, out, err);
  result.errors = err.str();
  std::istringstream lines(out.str());
  std::string line;
  while (std::getline(lines, line)) result.prints.push_back(nlohmann::json::parse(line));
  return result;
}

// Every event of one kind ("sound", "dialog", ...) across all prints.
inline std::vector<nlohmann::json> eventsOf(const SimResult& result, const std::string& kind) {
  std::vector<nlohmann::json> found;
  for (const auto& p : result.prints) {
    for (const auto& e : p["events"]) {
      if (e["event"] == kind) found.push_back(e);
    }
  }
  return found;
}

// A script prefix: the start-up step has run and the versus screen is in front.
inline const char* kVersusReady = "wait 500\nmode versus\n";
inline const char* kTrainingReady = "wait 500\nmode training\n";

}  // namespace rindel::testing
