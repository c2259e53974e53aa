/*
 * Plays a seat by pressing its keys. On each tick that may press, a seat's visible state is copied
 * into a Sight, choose makes a new plan if that picture has changed, and at most one key follows:
 * a cursor step towards the planned slot or column, or select once the cursor is there. The level,
 * random state, last press time and cached plan are kept per seat, so the seats do not disturb
 * each other.
 */
#include "core/opponent/opponent.h"

#include <algorithm>

#include "core/match/game.h"
#include "core/match/side_keys.h"

namespace rindel::opponent {
namespace {

Screen screenOf(Seat seat) { return seat == Seat::Training ? Screen::Training : Screen::Versus; }
int timerOf(Seat seat) {
  if (seat == Seat::VersusA) return kVersusTimerA;
  if (seat == Seat::VersusB) return kVersusTimerB;
  return kTrainingTimer;
}

// The training player is player 1.
const SideKeys& keysOf(Seat seat) { return kSideKeys[seat == Seat::VersusB ? 1 : 0]; }

// A cheap fingerprint of what the player sees, so a plan is thought out once
// per change of the screen rather than once per key.
uint64_t fingerprint(const Sight& s) {
  // Xor and multiply for each value, so the order of the values counts too. The cursors are left
  // out: the player's own cursor steps must not set off a new plan.
  uint64_t h = 1469598103934665603ull;
  auto mix = [&h](int64_t v) {
    h ^= static_cast<uint64_t>(v);
    h *= 1099511628211ull;
  };
  for (int32_t v : s.own.board.cells) mix(v);
  for (int32_t v : s.own.landingRow) mix(v);
  for (int32_t v : s.own.incoming) mix(v);
  for (int32_t v : s.offer) mix(v);
  for (int32_t v : s.slotCount) mix(v);
  mix(s.phase);
  // The planner weighs the clock's drop only at 1 to 4 seconds, so 37 and 12 can both be mixed in
  // as 5.
  mix(std::min(s.clockDropIn, 5));  // only a drop that is close changes the plan
  mix(s.heldPiece);
  for (int32_t v : s.otherLanding) mix(v);
  for (int32_t v : s.otherIncoming) mix(v);
  return h;
}

}  // namespace

int pressInterval(int level) {
  switch (level) {
    case 1: return 400;
    case 2: return 250;
    default: return 150;
  }
}

Sight look(Game& game, Seat seat) {
  const bool training = seat == Seat::Training;
  const SideState& st = training ? game.training.side : seat == Seat::VersusA ? game.match.sideA : game.match.sideB;
  Sight sight;
  sight.own.board = st.board;
  sight.own.landingRow = st.landingRow;
  sight.own.incoming = st.pendingDrops;
  sight.offer = st.supply.slotPiece;
  sight.slotCount = st.supply.slotCount;
  sight.phase = st.phase;
  sight.heldPiece = st.heldPiece;
  sight.selSlot = st.selSlot;
  sight.versus = !training;
  sight.own.correctionFirst = training;
  if (training) sight.clockDropIn = game.training.timeLeft;
  if (!training) {
    const SideState& other = seat == Seat::VersusA ? game.match.sideB : game.match.sideA;
    sight.otherLanding = other.landingRow;
    sight.otherIncoming = other.pendingDrops;
  }
  return sight;
}

void Opponents::setLevel(Game& game, Seat seat, int level) {
  SeatState& s = seats_[index(seat)];
  s.level = level;
  // Makes chosen equal to level, so roundStarting finds no choice left to apply.
  s.chosen = level;
  s.planned = false;
  game.setTaskEnabled(screenOf(seat), timerOf(seat), level >= 1 && level <= 3);
  if (onLevelSet) onLevelSet(seat, level);
}

void Opponents::roundStarting(Game& game, Screen screen) {
  for (Seat seat : {Seat::VersusA, Seat::VersusB, Seat::Training}) {
    SeatState& s = seats_[index(seat)];
    if (screenOf(seat) != screen || s.chosen == s.level) continue;
    // A level refused here stays in chosen and is tried again at the next round start. Level 0
    // needs no permission.
    if (s.chosen != 0 && mayPlay && !mayPlay(seat)) continue;
    setLevel(game, seat, s.chosen);
  }
}

void Opponents::setSeed(uint64_t seed) {
  for (int i = 0; i < kSeats; ++i) {
    // Gives each seat its own stream: seed 5 starts the seats at 15, 16 and 17, seed 6 at 18, 19
    // and 20.
    seats_[i].rng = Rng(seed * 3 + static_cast<uint64_t>(i));
    seats_[i].planned = false;
  }
}

void Opponents::press(Game& game, Seat seat, SeatState& s, char key) {
  s.lastPress = game.scheduler().now();
  if (onPress) onPress(seat, key);
  if (divert) {
    if (const std::optional<int64_t> delay = divert(seat, key)) {
      // Moves the last press into the future, so tick waits out the delay and then the usual
      // interval. With a delay of 120 at level 3 the next press comes 270 ms from now at the
      // earliest.
      s.lastPress += *delay;
      return;
    }
  }
  game.keyPress(screenOf(seat), key);
}

void Opponents::tick(Game& game, Seat seat) {
  SeatState& s = seats_[index(seat)];
  if (s.level < 1 || s.level > 3) return;
  if (mayPlay && !mayPlay(seat)) return;
  const ModeFlags& mode = game.modeOf(screenOf(seat));
  // A key would be dropped now anyway: nothing to do until the board is live.
  if (!isSet(mode.roundActive) || !isSet(mode.boardsSettled)) return;
  if (game.scheduler().now() - s.lastPress < pressInterval(s.level)) return;

  const Sight sight = look(game, seat);
  if (sight.phase != PhaseWhat && sight.phase != PhaseWhere) return;
  const uint64_t key = fingerprint(sight);
  // The planned flag forces a new choice after a level or seed change even if the picture is the
  // same. Choosing draws from rng, so a plan made on every tick would shift all later choices.
  if (!s.planned || key != s.sightKey) {
    s.plan = choose(sight, s.level, s.rng);
    s.sightKey = key;
    s.planned = true;
    ++decisions_;
  }

  const SideState& st = seat == Seat::Training ? game.training.side
                        : seat == Seat::VersusA ? game.match.sideA
                                                : game.match.sideB;
  const SideKeys& keys = keysOf(seat);
  const int cursor = sight.phase == PhaseWhat ? st.slotCursor : st.columnCursor;
  const int target = sight.phase == PhaseWhat ? s.plan.slot : s.plan.column;
  // No column takes the piece without losing: wait, the other side may
  // still lose first.
  if (target < 1 || target > 6) return;
  if (cursor < target) {
    press(game, seat, s, keys.right);
  } else if (cursor > target) {
    press(game, seat, s, keys.left);
  } else if (sight.phase == PhaseWhat ? st.supply.slotCount[target - 1] != 9
                                      : st.landingRow[target - 1] >= 1 && st.landingRow[target - 1] <= 10) {
    // Reached only if the slot is not used up, or the column's landing row is 1 to 10. Otherwise
    // no key goes out and lastPress stays as it was.
    press(game, seat, s, keys.select);
  }
}

}  // namespace rindel::opponent
