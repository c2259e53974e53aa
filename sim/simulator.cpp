#include "sim/simulator.h"

#include <algorithm>
#include <charconv>
#include <istream>
#include <ostream>
#include <sstream>

#include "sim/json.h"

namespace rindel::sim {
namespace {

std::vector<std::string> split(const std::string& line) {
  std::vector<std::string> tokens;
  std::string token;
  std::istringstream in(line);
  while (std::getline(in, token, ' ')) tokens.push_back(token);
  return tokens;
}

bool toInt(const std::string& text, int64_t& value) {
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

// The modal screens `open` shows, by the menu item that opens them.
struct OpenItem {
  const char* item;
  FormId form;
  bool playScreensOnly;
};
constexpr OpenItem kOpenItems[] = {
    {"sousashow", FormId::SousaForm, false}, {"playshow", FormId::HelpForm, false},
    {"vhelpshow", FormId::VhelpForm, false}, {"tekushow", FormId::TekuForm, false},
    {"chshow", FormId::ChForm, false},       {"aboutshow", FormId::AboutBox, false},
    {"st15sl", FormId::St15Form, true},
};

bool isResultDialog(FormId form) {
  return form == FormId::Mw1Form || form == FormId::Mw2Form || form == FormId::SwForm || form == FormId::SlForm;
}

}  // namespace

Simulator::Simulator(std::string startDir) : game_(*this, std::move(startDir)) {}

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
  event("{\"t\": " + std::to_string(now()) + ", \"event\": \"dialog\", \"form\": \"" + formName(dialog) + "\"}");
  modal_.push_back(dialog);
  Scheduler& clock = game_.scheduler();
  const int64_t closeAt = clock.now() + dialogsMs_;
  const auto closing = [this] { return closeTopResultDialog_; };
  for (;;) {
    if (closeTopResultDialog_) {
      closeTopResultDialog_ = false;
      break;
    }
    if (closeAt <= waitUntil_) {
      clock.advanceTo(closeAt);
      break;
    }
    // The wait runs out with the dialog still open: the script goes on while
    // it stays open, and later waits count towards its closing.
    clock.advanceUntil(waitUntil_, closing);
    if (closeTopResultDialog_) continue;
    if (!step()) throw Exit{0};
  }
  modal_.pop_back();
  event("{\"t\": " + std::to_string(now()) + ", \"event\": \"closed\", \"form\": \"" + formName(dialog) + "\"}");
}

void Simulator::showMessage(const std::string& text) {
  event("{\"t\": " + std::to_string(now()) + ", \"event\": \"message\", \"text\": " + quote(text) + "}");
}

bool Simulator::openPlayer(PlayerId player, const std::string& path, std::string& error) {
  const std::string file = baseName(path);
  soundEvent(player, "open", file);
  if (failing_.count(file) != 0) {
    // The same words the desktop program's players use for a missing file.
    error = "Cannot open the sound file \"" + path + "\": the file does not exist.";
    return false;
  }
  if (player == PlayerId::MediaBgm) musicAtEnd_ = false;
  return true;
}

void Simulator::rewindPlayer(PlayerId player) {
  if (player == PlayerId::MediaBgm) musicAtEnd_ = false;
  soundEvent(player, "rewind");
}

void Simulator::playPlayer(PlayerId player) {
  // A tune that played to its end starts again from its beginning.
  if (player == PlayerId::MediaBgm) musicAtEnd_ = false;
  soundEvent(player, "play");
}

void Simulator::stopPlayer(PlayerId player) { soundEvent(player, "stop"); }

bool Simulator::playerAtEnd(PlayerId player) { return player == PlayerId::MediaBgm && musicAtEnd_; }

bool Simulator::loadHelpText(const std::string& path) { return failing_.count(baseName(path)) == 0; }

// --- events and output ---

void Simulator::event(const std::string& json) { events_.push_back(json); }

void Simulator::soundEvent(PlayerId player, const char* op, const std::string& file) {
  std::string json = "{\"t\": " + std::to_string(now()) + ", \"event\": \"sound\", \"player\": \"" +
                     playerName(player) + "\", \"op\": \"" + op + "\"";
  if (!file.empty()) json += ", \"file\": " + quote(file);
  event(json + "}");
}

void Simulator::refuse(const std::string& command) {
  event("{\"t\": " + std::to_string(now()) + ", \"event\": \"refused\", \"command\": " + quote(command) + "}");
}

void Simulator::print() {
  std::string modal = "[";
  for (size_t i = 0; i < modal_.size(); ++i) modal += (i ? ", \"" : "\"") + std::string(formName(modal_[i])) + "\"";
  modal += "]";
  std::string events = "[";
  for (size_t i = 0; i < events_.size(); ++i) events += (i ? ", " : "") + events_[i];
  events += "]";
  events_.clear();
  *out_ << "{\"t\": " << now() << ", \"front\": " << quote(front_)
        << ", \"buttonsEnabled\": " << (game_.shell.buttonsEnabled ? 1 : 0)
        << ", \"animationPhase\": " << game_.shell.animationPhase << ", \"modal\": " << modal
        << ", \"versus\": " << versusJson(game_) << ", \"training\": " << trainingJson(game_)
        << ", \"editor\": " << editorJson(game_) << netJson() << ", \"events\": " << events << "}\n";
}

FormId Simulator::frontForm() const {
  if (front_ == "versus") return FormId::MainForm;
  if (front_ == "training") return FormId::SubForm;
  return FormId::MenuForm;
}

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
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.empty() || line[0] == '#') return true;
  execute(line);
  return true;
}

