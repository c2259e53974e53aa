/*
 * Folds the versus game into one 64-bit number, which two computers can compare to learn whether
 * their games still agree. The match flags, side A, side B and the shown labels all go through one
 * running hash. Each byte changes what the later ones do to it, so adding, dropping or moving a
 * field gives different numbers, and both programs must feed the same list.
 */
#include "net/state_hash.h"

#include <string>

namespace rindel::net {
namespace {

class Fnv {
 public:
  void byte(uint8_t b) {
    h_ ^= b;
    h_ *= 1099511628211ull;
  }
  void i64(int64_t v) {
    // Low byte first by shifting, whatever the machine's own byte order: 258 goes in as 2, 1 and
    // six zeros.
    for (int shift = 0; shift < 64; shift += 8) byte(static_cast<uint8_t>(static_cast<uint64_t>(v) >> shift));
  }
  template <typename Array>
  void all(const Array& values) {
    for (const auto& v : values) i64(v);
  }
  void text(const std::string& s) {
    // The length goes first to mark where a text ends; without it "ab", "c" would hash like "a",
    // "bc".
    i64(static_cast<int64_t>(s.size()));
    for (char c : s) byte(static_cast<uint8_t>(c));
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

void side(Fnv& f, const SideState& st) {
  f.all(st.board.cells);
  f.all(st.landingRow);
  for (const auto& queue : st.supply.slotQueue) f.all(queue);
  for (const auto& queue : st.supply.masterQueue) f.all(queue);
  f.all(st.supply.slotCount);
  f.all(st.supply.slotPiece);
  for (int32_t v : {st.supply.refillForward, st.slotCursor, st.columnCursor, st.phase, st.selSlot, st.heldPiece,
                    st.placeColumn, st.placeRow, st.pieceTaken, st.piecePlaced, st.whatTime, st.whereTime,
                    st.whatRunning, st.whereRunning, st.score, st.lost, st.winCount}) {
    f.i64(v);
  }
  f.all(st.pendingDrops);
  f.all(st.pendingColumnWindow);
  f.all(st.pendingRowWindow);
}

void labels(Fnv& f, const SideView& view) {
  for (const std::string* s : {&view.whatTimeLabel, &view.whereTimeLabel, &view.score, &view.win}) f.text(*s);
}

}  // namespace

uint64_t stateHash(const Game& game) {
  Fnv f;
  const MatchState& m = game.match;
  f.i64(m.stageNumber);
  f.i64(m.roundActive);
  f.i64(m.boardsSettled);
  side(f, m.sideA);
  side(f, m.sideB);
  labels(f, game.versusView.A);
  labels(f, game.versusView.B);
  f.text(game.versusView.stage);
  return f.value();
}

}  // namespace rindel::net
