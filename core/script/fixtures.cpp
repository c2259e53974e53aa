/*
 * Writes a script's test values straight into one side of the screen in front. The command name
 * decides which part of the state is written, the side letter whose it is. The numbers are used as
 * they come, so applyFixture needs a Command that parseLine has accepted.
 */
#include "core/script/fixtures.h"

#include "core/match/game.h"
#include "core/navigation/navigation.h"

namespace rindel::script {

bool isFixtureName(std::string_view name) {
  return name == "put" || name == "landing" || name == "drops" || name == "setscore" || name == "slotcount" ||
         name == "refillforward";
}

bool isFixture(const Command& c) { return isFixtureName(c.name); }

std::optional<std::string> applyFixture(Game& game, const Navigation& navigation, const Command& c) {
  const bool training = navigation.front() == Screen::Training;
  if (training && c.args[0] == "B") return "the training screen has side A only";
  Side side = training ? game.trainingSide() : game.versusSide(c.args[0] == "A" ? 0 : 1);
  // The side letter is not in here: `put A 3 10 7` gives {3, 10, 7}, so column 3, row 10, piece
  // code 7.
  const std::vector<int64_t>& n = c.numbers;
  const auto i32 = [](int64_t v) { return static_cast<int32_t>(v); };
  if (c.name == "put") {
    side.st.board.at(i32(n[0]), i32(n[1])) = i32(n[2]);
    side.renderBoard();
  } else if (c.name == "landing") {
    side.st.landing(i32(n[0])) = i32(n[1]);
  } else if (c.name == "drops") {
    side.st.drops(i32(n[0])) = i32(n[1]);
  } else if (c.name == "setscore") {
    side.st.score = i32(n[0]);
    side.view.score = std::to_string(side.st.score);
  } else if (c.name == "slotcount") {
    side.st.supply.count(i32(n[0])) = i32(n[1]);
  } else if (c.name == "refillforward") {
    side.st.supply.refillForward = n[0] == 1;  // the script's 0 or 1
  }
  return std::nullopt;
}

}  // namespace rindel::script
