#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "core/script/script.h"

namespace rindel {
class Game;
class Navigation;
}  // namespace rindel

namespace rindel::script {

// The test fixtures (`put`, `landing`, `drops`, `setscore`, `slotcount`,
// `refillforward`) write straight into a side of the screen in front; the
// parser has already checked every value against the range of what it
// writes. Gives the reason when the line cannot apply (side B on the
// training screen), nothing otherwise.
bool isFixture(const Command& command);
bool isFixtureName(std::string_view name);
std::optional<std::string> applyFixture(Game& game, const Navigation& navigation, const Command& command);

}  // namespace rindel::script
