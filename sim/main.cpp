/*
 * Runs one simulator script, from the file named on the command line or else from standard input,
 * and exits with the simulator's status, or with 2 for wrong usage or an unreadable file.
 */
#include <filesystem>
#include <fstream>
#include <iostream>

#include "sim/simulator.h"

int main(int argc, char** argv) {
  if (argc > 2) {
    std::cerr << "usage: rindel-sim [SCRIPT]\n";
    return 2;
  }
  std::error_code ec;
  const std::string startDir = std::filesystem::current_path(ec).string();
  rindel::sim::Simulator simulator(ec ? "." : startDir);
  if (argc == 2) {
    // A folder or a file that cannot be read is an error, never a silent
    // empty script.
    const std::filesystem::path path(argv[1]);
    if (std::filesystem::is_directory(path, ec)) {
      std::cerr << "rindel-sim: " << argv[1] << " is a folder, not a script\n";
      return 2;
    }
    std::ifstream script(path);
    if (!script) {
      std::cerr << "rindel-sim: cannot read " << argv[1] << "\n";
      return 2;
    }
    const int status = simulator.run(script, std::cout, std::cerr);
    // A failed read can end the input just as its real end does, so it is checked after the run
    // and overrides the status.
    if (script.bad()) {
      std::cerr << "rindel-sim: reading " << argv[1] << " failed\n";
      return 2;
    }
    return status;
  }
  return simulator.run(std::cin, std::cout, std::cerr);
}
