// The page's engine: rindel-sim's own driver of the game, fed one command
// line at a time by the page instead of a script file. The page reads the
// state between lines straight from the game, so what the browser shows is
// exactly what `print` would write. While a result dialog is open the game
// waits inside it, as it does in the window; here that wait suspends the
// engine (Asyncify) until the page sends the next line, OK or a wait.
#include <emscripten.h>

#include <algorithm>
#include <cstring>
#include <istream>
#include <set>
#include <sstream>
#include <streambuf>
#include <string>

#include "core/replay/recorder.h"
#include "core/report/state_json.h"
#include "core/script/script.h"
#include "sim/simulator.h"

extern "C" {
// web/engine/lines.js: writes the next line the page sent into `buffer`
// (at most `capacity` - 1 bytes and a NUL); suspends
// the engine until there is one.
int rindel_next_line(char* buffer, int capacity);
}

namespace {

using rindel::sim::Simulator;

// Where the page's game says it started: a recording replays from the same.
constexpr const char* kStartDir = "/rindel";
// A line longer than this is cut; no command of the language comes near it.
constexpr int kLineCapacity = 4096;

bool isInput(const std::string& line) {
  if (line.empty() || line[0] == '#') return false;
  const std::string name = line.substr(0, line.find(' '));
  return name != "wait" && name != "print" && name != "dialogs" && name != "startdir";
}

struct Engine;
Engine* engine = nullptr;

// The script the simulator reads: each line as the page sends it. The
// player's inputs are written to the recording at the moment they arrive.
class PageLines : public std::streambuf {
 public:
  explicit PageLines(Engine& owner) : owner_(owner) {}

 protected:
  int_type underflow() override;

 private:
  Engine& owner_;
  char buffer_[kLineCapacity + 1];
};

struct Engine {
  Simulator simulator{kStartDir};
  rindel::replay::Recorder recorder;
  PageLines lines{*this};
  std::istream in{&lines};
  std::ostringstream out;
  std::ostringstream err;
  std::string reply;  // what the last call of the C interface returns
  bool changed = true;  // a line or a task ran since the state was last read
};

PageLines::int_type PageLines::underflow() {
  if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
  rindel_next_line(buffer_, kLineCapacity);
  const size_t length = std::strlen(buffer_);
  const std::string line(buffer_, length);
  if (isInput(line)) owner_.recorder.note(owner_.simulator.now(), line);
  owner_.changed = true;
  buffer_[length] = '\n';
  setg(buffer_, buffer_, buffer_ + length + 1);
  return traits_type::to_int_type(*gptr());
}


std::string finalState(Engine& e) {
  return rindel::report::stateJson(e.simulator.game(), e.simulator.navigation(), e.simulator.eventLog().events());
}

}  // namespace

extern "C" {

// The game's state as rindel-sim's `print` writes it, without the events.
EMSCRIPTEN_KEEPALIVE const char* rindel_state() {
  engine->reply = rindel::report::stateJson(engine->simulator.game(), engine->simulator.navigation(), {});
  return engine->reply.c_str();
}

// The same, or null when only the time differs from the state this last
// returned: most frames of a page change nothing it draws.
EMSCRIPTEN_KEEPALIVE const char* rindel_state_if_changed() {
  if (!engine->changed) return nullptr;
  engine->changed = false;
  static std::string lastWithoutTime;
  std::string state = rindel::report::stateJson(engine->simulator.game(), engine->simulator.navigation(), {});
  std::string withoutTime = state.substr(std::min(state.find(','), state.size()));
  if (withoutTime == lastWithoutTime) return nullptr;
  lastWithoutTime = std::move(withoutTime);
  engine->reply = std::move(state);
  return engine->reply.c_str();
}

// The events since the session began, from the `from`-th on, as
// {"count": N, "events": [...]}.
EMSCRIPTEN_KEEPALIVE const char* rindel_events(int from) {
  const auto& events = engine->simulator.eventLog().events();
  std::string list;
  for (size_t i = from < 0 ? 0 : static_cast<size_t>(from); i < events.size(); ++i) {
    list += (list.empty() ? "" : ", ") + events[i];
  }
  engine->reply = "{\"count\": " + std::to_string(events.size()) + ", \"events\": [" + list + "]}";
  return engine->reply.c_str();
}

EMSCRIPTEN_KEEPALIVE int rindel_event_count() { return static_cast<int>(engine->simulator.eventLog().events().size()); }

// When the next periodic task falls due: until then time changes nothing.
EMSCRIPTEN_KEEPALIVE double rindel_next_due() { return static_cast<double>(engine->simulator.game().scheduler().nextDue()); }

EMSCRIPTEN_KEEPALIVE double rindel_now() { return static_cast<double>(engine->simulator.now()); }

// The session's recording up to now, ending with its final state, as the
// desktop's recorder writes it; the recording itself goes on.
EMSCRIPTEN_KEEPALIVE const char* rindel_recording() {
  rindel::replay::Recorder copy = engine->recorder;
  engine->reply = copy.finish(engine->simulator.now(), finalState(*engine));
  return engine->reply.c_str();
}

// Checks a whole replay before any of it runs: "" when every line is one a
// recording may hold, else why not (with its line number). Only the inputs a
// player makes and the header's lines are taken; fixtures, network play and
// the program's end are not part of a recording.
EMSCRIPTEN_KEEPALIVE const char* rindel_check_replay(const char* text) {
  static const std::set<std::string> allowed = {"wait", "mode", "title", "close", "stage", "key", "menu",
                                                "open", "ok", "editor", "edit", "dialogs", "mediafail",
                                                "mediaok", "musicend", "startdir", "print", "cpu",
                                                "cpuseed", "pause", "unlock", "relock", "character", "switch"};
  auto parsed = rindel::script::parseScript(text);
  if (auto* error = std::get_if<rindel::script::ParseError>(&parsed)) {
    engine->reply = error->message();
    return engine->reply.c_str();
  }
  int64_t at = 0;
  for (const auto& command : std::get<std::vector<rindel::script::Command>>(parsed)) {
    std::string why;
    if (allowed.count(command.name) == 0) why = "not a command a recording holds";
    if (command.name == "wait") at += command.numbers[0];
    // The start directory is taken before the start-up step, at 500 ms.
    if (command.name == "startdir" && at >= 500) why = "the start directory comes too late";
    if (at > rindel::script::kMaxWaitMs * 30) why = "the recording is longer than a month";
    if (!why.empty()) {
      engine->reply = "line " + std::to_string(command.lineNumber) + ": " + why + ": " + command.line;
      return engine->reply.c_str();
    }
  }
  engine->reply.clear();
  return engine->reply.c_str();
}

}  // extern "C"

int main() {
  engine = new Engine();
  engine->simulator.game().scheduler().afterTask = [](rindel::FormId) { engine->changed = true; };
  // The page's first line is the moment the session began, for the
  // recording's first line.
  char date[kLineCapacity];
  rindel_next_line(date, kLineCapacity);
  engine->recorder.start(kStartDir, date);
  // The window's own way with result dialogs: open until the player closes them.
  // (The recorder's header says the same.)
  std::istringstream header("dialogs hold\n");
  engine->simulator.run(header, engine->out, engine->err);
  // From here the page's lines; this returns only if the engine stops.
  engine->simulator.run(engine->in, engine->out, engine->err);
  return 0;
}
