#include "sim/simulator.h"

#include <algorithm>
#include <fstream>
#include <istream>
#include <ostream>

#include "core/report/state_json.h"
#include "core/script/fixtures.h"
#include "core/shell/shell.h"

namespace rindel::sim {

Simulator::Simulator(std::string startDir)
    : log_([this] { return now(); }),
      frontend_(*this, log_),
      game_(frontend_, std::move(startDir)),
      navigation_(game_),
      commands_(game_, navigation_, log_, *this) {}

// --- the clock ---

void Simulator::advance() {
  if (netAdvance()) return;
  // A wait typed while a dialog opened inside this one was open moves the
  // end further on; the clock goes on until the latest end.
  Scheduler& clock = game_.scheduler();
  do {
    clock.advanceTo(waitUntil_);
  } while (waitUntil_ != kNever && clock.now() < waitUntil_);
}

// --- Frontend ---

void Simulator::showResultDialog(Screen dialog) {
  if (netActive()) return netDialog(dialog);
  navigation_.dialogShown(dialog);
  Scheduler& clock = game_.scheduler();
  const int64_t closeAt = dialogsHold_ ? kNever : clock.now() + dialogsMs_;
  const auto closing = [this] { return closeTopResultDialog_; };
  for (;;) {
    if (closeTopResultDialog_) {
      closeTopResultDialog_ = false;
      break;
    }
    // A command other than `wait` takes no time of its own; a held dialog
    // then hands the script on at once.
    const int64_t until = waitUntil_ == kNever && dialogsHold_ ? clock.now() : waitUntil_;
    if (closeAt <= until) {
      clock.advanceTo(closeAt);
      break;
    }
    // The wait runs out with the dialog still open: the script goes on while
    // it stays open, and later waits count towards its closing.
    clock.advanceUntil(until, closing);
    if (closeTopResultDialog_) continue;
    if (!step()) throw Exit{0};
  }
  // However it closed (its time ran out, `ok`), the recording closes it here.
  recorder_.note(now(), "ok");
  navigation_.dialogClosed(dialog);
}

bool Simulator::openPlayer(SoundPlayer player, const std::string& path, std::string& error) {
  return media_.open(player, path, error);
}

void Simulator::rewindPlayer(SoundPlayer player) { media_.rewound(player); }

void Simulator::playPlayer(SoundPlayer player) { media_.played(player); }

bool Simulator::playerAtEnd(SoundPlayer player) { return media_.atEnd(player); }

bool Simulator::loadHelpText(const std::string& path) { return media_.helpTextLoads(path); }

// --- output ---

// Each print is flushed, so whoever drives the simulator reads it (a room's
// code, say) while the game goes on.
void Simulator::print() { *out_ << report::stateJson(game_, navigation_, log_.take(), netJson()) << std::endl; }

// --- the script ---

int Simulator::run(std::istream& in, std::ostream& out, std::ostream& err) {
  in_ = &in;
  out_ = &out;
  err_ = &err;
  int status = 0;
  try {
    while (step()) {
    }
  } catch (const Exit& exit) {
    status = exit.code;
  }
  finishRecording();
  out.flush();
  return status;
}

bool Simulator::step() {
  std::string line;
  if (!std::getline(*in_, line)) return false;
  ++lineNumber_;
  script::ParseResult parsed = script::parseLine(line, lineNumber_);
  if (auto* error = std::get_if<script::ParseError>(&parsed)) {
    command_ = error->line;
    fail(error->why);
  }
  if (auto* command = std::get_if<script::Command>(&parsed)) execute(*command);
  return true;
}

void Simulator::fail(const std::string& why) {
  *err_ << "line " << lineNumber_ << ": " << why << ": " << command_ << "\n";
  out_->flush();
  throw Exit{2};
}

void Simulator::execute(const script::Command& command) {
  command_ = command.line;
  // A room was created: whatever the script does next (but print, which
  // shows the code) waits for its guest.
  if (command.name != "print" && netStarting()) netAwaitStart();
  // A command the recording leaves out leaves its refusal out too.
  struct Hidden {
    bool& flag;
    bool saved;
    ~Hidden() { flag = saved; }
  } hidden{hideRefusals_, hideRefusals_};
  const bool recorded = recordsCommand(command);
  hideRefusals_ = recorder_.active() && !recorded;
  if (recorded) recorder_.note(now(), command.line);
  if (command.name == "wait") return doWait(command);
  // Any other command takes no time of its own, but a dialog it opens stays
  // open for its full time.
  const bool nested = navigation_.modalOpen();
  const int64_t savedWait = waitUntil_;
  if (!nested) waitUntil_ = kNever;
  struct Restore {
    int64_t& target;
    int64_t value;
    bool nested;
    ~Restore() {
      if (!nested) target = value;
    }
  } restore{waitUntil_, savedWait, nested};
  const command::Outcome outcome = commands_.run(command);
  if (outcome.kind == command::Outcome::Kind::Error) fail(outcome.error);
}

// --- command::Host ---

void Simulator::closeResultDialog(Screen) {
  closeTopResultDialog_ = true;  // the dialog's loop sees it and returns
}

void Simulator::endProgram() { throw Exit{0}; }

command::Outcome Simulator::frontEndCommand(const script::Command& c) {
  const std::string& name = c.name;
  if (media_.take(c)) return command::Outcome::done();
  if (name == "dialogs") {
    doDialogs(c);
  } else if (name == "startdir") {
    doStartDir(c);
  } else if (name == "print") {
    print();
  } else if (name == "net" || name == "server" || name == "room" || name == "ladder") {
    doNet(c);
  } else if (name == "record") {
    doRecord(c);
  } else {
    fail("unknown command");
  }
  return command::Outcome::done();
}

void Simulator::doWait(const script::Command& c) {
  const int64_t ms = c.numbers[0];
  if (ms > kNever - 1 - now()) fail("the wait runs past the end of time");
  waitUntil_ = now() + ms;
  // Outside a dialog the wait runs the clock here; inside one, the dialog's
  // own loop goes on counting.
  const auto top = navigation_.top();
  if (!top || !isResultDialog(*top)) advance();
}

void Simulator::doDialogs(const script::Command& c) {
  dialogsHold_ = c.args[0] == "hold";
  if (!dialogsHold_) dialogsMs_ = c.numbers[0];
}

void Simulator::doStartDir(const script::Command& c) {
  if (game_.shell.buttonsEnabled) fail("the start directory is taken before the start-up step has run");
  game_.setStartDirectory(c.text);
}

void Simulator::doRecord(const script::Command& c) {
  if (recorder_.active() || now() != 0) fail("a recording starts before the clock moves");
  recordPath_ = c.text;
  recorder_.start(game_.startDirectory(), "rindel-sim");
  recordedEvents_.clear();
  log_.onEvent = [this](const std::string& json, report::EventLog::Kind kind) {
    using Kind = report::EventLog::Kind;
    if (kind == Kind::Network || (kind == Kind::Refusal && hideRefusals_) || !recorder_.active()) return;
    if (recordedEvents_.size() >= report::EventLog::kMaxEvents) {
      recordedEvents_.erase(recordedEvents_.begin(), recordedEvents_.begin() + report::EventLog::kMaxEvents / 2);
    }
    recordedEvents_.push_back(json);
  };
}

bool Simulator::recordsCommand(const script::Command& c) const {
  if (!recorder_.active()) return false;
  // Time, output and the network are the live run's own; a result dialog's
  // closing is written when it closes, however it closed.
  static const char* const kNever[] = {"wait", "print", "dialogs", "net", "server", "room", "ladder", "record", "end"};
  for (const char* name : kNever) {
    if (c.name == name) return false;
  }
  const auto top = navigation_.top();
  if (c.name == "ok" && top && isResultDialog(*top)) return false;
  // A live network game writes its own lines; the replay's would move this
  // computer alone and are refused.
  if (netStarted() && command::Commands::isNetworkLine(c.name)) return false;
  // While it runs, the keys, the stage and leaving become the game's own
  // lines at their ticks (a computer player's presses too). Every other
  // command is written as it is: the replay holds the round's rules from
  // `netstart` on, so what the live round refused is refused there alike.
  static const char* const kNetworkOwn[] = {"key", "stage", "title", "close"};
  if (netActive()) {
    for (const char* name : kNetworkOwn) {
      if (c.name == name) return false;
    }
  }
  return true;
}

void Simulator::finishRecording() {
  if (!recorder_.active()) return;
  const std::string script = recorder_.finish(now(), report::stateJson(game_, navigation_, recordedEvents_));
  std::ofstream file(recordPath_, std::ios::binary | std::ios::trunc);
  file << script;
  if (!file) *err_ << "rindel-sim: cannot write the recording " << recordPath_ << "\n";
}

void Simulator::doNet(const script::Command& c) {
  // `server URL` and `room ...` are network commands too.
  if (c.name == "ladder") return netCommand({"net", "ladder"});
  std::vector<std::string> tokens{"net", c.args[0]};
  if (c.name != "net") tokens = {"net", c.name, c.args[0]};
  if (!c.text.empty()) {
    size_t start = 0;
    for (;;) {
      const size_t space = c.text.find(' ', start);
      tokens.push_back(c.text.substr(start, space == std::string::npos ? std::string::npos : space - start));
      if (space == std::string::npos) break;
      start = space + 1;
    }
  }
  netCommand(tokens);
}

}  // namespace rindel::sim
