#include "core/match/game.h"

#include "core/board/board.h"
#include "core/match/parts.h"
#include "core/match/pause.h"
#include "core/match/turn.h"
#include "core/stages/stages.h"
#include "core/stages/supply.h"
#include "core/training/training.h"

namespace rindel {

const char* formName(Screen form) {
  static const char* const names[] = {"",          "MenuForm", "AboutBox", "ChForm",   "HelpForm",
                                      "Mw1Form",   "Mw2Form",  "SlForm",   "SwForm",   "SousaForm",
                                      "St15Form",  "TekuForm", "UgokuForm", "VhelpForm", "MainForm",
                                      "SubForm"};
  const int n = static_cast<int>(form);
  return n >= 1 && n <= 15 ? names[n] : "?";
}

const char* playerName(SoundPlayer player) {
  static const char* const names[] = {"MediaBgm", "MediaP1mw", "MediaP2mw", "MediaP1sw", "MediaP1sl"};
  const int n = static_cast<int>(player);
  return n >= 0 && n < kSoundPlayerCount ? names[n] : "?";
}

void Game::BoardHooks::endRound(const Side& side) {
  if (side.training()) {
    game_.endTrainingRound();
  } else {
    game_.endRound();
  }
}

Game::Game(Frontend& fe, std::string startDir) : frontend(fe) {
  initialStartDir_ = std::move(startDir);
  buildTasks();
  // Tasks that fall due together run by screen in creation order: the title
  // screen first, the picture holder, then the two play screens.
  for (Screen form : {Screen::Title, Screen::Pictures, Screen::Versus, Screen::Training}) {
    scheduler_.addScreen(form, tasks(form));
  }
}

Side Game::versusSide(int index) {
  const SoundPlayer voice = index == 0 ? SoundPlayer::Player1Voice : SoundPlayer::Player2Voice;
  if (index == 0) return Side{boardHooks_, Screen::Versus, 0, match.sideA, versusView.A, match, &match.sideB, voice};
  return Side{boardHooks_, Screen::Versus, 1, match.sideB, versusView.B, match, &match.sideA, voice};
}

Side Game::trainingSide() {
  const SoundPlayer voice = SoundPlayer::TrainingVoice;
  return Side{boardHooks_, Screen::Training, 0, training.side, trainingView.A, training, nullptr, voice};
}

ModeFlags& Game::modeOf(Screen screen) {
  if (screen == Screen::Training) return training;
  return match;
}

PlayView& Game::viewOf(Screen screen) {
  if (screen == Screen::Training) return trainingView;
  return versusView;
}

std::vector<Task>& Game::tasks(Screen form) {
  switch (form) {
    case Screen::Title: return titleTasks_;
    case Screen::Pictures: return ugokuTasks_;
    case Screen::Versus: return versusTasks_;
    case Screen::Training: return trainingTasks_;
    default: return none_;
  }
}

Task* Game::task(Screen form, int timer) {
  for (Task& t : tasks(form)) {
    if (t.timer == timer) return &t;
  }
  return nullptr;
}

void Game::setTaskEnabled(Screen form, int timer, bool enabled) {
  Task* t = task(form, timer);
  if (t == nullptr || t->enabled == enabled) return;
  scheduler_.setEnabled(form, timer, enabled);
}

void Game::buildTasks() {
  // Each task names the parts of the game that decide what its run does
  // (core/match/parts.h); the start-up step, the tune's loop and the
  // computer players name none, so they depend on everything.
  using namespace part;
  titleTasks_ = {
      {1, 500, true, [this] { startupStep(); }},
      {2, 500, false, [this] { showTitleFaces(); }, kAnimation | kTitleFaces},
  };
  ugokuTasks_ = {
      {1, 500, true, [this] { animate(); }, kAnimation},
      {2, 500, false, [this] { musicLoop(); }},
  };

  // The versus screen: one timer per task, sides A and B each their own.
  // The rules' passes and the phases look at the rules' state (both
  // boards: an attack lands on the other one) and draw into the view; the
  // countdowns look at their seconds; a slot copies the current frame of
  // the piece it offers.
  auto A = [this] { return versusSide(0); };
  auto B = [this] { return versusSide(1); };
  const uint32_t rules = kVersusRules;
  const uint32_t board = kVersusRules | kVersusView;
  const uint32_t countdown = kVersusRules | kVersusCountdowns;
  const uint32_t slot = kVersusRules | kVersusSlots | kAnimation;
  auto each = [](auto sideOf, auto fn) {
    return [sideOf, fn] {
      Side side = sideOf();
      fn(side);
    };
  };
  auto preview = [](int s) { return [s](Side& side) { showSlotPreview(side, s); }; };
  std::vector<Task>& v = versusTasks_;
  for (int s = 1; s <= kSlots; ++s) v.push_back({s, 500, true, each(A, preview(s)), slot});
  for (int s = 1; s <= kSlots; ++s) v.push_back({6 + s, 500, true, each(B, preview(s)), slot});
  v.push_back({13, 100, true, each(A, refillQueues), rules});
  v.push_back({14, 100, true, each(B, refillQueues), rules});
  v.push_back({15, 100, true, each(A, refreshSlotPieces), rules});
  v.push_back({16, 100, true, each(B, refreshSlotPieces), rules});
  // A phase starts only from the other one's end (a piece taken or placed),
  // which always changes the rules' state: the countdown it sets anew and
  // the colours it gives need not be named.
  v.push_back({17, 300, true, each(A, startWhatPhase), rules});
  v.push_back({18, 300, true, each(B, startWhatPhase), rules});
  v.push_back({19, 300, true, each(A, startWherePhase), rules});
  v.push_back({20, 300, true, each(B, startWherePhase), rules});
  v.push_back({21, 1000, true, each(A, tickWhatCountdown), countdown});
  v.push_back({22, 1000, true, each(B, tickWhatCountdown), countdown});
  v.push_back({23, 1000, true, each(A, tickWhereCountdown), countdown});
  v.push_back({24, 1000, true, each(B, tickWhereCountdown), countdown});
  v.push_back({25, 100, true, each(A, columnRunPass), board});
  v.push_back({26, 100, true, each(B, columnRunPass), board});
  v.push_back({27, 100, true, each(A, gravityPass), board});
  v.push_back({28, 100, true, each(B, gravityPass), board});
  v.push_back({29, 100, true, each(A, mirrorPass), board});
  v.push_back({30, 100, true, each(B, mirrorPass), board});
  v.push_back({31, 100, true, each(A, rowRunPass), board});
  v.push_back({32, 100, true, each(B, rowRunPass), board});
  v.push_back({33, 100, true, each(B, dropPass), board});  // side A's attack lands on board B
  v.push_back({34, 100, true, each(A, dropPass), board});
  v.push_back({35, 100, true, [this] { showPauseState(match, versusView, false); }, board});
  v.push_back({36, 100, true, each(A, landingRowCorrection), rules});
  v.push_back({37, 100, true, each(B, landingRowCorrection), rules});
  // The computer players, switched on only while the computer plays a side.
  using opponent::Seat;
  const int cpuPeriod = opponent::kTaskPeriodMs;
  v.push_back({opponent::kVersusTimerA, cpuPeriod, false, [this] { opponents.tick(*this, Seat::VersusA); }});
  v.push_back({opponent::kVersusTimerB, cpuPeriod, false, [this] { opponents.tick(*this, Seat::VersusB); }});

  // The training screen: the same rules on one board, plus the norm and clock.
  auto T = [this] { return trainingSide(); };
  const uint32_t tRules = kTrainingRules;
  const uint32_t tBoard = kTrainingRules | kTrainingView;
  const uint32_t tCountdown = kTrainingRules | kTrainingCountdowns;
  const uint32_t tSlot = kTrainingRules | kTrainingSlots | kAnimation;
  std::vector<Task>& t = trainingTasks_;
  auto whole = [this](auto fn) {
    return [this, fn] {
      TrainingRound round = trainingRound();
      fn(round);
    };
  };
  for (int s = 1; s <= kSlots; ++s) t.push_back({s, 500, true, each(T, preview(s)), tSlot});
  t.push_back({7, 100, true, whole(checkNorm), tRules});
  // The stage clock drops a row of mirrors when it runs out.
  t.push_back({8, 1000, true, whole(tickStageTime), tCountdown | kTrainingView});
  t.push_back({9, 100, true, each(T, landingRowCorrection), tRules});
  t.push_back({13, 100, true, each(T, refillQueues), tRules});
  t.push_back({15, 100, true, each(T, refreshSlotPieces), tRules});
  t.push_back({17, 300, true, each(T, startWhatPhase), tRules});
  t.push_back({19, 300, true, each(T, startWherePhase), tRules});
  t.push_back({21, 1000, true, each(T, tickWhatCountdown), tCountdown});
  t.push_back({23, 1000, true, each(T, tickWhereCountdown), tCountdown});
  t.push_back({25, 100, true, each(T, columnRunPass), tBoard});
  t.push_back({27, 100, true, each(T, gravityPass), tBoard});
  t.push_back({29, 100, true, each(T, mirrorPass), tBoard});
  t.push_back({31, 100, true, each(T, rowRunPass), tBoard});
  t.push_back({35, 100, true, [this] { showPauseState(training, trainingView, true); }, tBoard});
  t.push_back({opponent::kTrainingTimer, cpuPeriod, false, [this] { opponents.tick(*this, Seat::Training); }});
}

void Game::keyPress(Screen screen, char key) { pressKey(screen, key, false); }

void Game::playerKey(Screen screen, char key) { pressKey(screen, key, true); }

void Game::pressKey(Screen screen, char key, bool person) {
  if (isPaused(*this, screen)) return;
  using opponent::Seat;
  auto takes = [&](Seat seat) { return !person || opponents.level(seat) == 0; };
  if (screen == Screen::Versus) {
    // The same character goes to side A, then to side B; each side reacts
    // only to its own keys.
    if (takes(Seat::VersusA)) {
      Side a = versusSide(0);
      applyKey(a, key);
    }
    if (takes(Seat::VersusB)) {
      Side b = versusSide(1);
      applyKey(b, key);
    }
  } else if (screen == Screen::Training && takes(Seat::Training)) {
    Side side = trainingSide();
    applyKey(side, key);
  }
}

bool Game::stageEnabled(Screen screen, int n) const {
  if (n < 1 || n > kCustomStage) return false;
  const PlayView& view = screen == Screen::Training ? trainingView : versusView;
  return view.menu.stageEnabled[n];
}

bool Game::takeNetworkGrid(const std::vector<std::string>& cells) {
  if (!networkStage_) return false;
  for (size_t i = 0; i < cells.size() && i < networkStage_->grid.size(); ++i) networkStage_->grid[i] = cells[i];
  return true;
}

void Game::loadStage(Screen screen, int n) {
  if (!stageEnabled(screen, n)) return;
  endPause(*this, screen);
  PlayView& view = viewOf(screen);
  ModeFlags& mode = modeOf(screen);
  for (int k = 1; k <= kCustomStage; ++k) view.menu.stageChecked[k] = k == n;
  mode.stageNumber = n;
  view.stage = n == kCustomStage ? "ORIGINAL" : std::to_string(n);
  const CustomStage& own = screen == Screen::Versus && networkStage_ ? *networkStage_ : custom;
  const StageData stage = n == kCustomStage ? own.read() : builtInStage(n);
  opponents.roundStarting(*this, screen);  // a computer player chosen from the menu joins now
  if (screen == Screen::Training) {
    training.stageTime = stage.stageTime;
    training.normScore = stage.normScore;
    training.side.supply.slotQueue = stage.queues;
    startTrainingRound();
  } else {
    match.sideA.supply.slotQueue = stage.queues;
    match.sideB.supply.slotQueue = stage.queues;
    startRound();
  }
}

void Game::chooseTraining() { custom.normEnabled = true; }
void Game::chooseVersus() { custom.normEnabled = false; }

}  // namespace rindel
