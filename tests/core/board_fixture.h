#pragma once
// Shared by the board mechanics tests: a real Game with a frontend that
// records what the rules asked of the screens, and boards written as text.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/board/board.h"
#include "core/match/game.h"

namespace rindel::board_test {

struct RecordingFrontend : Frontend {
  int renders = 0;
  std::vector<int> renderedSides;
  std::vector<SoundPlayer> played;
  std::vector<Screen> dialogs;
  std::function<void()> whileDialogOpen;  // runs before the dialog "closes"

  void boardRendered(Screen, int side) override {
    ++renders;
    renderedSides.push_back(side);
  }
  void playPlayer(SoundPlayer player) override { played.push_back(player); }
  void showResultDialog(Screen dialog) override {
    dialogs.push_back(dialog);
    if (whileDialogOpen) whileDialogOpen();
  }
};

// A board as the simulator prints it: one string per row, top row first,
// character c-1 is column c's PieceCode digit. Fewer than ten strings give
// the lowest rows; the rows above them are empty.
using Rows = std::vector<std::string>;

inline Rows fullRows(Rows rows) {
  rows.insert(rows.begin(), kRows - rows.size(), std::string(kColumns, '0'));
  return rows;
}

// Writes the board and gives every column the landing row a settled board
// would have: one above its top piece.
inline void loadBoard(SideState& st, const Rows& given) {
  const Rows rows = fullRows(given);
  st.board.clear();
  for (int c = 1; c <= kColumns; ++c) {
    st.landing(c) = 1;
    for (int r = 1; r <= kRows; ++r) {
      st.board.at(c, r) = rows[kRows - r][c - 1] - '0';
      if (st.board.at(c, r) != Empty) st.landing(c) = r + 1;
    }
  }
}

inline Rows boardRows(const SideState& st) {
  Rows rows;
  for (int r = kRows; r >= 1; --r) {
    std::string line;
    for (int c = 1; c <= kColumns; ++c) line += char('0' + st.board.at(c, r));
    rows.push_back(line);
  }
  return rows;
}

inline std::vector<int32_t> landingRows(const SideState& st) {
  return {st.landingRow.begin(), st.landingRow.end()};
}
inline std::vector<int32_t> pendingDrops(const SideState& st) {
  return {st.pendingDrops.begin(), st.pendingDrops.end()};
}

// A versus round in progress and a training stage in progress, set up by hand
// so that each pass can be called on its own.
class BoardFixture : public ::testing::Test {
 protected:
  BoardFixture() {
    game.match.roundActive = 1;
    game.match.boardsSettled = 1;
    game.training.roundActive = 1;
    game.training.boardsSettled = 1;
    for (SideState* st : {&game.match.sideA, &game.match.sideB, &game.training.side})
      st->landingRow.fill(1);
  }

  Side A() { return game.versusSide(0); }
  Side B() { return game.versusSide(1); }
  Side T() { return game.trainingSide(); }
  SideState& a() { return game.match.sideA; }
  SideState& b() { return game.match.sideB; }
  SideState& t() { return game.training.side; }

  RecordingFrontend frontend;
  Game game{frontend, "/rindel"};
};

}  // namespace rindel::board_test
