#pragma once
#include <cstdint>
#include <iosfwd>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/match/game.h"
#include "core/navigation/navigation.h"
#include "core/report/event_log.h"
#include "core/script/script.h"

namespace rindel::sim {

struct NetPlay;

// The headless front end: the whole game on a virtual clock, driven by a
// script of commands, writing what it sees as JSON. Its players are
// stand-ins that only report what they were told; its dialogs stay open
// for the virtual time the script asks for.
class Simulator : private Frontend {
 public:
  explicit Simulator(std::string startDir = ".");

  // Runs the script; returns the exit status (0 at its end or on `end`,
  // 2 on a line it does not understand or cannot accept).
  int run(std::istream& in, std::ostream& out, std::ostream& err);

  Game& game() { return game_; }
  const Game& game() const { return game_; }
  Navigation& navigation() { return navigation_; }
  int64_t now() const { return game_.scheduler().now(); }

 private:
  struct Exit {
    int code;
  };
  static constexpr int64_t kNever = Scheduler::kNever;
  using Handler = void (Simulator::*)(const script::Command&);
  static const std::map<std::string, Handler>& handlers();

  // Frontend: the stand-in players and the dialogs' own waiting.
  void showResultDialog(FormId dialog) override;
  bool openPlayer(PlayerId player, const std::string& path, std::string& error) override;
  void rewindPlayer(PlayerId player) override;
  void playPlayer(PlayerId player) override;
  bool playerAtEnd(PlayerId player) override;
  bool loadHelpText(const std::string& path) override;

  // The clock: runs every task that falls due up to `waitUntil_`.
  void advance();

  // One line of the script; false at the end of the input.
  bool step();
  void execute(const script::Command& command);
  [[noreturn]] void fail(const std::string& why);
  void refuse() { log_.refused(command_); }
  void print();

  // The commands, one handler each.
  void doWait(const script::Command& c);
  void doMode(const script::Command& c);
  void doLeave(const script::Command& c);
  void doEnd(const script::Command& c);
  void doStage(const script::Command& c);
  void doKey(const script::Command& c);
  void doMenu(const script::Command& c);
  void doOpen(const script::Command& c);
  void doOk(const script::Command& c);
  void doEdit(const script::Command& c);
  void doDialogs(const script::Command& c);
  void doMediaFail(const script::Command& c);
  void doMediaOk(const script::Command& c);
  void doMusicEnd(const script::Command& c);
  void doStartDir(const script::Command& c);
  void doFixture(const script::Command& c);
  void doPrint(const script::Command& c);
  void doOpponent(const script::Command& c);
  void doSession(const script::Command& c);  // sim/session_commands.h
  void doNet(const script::Command& c);

  // Versus over the network (sim/net_commands.cpp).
  void netCommand(const std::vector<std::string>& tok);
  bool netActive() const;
  bool netStarting() const;  // a room created, its guest not here yet
  void netAwaitStart();
  bool netAdvance();
  void netRun(int64_t until, const std::function<bool()>& stop);
  void netDialog(FormId dialog);
  void netEnded();
  std::string netJson() const;

  report::EventLog log_;
  report::LoggedFrontend frontend_;
  Game game_;
  Navigation navigation_;

  int64_t waitUntil_ = 0;
  int64_t dialogsMs_ = 0;
  bool dialogsHold_ = false;     // `dialogs hold`: result dialogs stay open until `ok`
  bool closeTopResultDialog_ = false;
  std::map<std::string, std::string> failing_;  // file name -> its message ("" for the usual one)
  bool musicAtEnd_ = false;
  std::shared_ptr<NetPlay> net_;

  std::istream* in_ = nullptr;
  std::ostream* out_ = nullptr;
  std::ostream* err_ = nullptr;
  int lineNumber_ = 0;
  std::string command_;
};

}  // namespace rindel::sim
