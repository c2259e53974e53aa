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
    for (int shift = 0; shift < 64; shift += 8) byte(static_cast<uint8_t>(static_cast<uint64_t>(v) >> shift));
  }
  template <typename Array>
  void all(const Array& values) {
    for (const auto& v : values) i64(v);
  }
  void text(const std::string& s) {
    i64(static_cast<int64_t>(s.size()));
    for (char c : s) byte(static_cast<uint8_t>(c));
  }
  uint64_t value() const { return h_; }

 private:
  uint64_t h_ = 14695981039346656037ull;
};

int32_t flag(bool set) { return set ? 1 : 0; }

void side(Fnv& f, const SideState& st) {
  f.all(st.board.cells);
  f.all(st.landingRow);
  for (const auto& queue : st.supply.slotQueue) f.all(queue);
  for (const auto& queue : st.supply.masterQueue) f.all(queue);
  f.all(st.supply.slotCount);
  f.all(st.supply.slotPiece);
  // Flags hash as the 0 or 1 every peer has always hashed, in this order.
  for (int32_t v : {flag(st.supply.refillForward), st.slotCursor, st.columnCursor, st.phase, st.selSlot, st.heldPiece,
                    st.placeColumn, st.placeRow, flag(st.pieceTaken), flag(st.piecePlaced), st.whatTime, st.whereTime,
                    flag(st.whatRunning), flag(st.whereRunning), st.score, flag(st.lost), st.winCount}) {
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

uint64_t stateHash(const MatchState& m, const PlayView& versus) {
  Fnv f;
  f.i64(m.stageNumber);
  f.i64(flag(m.roundActive));
  f.i64(flag(m.boardsSettled));
  side(f, m.sideA);
  side(f, m.sideB);
  labels(f, versus.A);
  labels(f, versus.B);
  f.text(versus.stage);
  return f.value();
}

}  // namespace rindel::net
