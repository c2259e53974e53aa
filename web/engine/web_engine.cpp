// The page's engine: the game on the page's clock, every command carried
// out by the engine's command layer, as rindel-sim and the window's replays
// do. The page sends command lines one at a time and reads the state between
// them, as `print` would write it. While a result dialog is open the game
// waits inside it, as it does in the window; here that wait suspends the
// engine (Asyncify) until the page sends the next line, OK or a wait.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/command/commands.h"
#include "core/match/game.h"
#include "core/navigation/navigation.h"
#include "core/replay/recorder.h"
#include "core/report/event_log.h"
#include "core/report/state_json.h"
#include "core/script/script.h"
#include "core/script/stand_in_media.h"
#include "core/shell/shell.h"

extern "C" {
// web/engine/lines.js: writes the next line the page sent into `buffer`
// (at most `capacity` - 1 bytes and a NUL); suspends the engine until there
// is one.
int rindel_next_line(char* buffer, int capacity);
}

namespace {

using namespace rindel;

// Where the page's game says it started: a recording replays from the same.
constexpr const char* kStartDir = "/rindel";
// A line longer than this is cut; no command of the language comes near it.
constexpr int kLineCapacity = 4096;
constexpr int64_t kNever = Scheduler::kNever;

std::string nextLine() {
  static char buffer[kLineCapacity];
  rindel_next_line(buffer, kLineCapacity);
  return std::string(buffer, strnlen(buffer, kLineCapacity));
}

// What the page adds to the engine: its clock (the `wait` lines), result
// dialogs that stay open until the player closes them, and stand-ins for
// the players (the page plays the sounds the events name). The recording
// of the session is made here, each input at the moment it arrives.
class PageEngine final : private Frontend, private command::Host {
 public:
  PageEngine()
      : log_([this] { return now(); }),
        frontend_(*this, log_),
        game_(frontend_, kStartDir),
        navigation_(game_),
        commands_(game_, navigation_, log_, *this) {
    game_.scheduler().afterTask = [this](Screen) { touched_ = true; };
  }

  // One line from the page. The page's own lines are well formed; a replay
  // was checked whole before it plays (rindel_check_replay). A line that
  // cannot apply all the same is dropped, as a refusal is.
  void take(const std::string& line) {
    script::ParseResult parsed = script::parseLine(line, 1);
    auto* command = std::get_if<script::Command>(&parsed);
    if (command == nullptr) return;
    touched_ = true;
    if (recording_ && isInput(*command)) recorder_.note(now(), line);
    if (command->name == "wait") return wait(command->numbers[0]);
    // A command takes no time of its own; a result dialog it opens stays
    // open (its loop reads on) and the clock stands until the next wait.
    const bool nested = navigation_.modalOpen();
    const int64_t saved = waitUntil_;
    if (!nested) waitUntil_ = kNever;
    commands_.run(*command);
    if (!nested) waitUntil_ = saved;
  }

  int64_t now() const { return game_.scheduler().now(); }
  // When the next task falls due that can change what the page shows or
  // plays: one of the screen in front, of a screen open on it, or the
  // tune's loop. The other screens' tasks run at their own times all the
  // same, on the way to the next one (an input brings them up to date first).
  int64_t nextSeen() const {
    const Screen front = navigation_.front();
    const std::vector<Screen>& open = navigation_.modal();
    return game_.scheduler().nextDue([&](Screen form) {
      return form == front || form == Screen::Pictures || std::find(open.begin(), open.end(), form) != open.end();
    });
  }

  // The state as `print` writes it, without the events.
  std::string state() const { return report::stateJson(game_, navigation_, {}); }

  // How many times what the page shows has changed: the state but its time.
  // A line or a task may have changed it; only then is it written again.
  int revision() {
    if (!touched_) return revision_;
    touched_ = false;
    std::string state = this->state();
    const size_t time = std::min(state.find(','), state.size());  // `{"t": N, ...`: the time comes first
    if (std::string_view(state).substr(time) != std::string_view(shown_).substr(shownTime_)) {
      shown_ = std::move(state);
      shownTime_ = time;
      ++revision_;
    }
    return revision_;
  }
  const std::string& shownState() {
    revision();
    return shown_;
  }