void Simulator::fail(const std::string& why) {
  *err_ << "line " << lineNumber_ << ": " << why << ": " << command_ << "\n";
  out_->flush();
  throw Exit{2};
}

void Simulator::execute(const std::string& line) {
  command_ = line;
  const std::vector<std::string> tok = split(line);
  const std::string& cmd = tok[0];
  auto argc = [&](size_t n) {
    if (tok.size() != n + 1) fail("expected " + std::to_string(n) + " argument(s)");
  };
  auto number = [&](size_t i) {
    int64_t v = 0;
    if (i >= tok.size() || !toInt(tok[i], v)) fail("expected a number");
    return v;
  };
  const bool onPlayScreen = front_ != "title";
  const FormId screen = frontForm();

  if (cmd == "wait") {
    argc(1);
    const int64_t ms = number(1);
    if (ms < 0) fail("a wait cannot go back in time");
    waitUntil_ = now() + ms;
    // Outside a dialog the wait runs the clock here; inside one, the dialog's
    // own loop goes on counting.
    if (!modalOpen() || !isResultDialog(modal_.back())) {
      advance();
    }
    return;
  }
  // Any other command takes no time of its own, but a dialog it opens stays
  // open for its full time.
  const int64_t savedWait = waitUntil_;
  struct Restore {
    int64_t& target;
    int64_t value;
    bool nested;
    ~Restore() {
      if (!nested) target = value;
    }
  } restore{waitUntil_, savedWait, modalOpen()};
  if (!modalOpen()) waitUntil_ = kNever;

  if (cmd == "print") {
    argc(0);
    print();
  } else if (cmd == "mode") {
    argc(1);
    if (tok[1] != "versus" && tok[1] != "training") fail("unknown mode");
    if (front_ != "title" || !game_.shell.buttonsEnabled || modalOpen()) return refuse(line);
    if (tok[1] == "versus") {
      game_.two1Click();
    } else {
      game_.one1Click();
    }
    front_ = tok[1];
  } else if (cmd == "title" || cmd == "close") {
    argc(0);
    if (!onPlayScreen || modalOpen()) return refuse(line);
    if (netActive()) return netCommand({"net", "leave"});
    game_.leaveScreen(screen);
    front_ = "title";
  } else if (cmd == "end") {
    argc(0);
    // The title's button is disabled until the start-up step has run, and a
    // modal screen keeps the one beneath out of reach.
    if (modalOpen() || (!onPlayScreen && !game_.shell.buttonsEnabled)) return refuse(line);
    throw Exit{0};
  } else if (cmd == "stage") {
    argc(1);
    const int64_t n = number(1);
    if (n < 1 || n > 15) fail("no such stage");
    if (!onPlayScreen || modalOpen() || !game_.stageEnabled(screen, static_cast<int>(n))) return refuse(line);
    if (netActive()) return netCommand({"net", "stage", tok[1]});
    game_.loadStage(screen, static_cast<int>(n));
  } else if (cmd == "key") {
    if (tok.size() != 2 || tok[1].size() != 1) fail("expected exactly one character");
    if (modalOpen() || !onPlayScreen) return;  // keys go to the screen in front
    if (netActive()) return netCommand({"net", "key", tok[1]});
    game_.keyPress(screen, tok[1][0]);
  } else if (cmd == "menu") {
    argc(1);
    const std::string& name = tok[1];
    const bool player = name == "playP1" || name == "playP2";
    if (!player && name != "bon1" && name != "boff1" && name != "won1" && name != "woff1") fail("unknown menu item");
    if (!onPlayScreen || modalOpen() || (player && screen != FormId::SubForm)) return refuse(line);
    if (name == "bon1") game_.bon1Click(screen);
    if (name == "boff1") game_.boff1Click(screen);
    if (name == "won1") game_.won1Click(screen);
    if (name == "woff1") game_.woff1Click(screen);
    if (name == "playP1") game_.playP1Click();
    if (name == "playP2") game_.playP2Click();
  } else if (cmd == "open") {
    argc(1);
    const OpenItem* item = nullptr;
    for (const OpenItem& candidate : kOpenItems) {
      if (tok[1] == candidate.item) item = &candidate;
    }
    if (item == nullptr) fail("unknown menu item");
    if (modalOpen() || (item->playScreensOnly && !onPlayScreen)) return refuse(line);
    modal_.push_back(item->form);
    event("{\"t\": " + std::to_string(now()) + ", \"event\": \"dialog\", \"form\": \"" + formName(item->form) + "\"}");
  } else if (cmd == "ok" || (cmd == "editor" && tok.size() == 2 && tok[1] == "ok")) {
    if (cmd == "ok") argc(0);
    const bool editorOnTop = modalOpen() && modal_.back() == FormId::St15Form;
    if (cmd == "editor" || editorOnTop) {
      // OK runs the validation; the editor closes only when every input passes.
      if (auto error = game_.custom.validate()) {
        showMessage(*error);
        return;
      }
      if (!editorOnTop) return;
    }
    if (!modalOpen()) return refuse(line);
    const FormId top = modal_.back();
    if (isResultDialog(top)) {
      closeTopResultDialog_ = true;  // the dialog's loop sees it and returns
      return;
    }
    modal_.pop_back();
    event("{\"t\": " + std::to_string(now()) + ", \"event\": \"closed\", \"form\": \"" + formName(top) + "\"}");
  } else if (cmd == "edit") {
    if (tok.size() < 2) fail("expected an input name");
    const std::string& name = tok[1];
    if (game_.custom.input(name) == nullptr) fail("unknown input");
    const size_t textStart = cmd.size() + 1 + name.size() + 1;
    const std::string text = line.size() > textStart ? line.substr(textStart) : std::string();
    if (!game_.custom.edit(name, text)) refuse(line);
  } else if (cmd == "dialogs") {
    argc(1);
    dialogsMs_ = number(1);
    if (dialogsMs_ < 0) fail("a dialog cannot stay open for negative time");
  } else if (cmd == "mediafail" || cmd == "mediaok") {
    argc(1);
    if (cmd == "mediafail") {
      failing_.insert(tok[1]);
    } else {
      failing_.erase(tok[1]);
    }
  } else if (cmd == "musicend") {
    argc(0);
    musicAtEnd_ = true;
  } else if (cmd == "put" || cmd == "landing" || cmd == "drops" || cmd == "setscore" || cmd == "slotcount" ||
             cmd == "refillforward") {
    if (tok.size() < 2 || (tok[1] != "A" && tok[1] != "B")) fail("expected side A or B");
    const bool training = front_ == "training";
    if (training && tok[1] == "B") fail("the training screen has side A only");
    Side side = training ? game_.trainingSide() : game_.versusSide(tok[1] == "A" ? 0 : 1);
    auto inRange = [&](int64_t v, int64_t lo, int64_t hi) {
      if (v < lo || v > hi) fail("out of range");
      return static_cast<int>(v);
    };
    if (cmd == "put") {
      argc(4);
      side.st.board.at(inRange(number(2), 1, 6), inRange(number(3), 1, 10)) = static_cast<int32_t>(number(4));
      side.renderBoard();
    } else if (cmd == "landing") {
      argc(3);
      side.st.landing(inRange(number(2), 1, 6)) = static_cast<int32_t>(number(3));
    } else if (cmd == "drops") {
      argc(3);
      side.st.drops(inRange(number(2), 1, 6)) = static_cast<int32_t>(number(3));
    } else if (cmd == "setscore") {
      argc(2);
      side.st.score = static_cast<int32_t>(number(2));
      side.view.score = std::to_string(side.st.score);
    } else if (cmd == "slotcount") {
      argc(3);
      side.st.supply.count(inRange(number(2), 1, 6)) = static_cast<int32_t>(number(3));
    } else {
      argc(2);
      side.st.supply.refillForward = static_cast<int32_t>(number(2));
    }
  } else if (cmd == "net") {
    netCommand(tok);
  } else {
    fail("unknown command");
  }
}

}  // namespace rindel::sim
