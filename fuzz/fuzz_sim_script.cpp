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
  // A recording is a file written where the script says, and the match
  // server's commands reach out to a server: neither is what this is for.
  for (const char* outward : {"record", "server", "room", "ladder"}) {
    if (script.find(outward) != std::string::npos) return -1;
  }
  std::istringstream words(script);
  std::string word;
  long long waited = 0;
  while (words >> word) {
    if (word.size() > 7 && word.find_first_not_of("0123456789-+") == std::string::npos) return -1;
    if (!word.empty() && word.find_first_not_of("0123456789") == std::string::npos) waited += std::stoll(word);
    if (waited > 600000) return -1;
  }
  const std::string& played = script;
  rindel::sim::Simulator sim;
  std::istringstream in(played);
  std::ostringstream out, err;
  sim.run(in, out, err);
  return 0;
}
