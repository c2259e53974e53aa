// The page's engine: the game on the page's clock, every command carried
// out by the engine's command layer, as rindel-sim and the window's replays
// do. The page sends command lines one at a time and reads the state between
// them, as `print` would write it. While a result dialog is open the game
// waits inside it, as it does in the window; here that wait suspends the
// engine (Asyncify) until the page sends the next line, OK or a wait.
#include <emscripten.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>
#include <memory>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/command/commands.h"
#include "core/match/game.h"
#include "core/navigation/navigation.h"
#include "core/navigation/quiet_tasks.h"
#include "core/replay/recorder.h"
#include "core/report/event_log.h"
#include "core/report/state_json.h"
#include "core/script/script.h"
#include "core/script/stand_in_media.h"
#include "core/shell/shell.h"
#include "net/session.h"
#include "net/session_round.h"
#include "web/engine/web_line.h"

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
    game_.scheduler().afterTask = [this](Screen) { afterTask(); };
    // A network game changes the game between tasks: while a session is
    // connecting, playing or ending, every task counts.
    quiet_.outsideChanges = [this] { return netBusy(); };
  }

  // One line from the page. The page's own lines are well formed; a replay
  // was checked whole before it plays (rindel_check_replay). A line that
  // cannot apply all the same is dropped, as a refusal is.
  void take(const std::string& line) {
    const Call call(*this);
    script::ParseResult parsed = script::parseLine(line, 1);
    auto* command = std::get_if<script::Command>(&parsed);
    if (command == nullptr) return;
    touched_ = true;
    if (command->name != "wait") forgetQuiet();
    // In a network game the session records what takes effect, at its tick.
    if (recording_ && isInput(*command) && !netRunning()) recorder_.note(now(), line);
    if (command->name == "wait") return netRunning() ? netRun() : wait(command->numbers[0]);
    // The page's network lines are its own, taken in a network game too.
    if (command->name == "net") {
      const command::Outcome done = netCommand(*command);
      if (!done.applied()) netNote("netrefused", done.error);
      return;
    }
    // A command takes no time of its own; a result dialog it opens stays
    // open (its loop reads on) and the clock stands until the next wait.
    const bool nested = navigation_.modalOpen();
    const int64_t saved = waitUntil_;
    if (!nested) waitUntil_ = kNever;
    commands_.run(*command);
    if (!nested) waitUntil_ = saved;
  }

  // The page's clock alone, without a line to read: the same as a `wait`
  // line, for the page's timer. Only a task that ran changes what is shown.
  void advance(int64_t ms) {
    const Call call(*this);
    if (netRunning()) {
      touched_ = true;
      return netRun();
    }
    wait(ms);
  }

  int64_t now() const { return game_.scheduler().now(); }
  // When the next task falls due that can change what the page shows or
  // plays: one of the screen in front, of a screen open on it, or the
  // tune's loop. The other screens' tasks run at their own times all the
  // same, on the way to the next one (an input brings them up to date first).
  int64_t nextSeen() const {
    // A network game is woken often: packets come and go between its ticks.
    if (net_ && (net_->active() || net_->state() == net::SessionState::Connecting)) return now() + kNetWakeMs;
    const Screen front = navigation_.front();
    const std::vector<Screen>& open = navigation_.modal();
    const auto seen = [&](Screen form) {
      return form == front || form == Screen::Pictures || std::find(open.begin(), open.end(), form) != open.end();
    };
    // A task that changed nothing changes nothing when it runs again on the
    // same game: it runs on the way, unseen.
    return quiet_.nextDue(seen);
  }

  // The state as `print` writes it, without the events.
  std::string state() const { return report::stateJson(game_, navigation_, {}); }

  // How many times what the page shows has changed. A line or a task may
  // have changed it; only then is the shown state written again, and only
  // a changed one counts.
  int revision() {
    if (!touched_) return revision_;
    touched_ = false;
    shownState_.clear();
    writeShown(shownState_);
    if (shownState_ != shown_) {
      shown_.swap(shownState_);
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
    for (size_t i = delivered_; i < events.size(); ++i) list += (list.empty() ? "" : ", ") + withWords(events[i]);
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
    return c.name != "wait" && c.name != "print" && c.name != "dialogs" && c.name != "startdir" && c.name != "net";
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
    if (netRunning()) {
      netDialog();
      navigation_.dialogClosed(dialog);
      return;
    }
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

  // A message box: the log has just written its event with the game text.
  // The page words the message by its identifier, so its copy of that event
  // also carries the identifier, the text with its blanks and what fills
  // them (the recording's final state keeps the log's own event).
  void showMessage(const Message& message) override {
    const auto& events = log_.events();
    if (events.empty()) return;
    if (worded_.size() >= kMaxWorded) worded_.pop_front();
    worded_.push_back({events.back(), message});
  }
  std::string withWords(const std::string& event) {
    const auto it = std::find_if(worded_.begin(), worded_.end(), [&](const auto& w) { return w.first == event; });
    if (it == worded_.end() || event.empty() || event.back() != '}') return event;
    const Message& m = it->second;
    std::string args;
    for (const std::string& arg : m.args) args += (args.empty() ? "" : ", ") + report::quote(arg);
    std::string json = event.substr(0, event.size() - 1) + ", \"id\": \"" + messageName(m.id) +
                       "\", \"pattern\": " + report::quote(messageTemplate(m.id)) + ", \"args\": [" + args + "]}";
    worded_.erase(worded_.begin(), it + 1);
    return json;
  }

  bool openPlayer(SoundPlayer player, const std::string& path, Message& error) override {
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
    }
    // `print`: the page reads the state whenever it likes.
    return command::Outcome::done();
  }

  // --- network play through a match server ---
 public:
  static constexpr int kNetWakeMs = 20;
  static constexpr int kNetPatienceMs = 10000;  // an address with nobody answering fails after this
  bool netRunning() const { return net_ && net_->active(); }
  // A session connecting, playing, or whose end the game has not taken yet.
  bool netBusy() const {
    return net_ && (net_->active() || net_->state() == net::SessionState::Connecting || (round_ && !endHandled_));
  }
  web::WebLine* line() { return line_; }
  // What the page shows of the network game, as JSON; once a session has
  // ended and is let go, how it ended.
  std::string netStatus() const {
    if (!net_) return endedStatus_.empty() ? "{\"state\": \"none\"}" : endedStatus_;
    const net::Session& s = *net_;
    return "{\"state\": \"" + std::string(net::stateName(s.state())) + "\", \"role\": \"" +
           (s.watching() ? "watcher" : net::roleName(s.role())) + "\", \"room\": " + report::quote(s.room()) +
           ", \"message\": " + report::quote(s.message()) + ", \"tick\": " + std::to_string(s.tick()) +
           ", \"waiting\": " + (s.waitingShown() ? "true" : "false") + ", \"reconnecting\": " +
           (s.reconnecting() ? "true" : "false") + ", \"spectators\": " + std::to_string(s.spectators()) +
           ", \"badPackets\": " + std::to_string(s.badPackets()) + ", \"start\": " + std::to_string(s.startMs()) + "}";
  }

 private:
  command::Outcome netCommand(const script::Command& c) {
    const std::string& verb = c.args[0];
    std::string rest = c.text;
    while (!rest.empty() && rest.back() == ' ') rest.pop_back();
    while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    if (verb == "server") {
      // HOST:PORT of the server's WebSocket listener.
      const size_t colon = rest.rfind(':');
      const long port = colon == std::string::npos ? 0 : std::strtol(rest.c_str() + colon + 1, nullptr, 10);
      if (colon == std::string::npos || colon == 0 || port < 1 || port > 65535 || rest.size() > 255) {
        return command::Outcome::fail("expected HOST:PORT");
      }
      serverHost_ = rest.substr(0, colon);
      serverPort_ = static_cast<uint16_t>(port);
    } else if (verb == "name") {
      name_ = rest;
    } else if (verb == "room") {
      return netRoom(rest);
    } else if (verb == "poll") {
      netPoll();
    } else if (verb == "cancel") {
      // The player gave up waiting: the line closes, nothing else changes.
      if (net_ && net_->state() == net::SessionState::Connecting) net_->close();
    } else {
      return command::Outcome::fail("unknown net command");
    }
    return command::Outcome::done();
  }

  command::Outcome netRoom(const std::string& rest) {
    const size_t space = rest.find(' ');
    const std::string action = rest.substr(0, space);
    std::string code = space == std::string::npos ? "" : rest.substr(space + 1);
    for (char& ch : code) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (action != "create" && action != "join" && action != "watch") return command::Outcome::fail("expected create, join CODE or watch CODE");
    if ((action == "create") != code.empty()) return command::Outcome::fail("expected a room code");
    if (serverHost_.empty()) return command::Outcome::fail("no server chosen");
    // A network game starts on the versus screen between rounds, one at a time.
    const bool busy = net_ && (net_->active() || net_->state() == net::SessionState::Connecting);
    if (busy || commands_.network() != nullptr || navigation_.front() != Screen::Versus || navigation_.modalOpen() ||
        game_.match.roundActive) {
      return command::Outcome::fail("a network game starts on the versus screen between rounds");
    }
    round_.reset();
    net_.reset();
    endedStatus_.clear();
    auto line = std::make_unique<web::WebLine>();
    line_ = line.get();
    net_ = std::make_unique<net::Session>(game_, std::move(line));
    net::Session& s = *net_;
    s.setPatienceMs(kNetPatienceMs);
    s.report = [this](const std::string& text) { netNote("netreport", text); };
    s.onLeave = [this] { navigation_.backToTitle(); };
    s.saveSession = nullptr;  // the page has no working directory to write a report into
    if (recording_) s.record = [this](int64_t ms, const std::string& line) { recorder_.note(ms, line); };
    endHandled_ = false;
    const auto ask = action == "create" ? net::Message::RoomAction::Create
                     : action == "join" ? net::Message::RoomAction::Join
                                        : net::Message::RoomAction::Watch;
    std::string error;
    if (!s.viaServer(serverHost_, serverPort_, ask, code, name_, error)) {
      net_.reset();
      line_ = nullptr;
      return command::Outcome::fail(error);
    }
    return command::Outcome::done();
  }

  // The handshake on, or the game on towards the page's moment.
  void netPoll() {
    if (!net_) return;
    net::Session& s = *net_;
    if (s.state() == net::SessionState::Connecting) {
      if (s.pollStart(0) == net::SessionState::Connected) {
        round_ = std::make_unique<net::SessionRound>(s);
        commands_.attach(round_.get());
        s.followRealTime();
      }
      return;
    }
    if (s.active()) return netRun();
    netEnded();
  }

  void netRun() {
    net::Session& s = *net_;
    const auto closed = [&s] { return !s.resultDialogOpen(); };
    s.advance(s.realTimeTarget(), inNetDialog_ ? std::function<bool()>(closed) : nullptr);
    if (!s.active() && !inNetDialog_) netEnded();
  }

  void netNote(const char* event, const std::string& text) {
    log_.other("{\"t\": " + std::to_string(now()) + ", \"event\": \"" + event + "\", \"text\": " + report::quote(text) + "}");
  }

  void netEnded() {
    if (endHandled_ || !net_ || round_ == nullptr) return;
    endHandled_ = true;
    commands_.networkGameEnded(net_->endMessage());
    commands_.attach(nullptr);
  }

  // A result dialog of a network game: it closes on both computers at the
  // same tick, once both players pressed OK (or after 10 s).
  void netDialog() {
    net::Session& s = *net_;
    s.resultDialogOpened();
    inNetDialog_ = true;
    closing_ = false;
    while (s.active() && s.resultDialogOpen()) {
      if (closing_) {
        closing_ = false;
        s.pressOk();
      }
      take(nextLine());
    }
    inNetDialog_ = false;
    closing_ = false;
  }

  // A session that has ended is let go once nothing of the engine's is
  // inside it (no call of the page's under way, no dialog of it open) and
  // the page has sent what it left to send: from then on the game is the
  // page's alone, and its quiet tasks are let be again. The page still
  // reads how it ended.
  void forgetEndedSession() {
    if (!net_ || calls_ > 0 || inNetDialog_) return;
    if (net_->active() || net_->state() == net::SessionState::Connecting) return;
    if (round_ && !endHandled_) netEnded();  // as the page's next `net poll` would
    if (line_ != nullptr && !line_->outbox().empty()) return;
    endedStatus_ = netStatus();
    commands_.attach(nullptr);
    round_.reset();
    net_.reset();
    line_ = nullptr;
    // What the session did to the game was not a task's: learnt anew.
    forgetQuiet();
    touched_ = true;
  }
  // One call of the page's into the engine (a line or the clock); a result
  // dialog's lines are calls inside it.
  struct Call {
    explicit Call(PageEngine& owner) : engine(owner) { ++engine.calls_; }
    ~Call() {
      if (--engine.calls_ == 0) engine.forgetEndedSession();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    PageEngine& engine;
  };
  int calls_ = 0;
  std::string endedStatus_;

  std::unique_ptr<net::Session> net_;
  std::unique_ptr<net::SessionRound> round_;
  web::WebLine* line_ = nullptr;  // net_'s
  std::string serverHost_, name_ = "player";
  uint16_t serverPort_ = 0;
  bool inNetDialog_ = false;
  bool endHandled_ = false;

  report::EventLog log_;
  report::LoggedFrontend frontend_;
  Game game_;
  Navigation navigation_;
  command::Commands commands_;
  QuietTasks quiet_{game_, navigation_, log_};
  replay::Recorder recorder_;
  bool recording_ = false;

  int64_t waitUntil_ = 0;
  bool closing_ = false;
  script::StandInMedia media_;  // mediafail, mediaok, musicend

  // --- what the page shows ---

  // The part of the state the page draws, in `print`'s own names: the
  // screens in sight and nothing else (a round's other screen and the
  // clock change all the time unseen, and every task of a round writes
  // this again). An idle round's wakes cost the page next to nothing.
  void writeShown(std::string& o) const {
    const Screen front = navigation_.front();
    const std::vector<Screen>& open = navigation_.modal();
    const auto isOpen = [&](Screen form) { return std::find(open.begin(), open.end(), form) != open.end(); };
    o += "{\"front\": ";
    text(o, screenName(front));
    o += ", \"buttonsEnabled\": ";
    o += game_.shell.buttonsEnabled ? '1' : '0';
    if (front == Screen::Title) {
      o += ", \"animationPhase\": ";
      number(o, game_.shell.animationPhase);
    }
    o += ", \"modal\": [";
    for (size_t i = 0; i < open.size(); ++i) {
      if (i) o += ", ";
      o += '"';
      o += formName(open[i]);
      o += '"';
    }
    o += ']';
    if (front == Screen::Versus || isOpen(Screen::Player1Won) || isOpen(Screen::Player2Won)) writeVersus(o);
    if (front == Screen::Training || isOpen(Screen::TrainingWon) || isOpen(Screen::TrainingLost)) writeTraining(o);
    if (isOpen(Screen::StageEditor)) {
      o += ", \"editor\": ";
      o += report::editorJson(game_);
    }
    o += '}';
  }

  // A text as JSON: the game's captions and names are plain ASCII, written
  // as they are; anything else goes through the full quoting.
  static void text(std::string& o, std::string_view t) {
    const bool plain =
        std::all_of(t.begin(), t.end(), [](char c) { return c >= 0x20 && c < 0x7f && c != '"' && c != '\\'; });
    if (!plain) {
      o += report::quote(std::string(t));
      return;
    }
    o += '"';
    o += t;
    o += '"';
  }
  static void number(std::string& o, int64_t n) { o += std::to_string(n); }
  static void field(std::string& o, const char* name, std::string_view t) {
    o += ", \"";
    o += name;
    o += "\": ";
    text(o, t);
  }
  static void field(std::string& o, const char* name, int64_t n) {
    o += ", \"";
    o += name;
    o += "\": ";
    number(o, n);
  }
  // The pictures' names, made once.
  static std::string_view pictureName(Pic pic) {
    static const auto names = [] {
      std::array<std::string, kLastPicture + 1> all;
      for (int n = 0; n <= kLastPicture; ++n) all[n] = picName(Pic(n));
      return all;
    }();
    static std::string other;
    const int n = static_cast<int>(pic);
    if (n >= 0 && n <= kLastPicture) return names[n];
    other = picName(pic);
    return other;
  }

  static void writeSide(std::string& o, const SideState& st, const SideView& view, int cpu) {
    o += "{\"board\": [";
    for (int r = kRows; r >= 1; --r) {
      o += r == kRows ? "\"" : ", \"";
      for (int c = 1; c <= kColumns; ++c) {
        const int32_t v = st.board.at(c, r);
        o += v >= 0 && v <= 9 ? static_cast<char>('0' + v) : '?';
      }
      o += '"';
    }
    o += "], \"slotFrame\": [";
    for (int i = 0; i < kSlots; ++i) {
      if (i) o += ", ";
      text(o, pictureName(view.slotFrame[i]));
    }
    o += ']';
    field(o, "slotCursor", st.slotCursor);
    field(o, "columnCursor", st.columnCursor);
    field(o, "cursorPicture", pictureName(view.heldPicture));
    field(o, "whatColor", colorName(view.whatColor));
    field(o, "whereColor", colorName(view.whereColor));
    field(o, "itime", view.whatTimeLabel);
    field(o, "ptime", view.whereTimeLabel);
    field(o, "scoreLabel", view.score);
    field(o, "winLabel", view.win);
    field(o, "lossReason", roundEndName(view.roundEnd));
    field(o, "cpu", cpu);
    o += '}';
  }

  // The menu's check marks and the pause labels, as `print` lists them.
  static void writeMode(std::string& o, const PlayView& view, bool training) {
    o += "\"stage\": ";
    text(o, view.stage);
    o += ", \"checked\": [";
    bool first = true;
    const auto check = [&](const char* name, int n = 0) {
      o += first ? "\"" : ", \"";
      first = false;
      o += name;
      if (n) number(o, n);
      o += '"';
    };
    for (int n = 1; n <= kCustomStage; ++n) {
      if (view.menu.stageChecked[n]) check("stage", n);
    }
    if (training && view.menu.firstCharacterChecked) check("playP1");
    if (training && !view.menu.firstCharacterChecked && view.menu.secondCharacterChecked) check("playP2");
    if (view.menu.musicOnChecked) check("bon1");
    if (view.menu.musicOffChecked) check("boff1");
    if (view.menu.effectsOnChecked) check("won1");
    if (view.menu.effectsOffChecked) check("woff1");
    o += "], \"pause\": [";
    if (training) {
      text(o, view.A.slotsPause.text);
      o += ", ";
      text(o, view.A.stripPause.text);
    } else {
      for (const PauseLabel* label : {&view.A.slotsPause, &view.B.slotsPause, &view.A.stripPause, &view.B.stripPause}) {
        if (label != &view.A.slotsPause) o += ", ";
        text(o, label->text);
      }
    }
    o += ']';
  }

  void writeVersus(std::string& o) const {
    const PlayView& view = game_.versusView;
    o += ", \"versus\": {";
    writeMode(o, view, false);
    o += ", \"A\": ";
    writeSide(o, game_.match.sideA, view.A, game_.opponents.level(opponent::Seat::VersusA));
    o += ", \"B\": ";
    writeSide(o, game_.match.sideB, view.B, game_.opponents.level(opponent::Seat::VersusB));
    o += '}';
  }

  void writeTraining(std::string& o) const {
    const TrainingState& t = game_.training;
    const PlayView& view = game_.trainingView;
    o += ", \"training\": {";
    writeMode(o, view, true);
    o += ", \"A\": ";
    writeSide(o, t.side, view.A, game_.opponents.level(opponent::Seat::Training));
    field(o, "cantime", view.stageTimeLabel);
    field(o, "nscore", view.normLabel);
    field(o, "loseCount", t.loseCount);
    o += ", \"enabledStages\": [";
    bool first = true;
    for (int n = 1; n <= kCustomStage; ++n) {
      if (!view.menu.stageEnabled[n]) continue;
      if (!first) o += ", ";
      first = false;
      number(o, n);
    }
    o += ']';
    field(o, "character", game_.shell.character);
    field(o, "subname", view.characterName);
    field(o, "subface", pictureName(view.characterFace));
    field(o, "swface", pictureName(game_.trainingResult.wonFace));
    field(o, "slface", pictureName(game_.trainingResult.lostFace));
    field(o, "resultColor", colorName(game_.trainingResult.resultBg));
    o += '}';
  }

  // --- tasks that changed nothing (core/navigation/quiet_tasks.h) ---

  // After every task: a change makes the page draw.
  void afterTask() {
    if (quiet_.afterTask()) touched_ = true;
  }
  void forgetQuiet() { quiet_.forget(); }

  bool touched_ = true;
  int revision_ = 0;
  std::string shown_;
  std::string shownState_;  // the one written last, kept for its room
  size_t delivered_ = 0;
  // The messages shown whose events the page has not read yet, with those
  // events; a few at most between two frames.
  static constexpr size_t kMaxWorded = 16;
  std::deque<std::pair<std::string, Message>> worded_;
};

PageEngine* engine = nullptr;
std::string reply;  // what the last call of the C interface returns
// The line the page hands to rindel_line, written here by the page.
char pageLine[kLineCapacity];

const char* answer(std::string text) {
  reply = std::move(text);
  return reply.c_str();
}

}  // namespace

