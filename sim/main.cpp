#include <filesystem>
#include <fstream>
#include <iostream>

#include "sim/simulator.h"

int main(int argc, char** argv) {
  std::error_code ec;
  const std::string startDir = std::filesystem::current_path(ec).string();
  rindel::sim::Simulator simulator(ec ? "." : startDir);
  if (argc > 2) {
    std::cerr << "usage: rindel-sim [SCRIPT]\n";
    return 2;
  }
  if (argc == 2) {
    std::ifstream script(argv[1]);
    if (!script) {
      std::cerr << "rindel-sim: cannot read " << argv[1] << "\n";
      return 2;
    }
    return simulator.run(script, std::cout, std::cerr);
  }
  return simulator.run(std::cin, std::cout, std::cerr);
}
