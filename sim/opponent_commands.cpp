/*
 * Turns a computer player's command into a seed or a seat's level on the game's opponents.
 * Malformed words give an error, a sound level choice with no play screen gives a refusal, and
 * success an empty result.
 */
#include "sim/opponent_commands.h"

#include <charconv>

namespace rindel::sim {
namespace {

bool toNumber(const std::string& text, uint64_t& value) {
  // Parsing must reach the end of the text: `12x` stops at the x and fails, as do an empty text, a
  // minus sign and a value past 64 bits.
  const auto result = std::from_chars(text.data(), text.data() + text.size(), value);
  return result.ec == std::errc() && result.ptr == text.data() + text.size();
}

OpponentCommandResult bad(const std::string& why) {
  OpponentCommandResult r;
  r.error = why;
  return r;
}

}  // namespace

OpponentCommandResult runOpponentCommand(Game& game, std::optional<FormId> screen,
                                         const std::vector<std::string>& tok) {
  using opponent::Seat;
  if (tok[0] == "cpuseed") {
    uint64_t seed = 0;
    if (tok.size() != 2) return bad("expected 1 argument(s)");
    if (!toNumber(tok[1], seed)) return bad("expected a seed of 0 or more");
    game.opponents.setSeed(seed);
    return {};
  }
  if (tok.size() != 3) return bad("expected 2 argument(s)");
  if (tok[1] != "A" && tok[1] != "B") return bad("expected side A or B");
  // -1 marks a word that matched nothing, since 0 means off.
  int level = -1;
  if (tok[2] == "off") level = 0;
  if (tok[2] == "1" || tok[2] == "2" || tok[2] == "3") level = tok[2][0] - '0';
  if (level < 0) return bad("expected level 1, 2, 3 or off");
  // An empty `screen` compares unequal, so side B without a screen is refused below, not an error.
  const bool training = screen == FormId::SubForm;
  if (training && tok[1] == "B") return bad("the training screen has side A only");
  if (!screen) {
    OpponentCommandResult r;
    r.refused = true;  // the choice belongs to a play screen
    return r;
  }
  const Seat seat = training ? Seat::Training : tok[1] == "A" ? Seat::VersusA : Seat::VersusB;
  game.opponents.setLevel(game, seat, level);
  return {};
}

}  // namespace rindel::sim