  // The events since the last call. The log keeps every event of the
  // session (the recording's final state lists them), dropping its oldest
  // half when full.
  std::string newEvents() {
    const auto& events = log_.events();
    if (events.size() < delivered_) delivered_ -= std::min(delivered_, report::EventLog::kMaxEvents / 2);
    std::string list;
    for (size_t i = delivered_; i < events.size(); ++i) list += (list.empty() ? "" : ", ") + events[i];
    delivered_ = events.size();
    return "[" + list + "]";
  }
  size_t pendingEvents() const { return log_.events().size() != delivered_; }

  void startRecording(const std::string& date) {
    recorder_.start(kStartDir, date);
    recording_ = true;
  }
  // The recording up to now, ending with the final state as `print` would
  // write it; the recording itself goes on.
  std::string recording() const {
    replay::Recorder copy = recorder_;
    return copy.finish(now(), report::stateJson(game_, navigation_, log_.events()));
  }

 private:
  static bool isInput(const script::Command& c) {
    return c.name != "wait" && c.name != "print" && c.name != "dialogs" && c.name != "startdir";
  }

  // `wait N`: the clock runs N ms. Inside a result dialog its own loop runs
  // it; a wait typed there moves the end of one it interrupted further on.
  void wait(int64_t ms) {
    waitUntil_ = ms > kNever - 1 - now() ? kNever - 1 : now() + ms;
    const auto top = navigation_.top();
    if (top && isResultDialog(*top)) return;
    Scheduler& clock = game_.scheduler();
    do {
      clock.advanceTo(waitUntil_);
    } while (waitUntil_ != kNever && clock.now() < waitUntil_);
  }

  // --- Frontend ---

  // The dialog is open until the page's `ok`; the wait that was running
  // when it opened goes on with it open, then the page's lines are read here.
  void showResultDialog(Screen dialog) override {
    navigation_.dialogShown(dialog);
    Scheduler& clock = game_.scheduler();
    const auto closing = [this] { return closing_; };
    for (;;) {
      if (closing_) {
        closing_ = false;
        break;
      }
      clock.advanceUntil(waitUntil_ == kNever ? clock.now() : waitUntil_, closing);
      if (closing_) continue;
      take(nextLine());
    }
    navigation_.dialogClosed(dialog);
  }

  bool openPlayer(SoundPlayer player, const std::string& path, std::string& error) override {
    return media_.open(player, path, error);
  }
  void rewindPlayer(SoundPlayer player) override { media_.rewound(player); }
  void playPlayer(SoundPlayer player) override { media_.played(player); }
  bool playerAtEnd(SoundPlayer player) override { return media_.atEnd(player); }
  bool loadHelpText(const std::string& path) override { return media_.helpTextLoads(path); }

  // --- command::Host ---

  void closeResultDialog(Screen) override { closing_ = true; }
  // The page's title has no end button of its own; the browser closes a tab.
  void endProgram() override {}

  // The page's own commands; what a desktop recording says of the window's
  // players (a file that failed, the tune at its end) is played alike.
  command::Outcome frontEndCommand(const script::Command& c) override {
    const std::string& name = c.name;
    if (media_.take(c)) return command::Outcome::done();
    if (name == "startdir") {
      if (game_.shell.buttonsEnabled) return command::Outcome::fail("the start directory comes too late");
      game_.setStartDirectory(c.text);
    } else if (name == "dialogs") {
      // The page's result dialogs stay open until the player closes them.
      if (c.args[0] != "hold") return command::Outcome::fail("result dialogs stay open in the page");
    } else if (name == "net") {
      return command::Outcome::fail("network play is not part of the page");
    }
    // `print`: the page reads the state whenever it likes.
    return command::Outcome::done();
  }

  report::EventLog log_;
  report::LoggedFrontend frontend_;
  Game game_;
  Navigation navigation_;
  command::Commands commands_;
  replay::Recorder recorder_;
  bool recording_ = false;

