#include "server/verifier.h"

#include "core/match/game.h"
#include "core/match/network_match.h"
#include "core/navigation/navigation.h"
#include "net/session.h"
#include "net/state_hash.h"

namespace rindel::server {
namespace {

using net::Input;
using net::Session;

// Thrown out of a dialog when no inputs are left to close it: only at the
// very end of a match, and the copy is done then.
struct OutOfInputs {};

}  // namespace

// The players' computers run the game in lockstep through net::Session; this
// runs it the same way: the clock to each tick's time, then the host's and
// the guest's inputs of that tick, then the dialog's closing and the hash.
struct Verifier::Engine : Frontend {
  explicit Engine(const Start& start) : game(*this, "."), navigation(game) {
    // Both players' programs stood on the versus screen, between rounds,
    // when the match began; they start from the same fresh match there.
    game.scheduler().advanceTo(500);
    navigation.chooseMode(Screen::Versus);
    // The owner's custom stage, taken as the guest takes it (a stage the
    // editor would refuse sends the guest away: its texts as they came).
    CustomStage stage;
    if (takeHostStage(stage, start.grid, start.psc, start.ptm)) {
      stage = CustomStage();
      for (size_t i = 0; i < start.grid.size(); ++i) stage.grid[i] = start.grid[i];
      stage.psc = start.psc;
      stage.ptm = start.ptm;
    }
    startMs = start.startMs;
    game.scheduler().advanceTo(startMs);
    startNetworkMatch(game, stage);
  }

  // A result dialog opened inside a task: the game goes on tick by tick
  // until it closes, as on the players' computers.
  void showResultDialog(Screen dialog) override {
    navigation.dialogShown(dialog);
    dialogOpen = true;
    dialogTick = executed;
    hostOk = guestOk = false;
    applyThrough(executed);
    while (dialogOpen && !over) {
      if (executed >= pushedThrough) throw OutOfInputs{};
      runTick(executed + 1);
    }
    navigation.dialogClosed(dialog);
  }

  void runTick(uint32_t tick) {
    executed = tick;
    game.scheduler().advanceTo(startMs + int64_t{tick} * Session::kTickMs);
    applyThrough(tick);
  }

  void applyThrough(uint32_t tick) {
    while (applied < tick && !over) {
      const uint32_t t = ++applied;
      const auto [host, guest] = std::move(queue.front());
      queue.pop_front();
      for (const Input& in : host) apply(in, true);
      for (const Input& in : guest) apply(in, false);
      afterTick(t);
    }
  }

  void apply(const Input& in, bool fromHost) {
    if (over) return;
    switch (in.kind) {
      case Input::Kind::Key:
        if (!dialogOpen) game.keyPress(Screen::Versus, static_cast<char>(in.value));
        break;
      case Input::Kind::Stage:
        if (dialogOpen || !fromHost) break;
        if (in.value == 15 && game.networkStage) {
          for (size_t i = 0; i < in.customGrid.size() && i < game.networkStage->grid.size(); ++i) {
            game.networkStage->grid[i] = in.customGrid[i];
          }
        }
        game.loadStage(Screen::Versus, in.value);
        break;
      case Input::Kind::DialogOk:
        if (dialogOpen) (fromHost ? hostOk : guestOk) = true;
        break;
      case Input::Kind::Leave:
        game.leaveScreen(Screen::Versus);
        dialogOpen = false;
        over = true;
        break;
    }
  }

  void afterTick(uint32_t tick) {
    if (dialogOpen && ((hostOk && guestOk) || tick >= dialogTick + Session::kDialogTicks)) {
      dialogOpen = false;
      if (closes.size() < kMaxCloses) closes.push_back(tick);
    }
    if (tick % Session::kHashEvery != 0 || over) return;
    hashes.emplace_back(tick, net::stateHash(game));
  }

  Game game;
  Navigation navigation;
  int64_t startMs = 0;
  std::deque<std::pair<std::vector<Input>, std::vector<Input>>> queue;
  uint32_t pushedThrough = 0;
  uint32_t executed = 0, applied = 0;
  bool dialogOpen = false;
  uint32_t dialogTick = 0;
  bool hostOk = false, guestOk = false;
  bool over = false;
  std::vector<std::pair<uint32_t, uint64_t>> hashes;
  static constexpr size_t kMaxCloses = 8192;
  std::vector<uint32_t> closes;
};

Verifier::Verifier(const Start& start) : engine_(std::make_unique<Engine>(start)) {}

Verifier::~Verifier() = default;

void Verifier::push(std::vector<Input> host, std::vector<Input> guest) {
  engine_->queue.emplace_back(std::move(host), std::move(guest));
  ++engine_->pushedThrough;
}

void Verifier::run(bool final) {
  Engine& e = *engine_;
  try {
    // The first ticks of a match carry nothing and open nothing, but are
    // run like any other.
    while (!e.over && e.executed < e.pushedThrough && (final || e.executed + kLookahead <= e.pushedThrough)) {
      e.runTick(e.executed + 1);
    }
  } catch (const OutOfInputs&) {
    e.over = true;
  }
}

std::vector<std::pair<uint32_t, uint64_t>> Verifier::takeHashes() {
  std::vector<std::pair<uint32_t, uint64_t>> out;
  out.swap(engine_->hashes);
  return out;
}

uint32_t Verifier::tick() const { return engine_->applied; }
uint32_t Verifier::pushed() const { return engine_->pushedThrough; }
bool Verifier::over() const { return engine_->over; }
const std::vector<uint32_t>& Verifier::dialogCloses() const { return engine_->closes; }

int Verifier::wins(int side) const {
  return side == 0 ? engine_->game.match.sideA.winCount : engine_->game.match.sideB.winCount;
}

}  // namespace rindel::server