extern "C" {

// The page's lines while no dialog waits for one: the page writes the line
// into rindel_line_buffer() (NUL-ended) and calls rindel_line, which carries
// it out at once. A result dialog it opens waits for the page's next lines
// inside it, and the engine sleeps there (Asyncify) until rindel_next_line
// gets one; only then do lines go through the page's queue (pre.js).
EMSCRIPTEN_KEEPALIVE char* rindel_line_buffer() { return pageLine; }
EMSCRIPTEN_KEEPALIVE void rindel_line() {
  pageLine[kLineCapacity - 1] = '\0';
  engine->take(std::string(pageLine));
}
// `wait MS` without the line: the page's timer, many times a second.
EMSCRIPTEN_KEEPALIVE void rindel_advance(double ms) { engine->advance(static_cast<int64_t>(ms)); }

// The page's first line: `record DATE` for the player's own session (the
// moment it began, for the recording's first line), `watch` for a replay.
EMSCRIPTEN_KEEPALIVE void rindel_start() {
  pageLine[kLineCapacity - 1] = '\0';
  const std::string first = pageLine;
  if (first.rfind("record ", 0) == 0) {
    engine->startRecording(first.substr(7));
    // The window's own way with result dialogs, as the recording's header says.
    engine->take("dialogs hold");
  }
}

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

// Network play (web/engine/web_line.h): the page's clock before every line,
// the WebSocket the line wants (its attempt and "HOST:PORT", "" for none),
// what the page's socket did, the packets to send, and the game's state.
EMSCRIPTEN_KEEPALIVE void rindel_net_clock(double ms) { web::WebLine::setClock(ms); }
EMSCRIPTEN_KEEPALIVE int rindel_net_attempt() { return engine->line() ? engine->line()->attempt() : 0; }
EMSCRIPTEN_KEEPALIVE const char* rindel_net_wanted() { return answer(engine->line() ? engine->line()->wanted() : ""); }
EMSCRIPTEN_KEEPALIVE void rindel_net_event(int attempt, int kind, const uint8_t* data, int size) {
  if (engine->line() == nullptr || size < 0 || kind < 1 || kind > 3) return;
  engine->line()->pageEvent(attempt, static_cast<web::WebLine::PageEvent>(kind), data, static_cast<size_t>(size));
}
EMSCRIPTEN_KEEPALIVE int rindel_net_outgoing() { return engine->line() ? static_cast<int>(engine->line()->outbox().size()) : 0; }
// The next packet to send: its bytes at rindel_net_packet(), rindel_net_packet_size() long, until rindel_net_sent().
EMSCRIPTEN_KEEPALIVE const uint8_t* rindel_net_packet() { return engine->line()->outbox().front().data(); }
EMSCRIPTEN_KEEPALIVE int rindel_net_packet_size() { return static_cast<int>(engine->line()->outbox().front().size()); }
EMSCRIPTEN_KEEPALIVE void rindel_net_sent() {
  if (engine->line() && !engine->line()->outbox().empty()) engine->line()->outbox().pop_front();
}
EMSCRIPTEN_KEEPALIVE const char* rindel_net_status() { return answer(engine->netStatus()); }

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
  // The page starts the engine with rindel_start and sends its lines with
  // rindel_line; the engine waits for them only inside a result dialog.
  engine = new PageEngine();
}
