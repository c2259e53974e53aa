#include "core/command/commands.h"

#include "core/match/game.h"
#include "core/match/network_match.h"
#include "core/match/pause.h"
#include "core/match/restore.h"
#include "core/navigation/navigation.h"
#include "core/report/event_log.h"
#include "core/script/fixtures.h"

namespace rindel::command {

Commands::Commands(Game& game, Navigation& navigation, report::EventLog& log, Host& host)
    : game_(game), navigation_(navigation), log_(log), host_(host) {}

Outcome Commands::refuse(const script::Command& c, Refusal why) {
  if (why == Refusal::NotNow) {
    log_.refused(c.line);
  } else {
    log_.refused(c.line, refusalName(why));
  }
  return Outcome::refuse(why);
}

std::optional<Refusal> Commands::refusedByNetwork(const script::Command& c) const {
  if (round_ == nullptr) return std::nullopt;
  return network::refuses(*round_, c.name, c.name == "cpu" && !c.args.empty() ? std::string_view(c.args[0]) : "");
}

void Commands::attach(NetworkRound* round) {
  round_ = round;
  opponent::Opponents& opponents = game_.opponents;
  if (round == nullptr) {
    opponents.mayPlay = nullptr;
    opponents.divert = nullptr;
    return;
  }
  // The computer may play this computer's side; its presses then travel
  // to both computers like a person's. The other side is played over
  // there: a player chosen for it earlier (or restored from the settings)
  // does not join.
  opponents.mayPlay = [this](opponent::Seat seat) { return round_ == nullptr || network::computerMayPlay(*round_, seat); };
  opponents.divert = [this](opponent::Seat seat, char key) -> std::optional<int64_t> {
    if (!networkRunning() || seat == opponent::Seat::Training) return std::nullopt;
    round_->key(key);
    return round_->keyDelayMs();
  };
  for (opponent::Seat seat : {opponent::Seat::VersusA, opponent::Seat::VersusB}) {
    if (network::computerMayPlay(*round, seat)) continue;
    opponents.chooseLevel(seat, 0);
    if (opponents.level(seat) != 0) opponents.setLevel(game_, seat, 0);
  }
}

Outcome Commands::run(const std::string& line) {
  script::ParseResult parsed = script::parseLine(line, 1);
  if (auto* error = std::get_if<script::ParseError>(&parsed)) return Outcome::fail(error->why);
  if (auto* command = std::get_if<script::Command>(&parsed)) return run(*command);
  return Outcome::done();
}

Outcome Commands::run(const script::Command& c) {
  if (const std::optional<Refusal> why = refusedByNetwork(c)) return refuse(c, *why);
  const std::string& name = c.name;
  if (name == "key") return key(c);
  if (name == "mode") {
    if (!navigation_.chooseMode(c.args[0] == "versus" ? Screen::Versus : Screen::Training)) return refuse(c, Refusal::NotNow);
    host_.frontChanged();
    return Outcome::done();
  }
  if (name == "title" || name == "close") return leave(c);
  if (name == "end") {
    if (!navigation_.canEnd()) return refuse(c, Refusal::NotNow);
    host_.endProgram();
    return Outcome::done();
  }
  if (name == "stage") return stage(c);
  if (name == "menu") return navigation_.useMenu(c.args[0]) ? Outcome::done() : refuse(c, Refusal::NotNow);
  if (name == "open") {
    const ModalItem* item = modalItem(c.args[0]);
    if (item == nullptr || !navigation_.open(*item)) return refuse(c, Refusal::NotNow);
    log_.dialog(item->form);
    host_.modalOpened(item->form);
    return Outcome::done();
  }
  if (name == "ok" || name == "editor") return ok(c);
  if (name == "edit") {
    if (!game_.custom.edit(c.args[0], c.text)) return refuse(c, Refusal::NotNow);
    host_.changed();
    return Outcome::done();
  }
  if (script::isFixture(c)) {
    if (auto why = script::applyFixture(game_, navigation_, c)) return Outcome::fail(*why);
    host_.changed();
    return Outcome::done();
  }
  if (name == "cpu") return opponent(c);
  if (name == "cpuseed") {
    game_.opponents.setSeed(static_cast<uint64_t>(c.numbers[0]));
    return Outcome::done();
  }
  if (name == "pause") {
    if (!navigation_.keysReachGame() || !togglePause(game_, navigation_.front())) return refuse(c, Refusal::NotNow);
    return Outcome::done();
  }
  if (name == "unlock" || name == "relock" || name == "character" || name == "switch") return restored(c);
  if (isNetworkLine(name)) return networkLine(c);
  const Outcome own = host_.frontEndCommand(c);
  if (own.refused()) return refuse(c, own.why);
  return own;
}

// Keys go to the screen in front; a modal screen takes them. In a network
// round they go to both computers, unless the computer plays this side:
// then a stray key cannot spoil its move, here or over there.
Outcome Commands::key(const script::Command& c) {
  if (!navigation_.keysReachGame()) return Outcome::done();
  const char ch = c.args[0][0];
  if (networkRunning()) {
    if (game_.opponents.level(network::ownSeat(*round_)) == 0) round_->key(ch);
    return Outcome::done();
  }
  game_.playerKey(navigation_.front(), ch);
  return Outcome::done();
}

Outcome Commands::leave(const script::Command& c) {
  if (!navigation_.canLeave()) return refuse(c, Refusal::NotNow);
  // Leaving a network game is an input too: both computers leave at the same tick.
  if (networkRunning()) {
    round_->leave();
    return Outcome::done();
  }
  navigation_.leave();
  host_.frontChanged();
  return Outcome::done();
}

Outcome Commands::stage(const script::Command& c) {
  const int n = static_cast<int>(c.numbers[0]);
  if (!navigation_.canChooseStage(n)) return refuse(c, Refusal::NotNow);
  if (networkRunning()) {
    round_->stage(n);
    return Outcome::done();
  }
  navigation_.chooseStage(n);
  return Outcome::done();
}

Outcome Commands::ok(const script::Command& c) {
  const auto top = navigation_.top();
  if (c.name == "editor" && top != Screen::StageEditor) {
    // The editor's OK without the editor open: only the validation runs.
    if (auto error = game_.custom.validate()) game_.frontend.showMessage(*error);
    return Outcome::done();
  }
  if (!top) return refuse(c, Refusal::NotNow);
  if (isResultDialog(*top)) {
    host_.closeResultDialog(*top);
    return Outcome::done();
  }
  const Navigation::Closing closing = navigation_.closeTop();
  if (closing.message) {
    game_.frontend.showMessage(*closing.message);
    return Outcome::done();
  }
  log_.closed(*top);
  host_.modalClosed(*top);
  return Outcome::done();
}

// `cpu SIDE LEVEL`: the choice belongs to a play screen.
Outcome Commands::opponent(const script::Command& c) {
  using opponent::Seat;
  const bool training = navigation_.front() == Screen::Training;
  if (training && c.args[0] == "B") return Outcome::fail("the training screen has side A only");
  if (!navigation_.onPlayScreen()) return refuse(c, Refusal::NotNow);
  const int level = c.args[1] == "off" ? 0 : c.args[1][0] - '0';
  const Seat seat = training ? Seat::Training : c.args[0] == "A" ? Seat::VersusA : Seat::VersusB;
  game_.opponents.setLevel(game_, seat, level);
  return Outcome::done();
}

// What a start restores from the saved settings, from any screen.
Outcome Commands::restored(const script::Command& c) {
  if (c.name == "unlock") {
    return unlockTrainingStage(game_, static_cast<int>(c.numbers[0])) ? Outcome::done() : refuse(c, Refusal::NotNow);
  }
  if (c.name == "relock") {
    lockTrainingStages(game_);
    return Outcome::done();
  }
  if (c.name == "character") {
    return restoreCharacter(game_, static_cast<int>(c.numbers[0])) ? Outcome::done() : refuse(c, Refusal::NotNow);
  }
  // switch SCREEN ITEM: a sound switch of that screen
  const Screen screen = c.args[0] == "versus" ? Screen::Versus : Screen::Training;
  const std::string& item = c.args[1];
  if (item == "bon1") game_.turnMusicOn(screen);
  if (item == "boff1") game_.turnMusicOff(screen);
  if (item == "won1") game_.turnEffectsOn(screen);
  if (item == "woff1") game_.turnEffectsOff(screen);
  return Outcome::done();
}

bool Commands::isNetworkLine(const std::string& name) {
  return name == "netstart" || name == "netcustom" || name == "netstage" || name == "netkey" || name == "netend";
}

Outcome Commands::networkLine(const script::Command& c) {
  if (c.name == "netstart") {
    // As at the live start: on the versus screen, between rounds, with no
    // other network game attached.
    if (round_ != nullptr || game_.networkStage || navigation_.front() != Screen::Versus || navigation_.modalOpen() ||
        isSet(game_.match.roundActive)) {
      return refuse(c, Refusal::NotNow);
    }
    startNetworkMatch(game_, game_.custom);
    replayed_.begin(c.args[0] == "host" ? 0 : 1, static_cast<int>(c.numbers[0]));
    attach(&replayed_);
    return Outcome::done();
  }
  if (round_ != &replayed_ || !replayed_.running() || !game_.networkStage) return refuse(c, Refusal::NotNow);
  if (c.name == "netcustom") {
    for (size_t i = 0; i < game_.networkStage->grid.size(); ++i) game_.networkStage->grid[i] = c.args[0].substr(i, 1);
  } else if (c.name == "netstage") {
    game_.loadStage(Screen::Versus, static_cast<int>(c.numbers[0]));
  } else if (c.name == "netkey") {
    // As the session applies a tick: to whichever side the key belongs,
    // a computer player's press included.
    game_.keyPress(Screen::Versus, c.args[0][0]);
  } else if (c.name == "netend") {
    endNetworkMatch(game_);
    replayed_.end();
    attach(nullptr);
    const std::string& why = c.args[0];
    const char* text = why == "peerleft"  ? kNetPeerLeftText
                       : why == "lost"    ? kNetLostText
                       : why == "desync"  ? kNetDesyncText
                       : why == "fault"   ? kNetFaultText
                       : why == "refused" ? kNetRefusedText
                                          : nullptr;
    networkGameEnded(text != nullptr ? text : "");
  }
  return Outcome::done();
}

void Commands::networkGameEnded(const std::string& message) {
  // Twice is the same as once: a player's leaving has already left the round.
  game_.leaveScreen(Screen::Versus);
  navigation_.backToTitle();
  host_.frontChanged();
  if (!message.empty()) game_.frontend.showMessage(message);
}

}  // namespace rindel::command
