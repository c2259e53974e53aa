#include "sim/simulator.h"

#include <algorithm>
#include <istream>
#include <ostream>

#include "core/report/state_json.h"
#include "core/script/fixtures.h"
#include "core/shell/shell.h"
#include "sim/opponent_commands.h"
#include "core/script/session_commands.h"

namespace rindel::sim {

Simulator::Simulator(std::string startDir)
    : log_([this] { return now(); }),
      frontend_(*this, log_),
      game_(frontend_, std::move(startDir)),
      navigation_(game_) {}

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

void Simulator::showResultDialog(FormId dialog) {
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
  navigation_.dialogClosed(dialog);
}

bool Simulator::openPlayer(PlayerId player, const std::string& path, std::string& error) {
  const auto failing = failing_.find(baseName(path));
  if (failing != failing_.end()) {
    // The same words the desktop program's players use for a missing file,
    // unless the script says what the window showed.
    error = failing->second.empty() ? "Cannot open the sound file \"" + path + "\": the file does not exist."
                                    : failing->second;
    return false;
  }
  if (player == PlayerId::MediaBgm) musicAtEnd_ = false;
  return true;
}

void Simulator::rewindPlayer(PlayerId player) {
  if (player == PlayerId::MediaBgm) musicAtEnd_ = false;
}

void Simulator::playPlayer(PlayerId player) {
  // A tune that played to its end starts again from its beginning.
  if (player == PlayerId::MediaBgm) musicAtEnd_ = false;
}

bool Simulator::playerAtEnd(PlayerId player) { return player == PlayerId::MediaBgm && musicAtEnd_; }

bool Simulator::loadHelpText(const std::string& path) { return failing_.count(baseName(path)) == 0; }

// --- output ---

// Each print is flushed, so whoever drives the simulator reads it (a room's
// code, say) while the game goes on.
void Simulator::print() { *out_ << report::stateJson(game_, navigation_, log_.take(), netJson()) << std::endl; }

// --- the script ---

int Simulator::run(std::istream& in, std::ostream& out, std::ostream& err) {
  in_ = &in;
  out_ = &out;
  err_ = &err;
  try {
    while (step()) {
    }
  } catch (const Exit& exit) {
    out.flush();
    return exit.code;
  }
  out.flush();
  return 0;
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

const std::map<std::string, Simulator::Handler>& Simulator::handlers() {
  static const std::map<std::string, Handler> table = {
      {"wait", &Simulator::doWait},
      {"mode", &Simulator::doMode},
      {"title", &Simulator::doLeave},
      {"close", &Simulator::doLeave},
      {"end", &Simulator::doEnd},
      {"stage", &Simulator::doStage},
      {"key", &Simulator::doKey},
      {"menu", &Simulator::doMenu},
      {"open", &Simulator::doOpen},
      {"ok", &Simulator::doOk},
      {"editor", &Simulator::doOk},
      {"edit", &Simulator::doEdit},
      {"dialogs", &Simulator::doDialogs},
      {"mediafail", &Simulator::doMediaFail},
      {"mediaok", &Simulator::doMediaOk},
      {"musicend", &Simulator::doMusicEnd},
      {"startdir", &Simulator::doStartDir},
      {"put", &Simulator::doFixture},
      {"landing", &Simulator::doFixture},
      {"drops", &Simulator::doFixture},
      {"setscore", &Simulator::doFixture},
      {"slotcount", &Simulator::doFixture},
      {"refillforward", &Simulator::doFixture},
      {"print", &Simulator::doPrint},
      {"cpu", &Simulator::doOpponent},
      {"cpuseed", &Simulator::doOpponent},
      {"pause", &Simulator::doSession},
      {"unlock", &Simulator::doSession},
      {"relock", &Simulator::doSession},
      {"character", &Simulator::doSession},
      {"switch", &Simulator::doSession},
      {"net", &Simulator::doNet},
      {"server", &Simulator::doNet},
      {"room", &Simulator::doNet},
      {"ladder", &Simulator::doNet},
  };
  return table;
}

void Simulator::execute(const script::Command& command) {
  command_ = command.line;
  const auto handler = handlers().find(command.name);
  if (handler == handlers().end()) fail("unknown command");
  if (command.name != "print" && netStarting()) netAwaitStart();
  if (command.name == "wait") {
    (this->*handler->second)(command);
    return;
  }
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
  (this->*handler->second)(command);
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

void Simulator::doMode(const script::Command& c) {
  if (!navigation_.chooseMode(c.args[0] == "versus" ? Screen::Versus : Screen::Training)) refuse();
}

void Simulator::doLeave(const script::Command&) {
  if (!navigation_.canLeave()) return refuse();
  if (netActive()) return netCommand({"net", "leave"});
  navigation_.leave();
}

void Simulator::doEnd(const script::Command&) {
  if (!navigation_.canEnd()) return refuse();
  throw Exit{0};
}

void Simulator::doStage(const script::Command& c) {
  if (!navigation_.canChooseStage(static_cast<int>(c.numbers[0]))) return refuse();
  if (netActive()) return netCommand({"net", "stage", c.args[0]});
  navigation_.chooseStage(static_cast<int>(c.numbers[0]));
}

void Simulator::doKey(const script::Command& c) {
  // Keys go to the screen in front; a modal screen takes them.
  if (!navigation_.keysReachGame()) return;
  if (netActive()) return netCommand({"net", "key", c.args[0]});
  game_.playerKey(navigation_.frontForm(), c.args[0][0]);
}

void Simulator::doMenu(const script::Command& c) {
  if (!navigation_.useMenu(c.args[0])) refuse();
}

void Simulator::doOpen(const script::Command& c) {
  const ModalItem* item = modalItem(c.args[0]);
  if (item == nullptr || !navigation_.open(*item)) return refuse();
  log_.dialog(item->form);
}

void Simulator::doOk(const script::Command& c) {
  const auto top = navigation_.top();
  const bool editorOnTop = top == FormId::St15Form;
  if (c.name == "editor" && !editorOnTop) {
    // The editor's OK without the editor open: only the validation runs.
    if (auto error = game_.custom.validate()) frontend_.showMessage(*error);
    return;
  }
  if (!top) return refuse();
  if (isResultDialog(*top)) {
    closeTopResultDialog_ = true;  // the dialog's loop sees it and returns
    return;
  }
  const Navigation::Closing closing = navigation_.closeTop();
  if (closing.message) {
    frontend_.showMessage(*closing.message);
    return;
  }
  log_.closed(*top);
}

void Simulator::doEdit(const script::Command& c) {
  if (!game_.custom.edit(c.args[0], c.text)) refuse();
}

void Simulator::doDialogs(const script::Command& c) {
  dialogsHold_ = c.args[0] == "hold";
  if (!dialogsHold_) dialogsMs_ = c.numbers[0];
}

void Simulator::doMediaFail(const script::Command& c) { failing_[c.args[0]] = c.text; }

void Simulator::doMediaOk(const script::Command& c) { failing_.erase(c.args[0]); }

void Simulator::doMusicEnd(const script::Command&) { musicAtEnd_ = true; }

void Simulator::doStartDir(const script::Command& c) {
  if (game_.shell.buttonsEnabled) fail("the start directory is taken before the start-up step has run");
  game_.setStartDirectory(c.text);
}

void Simulator::doFixture(const script::Command& c) {
  if (auto why = script::applyFixture(game_, navigation_, c)) fail(*why);
}

void Simulator::doPrint(const script::Command&) { print(); }

void Simulator::doOpponent(const script::Command& c) {
  std::vector<std::string> tokens{c.name};
  tokens.insert(tokens.end(), c.args.begin(), c.args.end());
  const std::optional<FormId> screen =
      navigation_.onPlayScreen() ? std::optional<FormId>(navigation_.frontForm()) : std::nullopt;
  const OpponentCommandResult result = runOpponentCommand(game_, screen, tokens);
  if (result.error) fail(*result.error);
  if (result.refused) refuse();
}

void Simulator::doSession(const script::Command& c) {
  const std::optional<FormId> front =
      navigation_.keysReachGame() ? std::optional<FormId>(navigation_.frontForm()) : std::nullopt;
  if (!script::runSessionCommand(game_, c, front)) refuse();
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
