#pragma once
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "core/match/game.h"

namespace rindel::sim {

struct NetPlay;

// The headless front end: the whole game on a virtual clock, driven by a
// script of commands, writing what it sees as JSON.
class Simulator : private Frontend {
 public:
  explicit Simulator(std::string startDir = ".");

  // Runs the script; returns the exit status (0 at its end or on `end`,
  // 2 on a line it does not understand).
  int run(std::istream& in, std::ostream& out, std::ostream& err);

  Game& game() { return game_; }
  const Game& game() const { return game_; }
  int64_t now() const { return game_.scheduler().now(); }

 private:
  struct Exit {
    int code;
  };
  static constexpr int64_t kNever = Scheduler::kNever;

  // Frontend
  void showResultDialog(FormId dialog) override;
  void showMessage(const std::string& text) override;
  bool openPlayer(PlayerId player, const std::string& path, std::string& error) override;
  void rewindPlayer(PlayerId player) override;
  void playPlayer(PlayerId player) override;
  void stopPlayer(PlayerId player) override;
  bool playerAtEnd(PlayerId player) override;
  bool loadHelpText(const std::string& path) override;

  // The clock: runs every task that falls due up to `waitUntil_`.
  void advance();

  // One line of the script; false at the end of the input.
  bool step();
  void execute(const std::string& line);
  void fail(const std::string& why);
  void refuse(const std::string& command);
  void event(const std::string& json);
  void soundEvent(PlayerId player, const char* op, const std::string& file = "");
  void print();

  // Versus over the network (sim/net_commands.cpp).
  void netCommand(const std::vector<std::string>& tok);
  bool netActive() const;
  bool netAdvance();
  void netRun(int64_t until, const std::function<bool()>& stop);
  void netDialog(FormId dialog);
  void netEnded();
  std::string netJson() const;

  FormId frontForm() const;
  bool modalOpen() const { return !modal_.empty(); }

  Game game_;
  int64_t waitUntil_ = 0;
  int64_t dialogsMs_ = 0;
  std::string front_ = "title";
  std::vector<FormId> modal_;
  bool closeTopResultDialog_ = false;
  std::set<std::string> failing_;
  bool musicAtEnd_ = false;
  std::vector<std::string> events_;
  std::shared_ptr<NetPlay> net_;

  std::istream* in_ = nullptr;
  std::ostream* out_ = nullptr;
  std::ostream* err_ = nullptr;
  int lineNumber_ = 0;
  std::string command_;
};

}  // namespace rindel::sim
