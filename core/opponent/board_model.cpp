#include "core/opponent/board_model.h"

#include "core/board/board.h"

namespace rindel::opponent {
namespace {

constexpr std::array<int, 6> kRowWindows{10, 14, 15, 19, 20, 21};

int32_t reflected(int32_t piece) {
  if (piece == RightEar) return LeftEar;
  if (piece == LeftEar) return RightEar;
  return piece;
}

void book(Settled& out, const Window& w, int length, int32_t piece) {
  out.points += runPoints(length, piece);
  out.runs += 1;
  for (int k = w.first; k <= w.last - 3; ++k) out.sent[k - 1] += 1;
}

// The first window that matches, longest and highest first, as the board
// finds it; a MirrorUp below a run holds it back.
bool columnRun(Position& pos, int c, Settled& out) {
  int lowestMirrorUp = 10;
  for (int r = 1; r <= 9; ++r) {
    if (pos.board.at(c, r) == MirrorUp) {
      lowestMirrorUp = r;
      break;
    }
  }
  for (int w = 1; w <= 21; ++w) {
    const Window& win = window(w);
    if (win.first > lowestMirrorUp) continue;
    const int32_t p = pos.board.at(c, win.first);
    if (!isFacePart(p)) continue;
    bool all = true;
    for (int r = win.first + 1; r <= win.last && all; ++r) all = pos.board.at(c, r) == p;
    if (!all) continue;
    book(out, win, win.length(), p);
    for (int r = win.first; r <= win.last; ++r) pos.board.at(c, r) = Empty;
    pos.landing(c) = win.first;
    return true;
  }
  return false;
}

bool rowRun(Position& pos, int r, Settled& out) {
  for (int w : kRowWindows) {
    const Window& win = window(w);
    bool facing = false;
    for (int c = 1; c < win.first; ++c) facing = facing || pos.board.at(c, r) == MirrorRight;
    for (int c = win.last + 1; c <= kColumns; ++c) facing = facing || pos.board.at(c, r) == MirrorLeft;
    if (facing) continue;
    const int32_t p = pos.board.at(win.first, r);
    if (!isFacePart(p)) continue;
    bool all = true;
    for (int c = win.first + 1; c <= win.last && all; ++c) all = pos.board.at(c, r) == p;
    if (!all) continue;
    book(out, win, win.length(), p);
    for (int c = win.first; c <= win.last; ++c) {
      pos.board.at(c, r) = Empty;
      pos.landing(c) = r;
    }
    return true;
  }
  return false;
}

bool gravity(Position& pos) {
  bool moved = false;
  for (int c = 1; c <= kColumns; ++c) {
    for (int r = 1; r <= 9; ++r) {
      const int32_t piece = pos.board.at(c, r);
      const int32_t h = pos.landing(c);
      if (piece == Empty || h >= r) continue;
      pos.board.at(c, h) = piece;
      pos.board.at(c, r) = Empty;
      pos.landing(c) = h + 1;
      moved = true;
    }
  }
  return moved;
}

bool mirrors(Position& pos) {
  bool copied = false;
  auto copy = [&](int c, int r, int32_t f) {
    pos.board.at(c, r) = reflected(f);
    copied = true;
  };
  for (int c = 1; c <= kColumns; ++c) {
    for (int r = 1; r <= 9; ++r) {
      const int32_t m = pos.board.at(c, r);
      if (m == MirrorUp && r <= 8) {
        const int32_t f = pos.board.at(c, r + 1);
        if (f != Empty && f != MirrorUp && f != MirrorDown) copy(c, r, f);
      } else if (m == MirrorDown && r >= 2) {
        const int32_t f = pos.board.at(c, r - 1);
        if (f != Empty && f != MirrorDown) copy(c, r, f);
      } else if (m == MirrorRight && c <= 5) {
        const int32_t f = pos.board.at(c + 1, r);
        if (f != Empty && f != MirrorRight) copy(c, r, f);
      } else if (m == MirrorLeft && c >= 2) {
        const int32_t f = pos.board.at(c - 1, r);
        if (f != Empty && f != MirrorLeft) copy(c, r, f);
      }
    }
  }
  return copied;
}

// The drops owed to this board come in through row 9, one per column per
// tick; a column full up to row 9 takes the piece into the OUT ZONE.
bool drops(Position& pos, Settled& out) {
  bool any = false;
  for (int c = 1; c <= kColumns; ++c) {
    int32_t& owed = pos.incoming[c - 1];
    if (owed < 1) continue;
    const int32_t h = pos.landing(c);
    if (h == 10) {
      pos.board.at(c, 10) = MirrorDown;
      out.lost = true;
      owed = 0;
      any = true;
      continue;
    }
    if (pos.board.at(c, 9) != Empty) continue;
    owed -= 1;
    pos.board.at(c, 9) = MirrorDown;
    if (h == 9) pos.landing(c) = 10;
    any = true;
  }
  return any;
}

bool correction(Position& pos) {
  bool lowered = false;
  for (int c = 1; c <= kColumns; ++c) {
    for (int r = 1; r <= 9; ++r) {
      if (pos.board.at(c, r) == Empty && r < pos.landing(c)) {
        pos.landing(c) = r;
        lowered = true;
      }
    }
  }
  return lowered;
}

}  // namespace

bool place(Position& pos, int c, int32_t piece, Settled& out) {
  const int32_t h = pos.landing(c);
  if (h < 1 || h > 10) return false;
  pos.board.at(c, h) = piece;
  pos.landing(c) = h + 1;
  if (h == 10) out.lost = true;
  return true;
}

void clockDrop(Position& pos, Settled& out) {
  for (int c = 1; c <= kColumns; ++c) {
    const int32_t h = pos.landing(c);
    if (h >= 1 && h <= 9) {
      pos.board.at(c, 9) = MirrorDown;
      if (h == 9) pos.landing(c) = 10;
    } else if (h == 10) {
      pos.board.at(c, 10) = MirrorDown;
      out.lost = true;
    }
  }
}

bool tick(Position& pos, Settled& out) {
  bool changed = pos.correctionFirst && correction(pos);
  for (int c = 1; c <= kColumns; ++c) changed = columnRun(pos, c, out) || changed;
  changed = gravity(pos) || changed;
  changed = mirrors(pos) || changed;
  for (int r = 1; r <= 9; ++r) changed = rowRun(pos, r, out) || changed;
  changed = drops(pos, out) || changed;
  if (!pos.correctionFirst) changed = correction(pos) || changed;
  out.ticks += 1;
  return changed;
}

void settle(Position& pos, Settled& out, int maxTicks) {
  for (int i = 0; i < maxTicks && !out.lost; ++i) {
    if (!tick(pos, out)) return;
  }
}

}  // namespace rindel::opponent
