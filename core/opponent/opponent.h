#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>

#include "core/match/frontend.h"
#include "core/opponent/planner.h"

namespace rindel {

class Game;

namespace opponent {

// The places a computer player can take: either side of the versus screen,
// or the one player of the training screen.
enum class Seat : int { VersusA = 0, VersusB = 1, Training = 2 };
constexpr int kSeats = 3;

// The timers of the computer players' tasks, after the screens' own.
constexpr int kVersusTimerA = 38;
constexpr int kVersusTimerB = 39;
constexpr int kTrainingTimer = 38;
constexpr int kTaskPeriodMs = 50;

// The quickest a level may press keys, in ms between two presses.
int pressInterval(int level);

Sight look(Game& game, Seat seat);

// The computer players of both play screens. Each one watches its side as a
// person would and plays by pressing that side's keys through the same path
// as the keyboard, from a periodic task, so every rule and countdown applies
// to it unchanged and its moves fall on the clock's ticks.
class Opponents {
 public:
  // The level (0 = a person plays, 1..3) takes effect at once.
  void setLevel(Game& game, Seat seat, int level);
  int level(Seat seat) const { return seats_[index(seat)].level; }
  // The desktop's menu: the choice waits for the next round of its screen.
  void chooseLevel(Seat seat, int level) { seats_[index(seat)].chosen = level; }
  int chosenLevel(Seat seat) const { return seats_[index(seat)].chosen; }
  void roundStarting(Game& game, Screen screen);

  // Every later choice of every seat follows from this seed.
  void setSeed(uint64_t seed);

  // The periodic task of a seat.
  void tick(Game& game, Seat seat);

  // Decisions taken so far (for benchmarks and tests).
  int64_t decisions() const { return decisions_; }

  // Told of every key a computer player is about to press, before the game
  // sees it (tests watch the pace and the keys this way).
  std::function<void(Seat, char)> onPress;
  // Told whenever a seat's level is set (the desktop writes it to its
  // recording as the `cpu` command that does the same).
  std::function<void(Seat, int)> onLevelSet;

  // In a network round (set by the command layer): whether a seat may be
  // played by the computer here, and where its presses go instead of the
  // game. `divert` gives how long a diverted key takes to reach the game
  // (the player waits for it before the next), or nothing to press it here.
  std::function<bool(Seat)> mayPlay;
  std::function<std::optional<int64_t>(Seat, char)> divert;

 private:
  struct SeatState {
    int level = 0;
    int chosen = 0;
    int64_t lastPress = std::numeric_limits<int64_t>::min() / 2;
    Rng rng;
    uint64_t sightKey = 0;
    bool planned = false;
    Plan plan;
  };
  static int index(Seat seat) { return static_cast<int>(seat); }
  void press(Game& game, Seat seat, SeatState& s, char key);

  std::array<SeatState, kSeats> seats_{};
  int64_t decisions_ = 0;
};

}  // namespace opponent
}  // namespace rindel
