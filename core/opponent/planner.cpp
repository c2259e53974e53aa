#include "core/opponent/planner.h"

#include <algorithm>
#include <vector>

namespace rindel::opponent {
namespace {

constexpr double kLoss = -1e6;
constexpr double kKill = 20000;

bool takeable(const Sight& sight, int s) {
  const int32_t piece = sight.offer[s - 1];
  return sight.slotCount[s - 1] >= 1 && sight.slotCount[s - 1] <= 8 && piece >= Eye && piece <= MirrorLeft;
}

// Level 1: what a beginner sees at a glance. It counts equal neighbours and
// a line of four made on the spot, and ignores what mirrors and gravity do.
double glance(const Position& before, int c, int32_t piece) {
  const int32_t h = before.landing(c);
  if (h < 1 || h > 9) return kLoss;
  Position pos = before;
  pos.board.at(c, h) = piece;
  double value = -4.0 * h;
  auto same = [&](int cc, int rr) {
    return cc >= 1 && cc <= kColumns && rr >= 1 && rr <= 9 && pos.board.at(cc, rr) == piece;
  };
  if (isFacePart(piece)) {
    int down = 0;
    while (same(c, h - 1 - down)) ++down;
    int left = 0, right = 0;
    while (same(c - 1 - left, h)) ++left;
    while (same(c + 1 + right, h)) ++right;
    value += 10.0 * (down + left + right);
    if (down + 1 >= 4) value += 100.0 * (down - 2);
    if (left + right + 1 >= 4) value += 100.0 * (left + right - 2);
  }
  return value;
}

// What an attack of `sent` drops is worth against the other board: a column
// it overflows wins the round, the rest fills the other board up.
double attackValue(const Sight& sight, const Settled& s) {
  if (!sight.versus) return 0;
  double value = 0;
  for (int k = 0; k < kColumns; ++k) {
    const int n = s.sent[k];
    if (n == 0) continue;
    const int filled = std::min(sight.otherLanding[k], 11) - 1 + sight.otherIncoming[k];
    if (n >= 10 - filled) return kKill;
    value += n * (15.0 + 4.0 * filled);
  }
  return value;
}

struct Move {
  int slot;
  int column;
  int32_t piece;
  Position after;
  Settled settled;
  double value;
};

// The stage clock's drop is close enough to come before the next move.
constexpr int kClockDropHorizon = 4;

Move tryMove(const Sight& sight, const Position& from, int slot, int c, int32_t piece, bool weighAttacks) {
  Move m{slot, c, piece, from, {}, kLoss};
  if (!place(m.after, c, piece, m.settled) || m.settled.lost) return m;
  settle(m.after, m.settled);
  if (weighAttacks && sight.clockDropIn >= 1 && sight.clockDropIn <= kClockDropHorizon && !m.settled.lost) {
    clockDrop(m.after, m.settled);
    settle(m.after, m.settled);
  }
  if (m.settled.lost) return m;
  m.value = m.settled.points + boardValue(m.after);
  if (weighAttacks) m.value += attackValue(sight, m.settled);
  return m;
}

// The best follow-up from the offers still on show, skipping the slot the
// first move takes from (its next piece is not on show yet).
double bestFollowUp(const Sight& sight, const Move& first, int skipSlot) {
  double best = kLoss;
  Sight next = sight;
  next.clockDropIn = 0;  // weighed with the first move already
  for (int k = 0; k < kColumns; ++k) {
    next.otherIncoming[k] += first.settled.sent[k];
  }
  for (int s = 1; s <= kSlots; ++s) {
    if (s == skipSlot || !takeable(sight, s)) continue;
    for (int c = 1; c <= kColumns; ++c) {
      const Move m = tryMove(next, first.after, s, c, sight.offer[s - 1], true);
      best = std::max(best, m.value);
    }
  }
  return best;
}

}  // namespace

double boardValue(const Position& pos) {
  double value = 0;
  for (int c = 1; c <= kColumns; ++c) {
    const int32_t landing = pos.landing(c);
    const int h = std::clamp(landing - 1, 0, 10);
    value -= 1.5 * h * h;
    if (landing >= 10) {
      value -= 400;  // the next drop into it loses, and it takes no piece
    } else if (landing == 9) {
      value -= 120;
    }
    if (h >= 1 && h <= 9) {
      const int32_t top = pos.board.at(c, h);
      if (isFacePart(top)) {
        int k = 1;
        while (h - k >= 1 && pos.board.at(c, h - k) == top) ++k;
        static constexpr double kStack[] = {0, 0, 20, 55};
        value += kStack[std::min(k, 3)];
      }
    }
    for (int r = 1; r <= 9 && r < h; ++r) {
      const int32_t piece = pos.board.at(c, r);
      // A MirrorUp that stays a mirror holds back every column run above it.
      if (piece == MirrorUp) value -= 50;
      if (piece == MirrorDown) value -= 15;  // it stood on nothing it could copy
    }
    if (c == 1 || c == kColumns) {
      for (int r = 1; r <= 9; ++r) {
        const int32_t piece = pos.board.at(c, r);
        if ((c == 1 && piece == MirrorLeft) || (c == kColumns && piece == MirrorRight)) value -= 15;
      }
    }
  }
  for (int r = 1; r <= 9; ++r) {
    int c = 1;
    while (c <= kColumns) {
      const int32_t piece = pos.board.at(c, r);
      int len = 1;
      while (c + len <= kColumns && pos.board.at(c + len, r) == piece) ++len;
      if (isFacePart(piece)) {
        if (len == 2) value += 8;
        if (len == 3) value += 25;
      }
      c += len;
    }
  }
  return value;
}

Plan choose(const Sight& sight, int level, Rng& rng) {
  Plan plan;
  // The pieces to think about: the one in hand, or every offer on show.
  std::vector<std::pair<int, int32_t>> takes;
  if (sight.phase == PhaseWhere) {
    if (sight.heldPiece >= Eye && sight.heldPiece <= MirrorLeft) takes.push_back({sight.selSlot, sight.heldPiece});
  } else {
    for (int s = 1; s <= kSlots; ++s) {
      if (takeable(sight, s)) takes.push_back({s, sight.offer[s - 1]});
    }
  }
  if (takes.empty()) return plan;

  const double noise = level == 1 ? 30.0 : 1.0;
  std::vector<Move> moves;
  for (auto [slot, piece] : takes) {
    for (int c = 1; c <= kColumns; ++c) {
      Move m{slot, c, piece, sight.own, {}, kLoss};
      if (level == 1) {
        m.value = glance(sight.own, c, piece);
      } else {
        Position from = sight.own;
        if (level < 3) from.incoming = {};
        m = tryMove(sight, from, slot, c, piece, level >= 3);
      }
      if (m.value > kLoss) m.value += noise * (rng.below(1000) / 1000.0);
      moves.push_back(m);
    }
  }
  if (level >= 3) {
    // Two moves ahead, for the most promising first moves only.
    std::sort(moves.begin(), moves.end(), [](const Move& a, const Move& b) { return a.value > b.value; });
    const size_t keep = std::min<size_t>(moves.size(), 6);
    for (size_t i = 0; i < keep; ++i) {
      Move& m = moves[i];
      if (m.value <= kLoss) continue;
      const int skip = sight.phase == PhaseWhere ? 0 : m.slot;
      const double follow = bestFollowUp(sight, m, skip);
      if (follow > kLoss) m.value = m.settled.points + attackValue(sight, m.settled) + follow;
    }
    moves.resize(keep);
  }
  const Move* best = nullptr;
  for (const Move& m : moves) {
    if (m.value > kLoss && (best == nullptr || m.value > best->value)) best = &m;
  }
  if (best == nullptr) {
    // Every column would lose: take something anyway, the countdown loses too.
    plan.slot = takes.front().first;
    return plan;
  }
  plan.slot = best->slot;
  plan.column = best->column;
  plan.value = best->value;
  return plan;
}

}  // namespace rindel::opponent
