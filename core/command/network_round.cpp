/*
 * Decides which commands a running network round turns down, and maps each refusal to its log name
 * and optional player note. The functions keep no state and only read the round, so their answers
 * change as soon as running() does. The `cpu` check rests on computerMayPlay(), which compares
 * with ownSeat().
 */
#include "core/command/network_round.h"

#include "core/script/fixtures.h"

namespace rindel::command {

const char* refusalName(Refusal why) {
  switch (why) {
    case Refusal::NotNow: return "not-now";
    case Refusal::PauseInNetworkRound: return "network-pause";
    case Refusal::OtherComputersSide: return "other-side";
    case Refusal::HostChoosesStage: return "host-chooses-stage";
    case Refusal::FixtureInNetworkRound: return "network-fixture";
    case Refusal::RestoreInNetworkRound: return "network-restore";
  }
  // Reached only by a value outside the enumerators.
  return "?";
}

std::optional<Message> refusalNote(Refusal why) {
  if (why == Refusal::PauseInNetworkRound) return Message{MessageId::NetworkPause, {}};
  return std::nullopt;
}

namespace network {

opponent::Seat ownSeat(const NetworkRound& round) {
  return round.ownSide() == 0 ? opponent::Seat::VersusA : opponent::Seat::VersusB;
}

// In a running round Seat::Training is turned down too, since ownSeat() yields only the two versus
// seats.
bool computerMayPlay(const NetworkRound& round, opponent::Seat seat) {
  return !round.running() || seat == ownSeat(round);
}

std::optional<Refusal> refuses(const NetworkRound& round, std::string_view command, std::string_view cpuSide) {
  if (!round.running()) return std::nullopt;
  // Both games run on one shared clock; a pause here alone would leave the
  // other computer playing on.
  if (command == "pause") return Refusal::PauseInNetworkRound;
  if (command == "cpu") {
    // Anything but "A", the empty default included, counts as side B: with ownSide() 1, "A" is
    // refused and "B" passes.
    const opponent::Seat seat = cpuSide == "A" ? opponent::Seat::VersusA : opponent::Seat::VersusB;
    if (!computerMayPlay(round, seat)) return Refusal::OtherComputersSide;
  }
  if (command == "stage" && !round.choosesStage()) return Refusal::HostChoosesStage;
  if (script::isFixtureName(command)) return Refusal::FixtureInNetworkRound;
  if (command == "unlock" || command == "relock" || command == "character" || command == "switch") {
    return Refusal::RestoreInNetworkRound;
  }
  return std::nullopt;
}

}  // namespace network
}  // namespace rindel::command
