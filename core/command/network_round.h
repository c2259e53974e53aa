#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "core/match/message.h"
#include "core/opponent/opponent.h"

namespace rindel::command {

// Why a command was refused. Front ends show or log the identifier and
// word the note; the engine never writes the player's words itself.
enum class Refusal {
  NotNow,                // the control is not there now (no round, a modal screen in front, ...)
  PauseInNetworkRound,   // one computer cannot stop the clock of both
  OtherComputersSide,    // the other computer's side is played over there
  HostChoosesStage,      // the guest's stage menu is greyed out
  FixtureInNetworkRound, // writing into one board alone parts the two games
  RestoreInNetworkRound, // what a start restores is not changed in the middle of a network game
};
// "not-now", "network-pause", "other-side", "host-chooses-stage",
// "network-fixture", "network-restore".
const char* refusalName(Refusal why);
// The note a player reads (the window words it by its identifier); nothing
// for a plain refusal, which shows nothing.
std::optional<Message> refusalNote(Refusal why);

// A network game as the command layer sees it: this computer's side, and
// the inputs that go to both computers at the same tick instead of straight
// into the game. net/ implements it over its session.
class NetworkRound {
 public:
  virtual ~NetworkRound() = default;
  virtual bool running() const = 0;
  // 0: this computer plays side A (the host); 1: side B (the guest).
  virtual int ownSide() const = 0;
  virtual bool choosesStage() const = 0;
  // A key of this computer's side, a stage, leaving the screen.
  virtual void key(char key) = 0;
  virtual void stage(int n) = 0;
  virtual void leave() = 0;
  // How long (virtual ms) a key sent now takes to reach the game.
  virtual int64_t keyDelayMs() const = 0;
};

// The length of a network game's tick: inputs take effect on both computers
// at these steps of the shared clock.
inline constexpr int64_t kNetworkTickMs = 100;

// A network game played again from one computer's recording: both sides'
// inputs are the recording's own lines at their ticks, so whatever this
// computer would send (a key, a computer player's press, a stage, leaving)
// goes nowhere. The round's rules stand as they did in the live game.
class ReplayedRound final : public NetworkRound {
 public:
  void begin(int ownSide, int delayTicks) {
    running_ = true;
    ownSide_ = ownSide;
    delayTicks_ = delayTicks;
  }
  void end() { running_ = false; }

  bool running() const override { return running_; }
  int ownSide() const override { return ownSide_; }
  bool choosesStage() const override { return ownSide_ == 0; }
  void key(char) override {}
  void stage(int) override {}
  void leave() override {}
  int64_t keyDelayMs() const override { return int64_t{delayTicks_} * kNetworkTickMs; }

 private:
  bool running_ = false;
  int ownSide_ = 0;
  int delayTicks_ = 1;
};

// What a network round allows, in one place; every path asks these.
namespace network {

// The seat of this computer's side on the versus screen.
opponent::Seat ownSeat(const NetworkRound& round);
// A computer player may take this computer's own side (its presses go
// through the round like a person's), never the other one.
bool computerMayPlay(const NetworkRound& round, opponent::Seat seat);
// The commands a running round refuses, by name: `pause`, the fixtures,
// the restoring commands, `cpu` for the other side, `stage` on the guest.
// `cpuSide` is the side letter of a `cpu` command.
std::optional<Refusal> refuses(const NetworkRound& round, std::string_view command, std::string_view cpuSide = {});

}  // namespace network

}  // namespace rindel::command
