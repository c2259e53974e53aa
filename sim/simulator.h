#pragma once
#include <cstdint>
#include <iosfwd>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/command/commands.h"
#include "core/match/game.h"
#include "core/navigation/navigation.h"
#include "core/replay/recorder.h"
#include "core/report/event_log.h"
#include "core/script/script.h"
#include "core/script/stand_in_media.h"

namespace rindel::sim {

struct NetPlay;

// The headless front end: the whole game on a virtual clock, driven by a
// script of commands, writing what it sees as JSON. Its players are
// stand-ins that only report what they were told; its dialogs stay open
// for the virtual time the script asks for.
class Simulator : private Frontend, private command::Host {
 public:
  explicit Simulator(std::string startDir = ".");

  // Runs the script; returns the exit status (0 at its end or on `end`,
  // 2 on a line it does not understand or cannot accept).
  int run(std::istream& in, std::ostream& out, std::ostream& err);

  Game& game() { return game_; }
  const Game& game() const { return game_; }
  Navigation& navigation() { return navigation_; }
  command::Commands& commands() { return commands_; }
  int64_t now() const { return game_.scheduler().now(); }
  // Every event since the last `print` (all of them when nothing prints).
  const report::EventLog& eventLog() const { return log_; }

 private:
  struct Exit {
    int code;
  };
  static constexpr int64_t kNever = Scheduler::kNever;

  // Frontend: the stand-in players and the dialogs' own waiting.
  void showResultDialog(Screen dialog) override;
  bool openPlayer(SoundPlayer player, const std::string& path, std::string& error) override;
  void rewindPlayer(SoundPlayer player) override;
  void playPlayer(SoundPlayer player) override;
  bool playerAtEnd(SoundPlayer player) override;
  bool loadHelpText(const std::string& path) override;

  // command::Host: what the simulator adds to a command.
  void closeResultDialog(Screen form) override;
  void endProgram() override;
  command::Outcome frontEndCommand(const script::Command& c) override;

  // The clock: runs every task that falls due up to `waitUntil_`.
  void advance();

  // One line of the script; false at the end of the input.
  bool step();
  void execute(const script::Command& command);
  [[noreturn]] void fail(const std::string& why);
  void refuse() { log_.refused(command_); }
  void print();

  // The simulator's own commands.
  void doWait(const script::Command& c);
  void doDialogs(const script::Command& c);
  void doStartDir(const script::Command& c);
  void doNet(const script::Command& c);
  void doRecord(const script::Command& c);

  // `record FILE`: this run as a recording of the desktop program's kind,
  // written to the file when the script ends. Which commands it writes as
  // they are (the others reach it as what they did: a dialog's closing, a
  // network game's lines at their ticks).
  bool recordsCommand(const script::Command& c) const;
  void finishRecording();

  // Versus over the network (sim/net_commands.cpp).
  void netCommand(const std::vector<std::string>& tok);
  bool netActive() const;
  bool netStarted() const;  // a live network game was started (it may have ended)
  bool netStarting() const;  // a room created, its guest not here yet
  void netAwaitStart();
  bool netAdvance();
  void netRun(int64_t until, const std::function<bool()>& stop);
  void netDialog(Screen dialog);
  void netEnded();
  std::string netJson() const;

  report::EventLog log_;
  report::LoggedFrontend frontend_;
  Game game_;
  Navigation navigation_;
  command::Commands commands_;

  int64_t waitUntil_ = 0;
  int64_t dialogsMs_ = 0;
  bool dialogsHold_ = false;     // `dialogs hold`: result dialogs stay open until `ok`
  bool closeTopResultDialog_ = false;
  script::StandInMedia media_;  // mediafail, mediaok, musicend
  std::shared_ptr<NetPlay> net_;

  replay::Recorder recorder_;
  std::string recordPath_;
  std::vector<std::string> recordedEvents_;
  bool commandRecorded_ = false;  // the command running now is in the recording
  bool hideRefusals_ = false;  // the refusal of a command the recording leaves out

  std::istream* in_ = nullptr;
  std::ostream* out_ = nullptr;
  std::ostream* err_ = nullptr;
  int lineNumber_ = 0;
  std::string command_;
};

}  // namespace rindel::sim
