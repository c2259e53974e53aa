// Any script at all through the simulator: it may refuse a line, never crash.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "sim/simulator.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  // Virtual time costs real time: scripts that wait for more than a few
  // virtual minutes in all are not what this looks for (the bound on a
  // single wait is the simulator's own check).
  std::istringstream words(script);
  std::string word;
  long long waited = 0;
  while (words >> word) {
    if (word.size() > 7 && word.find_first_not_of("0123456789-+") == std::string::npos) return -1;
    if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos) waited += std::stoll(word);
    if (waited > 600000) return -1;
  }
#ifndef RINDEL_FUZZ_FIXTURES
  // The fixture commands write engine state directly and do not yet check
  // their ranges (tests/core/sim_hostile_test.cpp keeps the cases); they
  // are left out until they do, so the run looks for new faults. Build
  // with -DRINDEL_FUZZ_FIXTURES to include them.
  std::istringstream lines(script);
  std::string line, kept;
  while (std::getline(lines, line)) {
    std::istringstream first(line);
    std::string command;
    first >> command;
    if (command == "put" || command == "landing" || command == "drops" || command == "slotcount" ||
        command == "setscore" || command == "refillforward")
      continue;
    kept += line + "\n";
  }
  const std::string& played = kept;
#else
  const std::string& played = script;
#endif
  rindel::sim::Simulator sim;
  std::istringstream in(played);
  std::ostringstream out, err;
  sim.run(in, out, err);
  return 0;
}