  int64_t waitUntil_ = 0;
  bool closing_ = false;
  script::StandInMedia media_;  // mediafail, mediaok, musicend

  bool touched_ = true;
  int revision_ = 0;
  std::string shown_;
  size_t shownTime_ = 0;
  size_t delivered_ = 0;
};

PageEngine* engine = nullptr;
std::string reply;  // what the last call of the C interface returns

const char* answer(std::string text) {
  reply = std::move(text);
  return reply.c_str();
}

}  // namespace

extern "C" {

// The game's state as rindel-sim's `print` writes it, without the events.
EMSCRIPTEN_KEEPALIVE const char* rindel_state() { return answer(engine->state()); }

// A number that changes whenever what the page shows has changed (the
// state but its time), and the state it stands for: most wake-ups of a
// page change nothing it draws, and then it reads nothing.
EMSCRIPTEN_KEEPALIVE int rindel_revision() { return engine->revision(); }
EMSCRIPTEN_KEEPALIVE const char* rindel_shown_state() { return engine->shownState().c_str(); }

// The events since the last call, as a JSON list.
EMSCRIPTEN_KEEPALIVE const char* rindel_events() { return answer(engine->newEvents()); }
EMSCRIPTEN_KEEPALIVE int rindel_events_waiting() { return engine->pendingEvents() ? 1 : 0; }

// When the next task falls due that may change what the page shows or
// plays: until then the page need not wake.
EMSCRIPTEN_KEEPALIVE double rindel_next_due() { return static_cast<double>(engine->nextSeen()); }
EMSCRIPTEN_KEEPALIVE double rindel_now() { return static_cast<double>(engine->now()); }

// The session's recording up to now, ending with its final state, as the
// desktop's recorder writes it; the recording itself goes on.
EMSCRIPTEN_KEEPALIVE const char* rindel_recording() { return answer(engine->recording()); }

// Checks a whole replay before any of it runs: "" when every line is one a
// recording may hold, else why not (with its line number). Only the inputs a
// player makes and the header's lines are taken; fixtures, network play and
// the program's end are not part of a recording, and its result dialogs stay
// open until its own `ok`.
EMSCRIPTEN_KEEPALIVE const char* rindel_check_replay(const char* text) {
  static const std::set<std::string> allowed = {"wait", "mode", "title", "close", "stage", "key", "menu",
                                                "open", "ok", "editor", "edit", "dialogs", "mediafail",
                                                "mediaok", "musicend", "startdir", "print", "cpu",
                                                "cpuseed", "pause", "unlock", "relock", "character", "switch"};
  auto parsed = script::parseScript(text);
  if (auto* error = std::get_if<script::ParseError>(&parsed)) return answer(error->message());
  int64_t at = 0;
  bool held = false;
  for (const auto& command : std::get<std::vector<script::Command>>(parsed)) {
    std::string why;
    if (allowed.count(command.name) == 0) why = "not a command a recording holds";
    // A recording's header holds its result dialogs open, as the page does.
    if (command.name == "dialogs") held = command.args[0] == "hold";
    if ((command.name == "dialogs" || command.name == "wait") && !held) why = "result dialogs that close by themselves are not part of a recording";
    if (command.name == "wait") at += command.numbers[0];
    // The start directory is taken before the start-up step, at 500 ms.
    if (command.name == "startdir" && at >= 500) why = "the start directory comes too late";
    if (at > script::kMaxWaitMs * 30) why = "the recording is longer than a month";
    if (!why.empty()) return answer("line " + std::to_string(command.lineNumber) + ": " + why + ": " + command.line);
  }
  return answer("");
}

}  // extern "C"

int main() {
  engine = new PageEngine();
  // The page's first line: `record DATE` for the player's own session (the
  // moment it began, for the recording's first line), `watch` for a replay.
  const std::string first = nextLine();
  if (first.rfind("record ", 0) == 0) {
    engine->startRecording(first.substr(7));
    // The window's own way with result dialogs, as the recording's header says.
    engine->take("dialogs hold");
  }
  for (;;) engine->take(nextLine());
}
