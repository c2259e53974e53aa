#pragma once
// A rindel-server process of a test's own, on 127.0.0.1 ports the test
// picks, its log read as it grows.
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "tests/net/net_process.h"

namespace rindel::testing {

struct Server {
  Server(const TempDir& dir, int port, std::vector<std::string> extra = {})
      : log(dir.file("server.log")) {
    std::vector<std::string> args{RINDEL_SERVER_PATH, "--port", std::to_string(port), "--db", dir.file("server.db")};
    args.insert(args.end(), extra.begin(), extra.end());
    process = std::make_unique<Process>(args, dir.path.string(), log, dir.file("server.err"));
    waitFor("listening on");
  }
  // Waits (at most `limitMs`) until the log holds `text` (`times` times); the log so far.
  std::string waitFor(const std::string& text, int times = 1, int limitMs = 20000) const {
    for (int i = 0; i < limitMs / 10; ++i) {
      const std::string now = readFile(log);
      int found = 0;
      for (size_t at = now.find(text); at != std::string::npos; at = now.find(text, at + 1)) ++found;
      if (found >= times) return now;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return readFile(log);
  }
  std::string log;
  std::unique_ptr<Process> process;
};

}  // namespace rindel::testing
