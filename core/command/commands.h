#pragma once
#include <cstdint>
#include <optional>
#include <string>

#include "core/command/network_round.h"
#include "core/match/frontend.h"
#include "core/script/script.h"

namespace rindel {
class Game;
class Navigation;
namespace report {
class EventLog;
}
}  // namespace rindel

namespace rindel::command {

// What became of one command.
struct Outcome {
  enum class Kind {
    Applied,  // it was carried out (or, like a key no screen takes, went nowhere as in play)
    Refused,  // the control is not there now or the round does not allow it: nothing changed
    Error,    // the line cannot apply at all (rindel-sim stops on it): `error` says why
  };
  Kind kind = Kind::Applied;
  Refusal why = Refusal::NotNow;  // for Refused
  std::string error;              // for Error

  bool applied() const { return kind == Kind::Applied; }
  bool refused() const { return kind == Kind::Refused; }
  static Outcome done() { return {}; }
  static Outcome refuse(Refusal why = Refusal::NotNow) { return {Kind::Refused, why, {}}; }
  static Outcome fail(std::string why) { return {Kind::Error, Refusal::NotNow, std::move(why)}; }
};

// What a front end adds to the engine's part of a command: the windows it
// shows, the dialogs it runs and the commands that are its own alone.
class Host {
 public:
  virtual ~Host() = default;
  // The screen in front changed (a mode chosen, a play screen left).
  virtual void frontChanged() {}
  // `open` put a modal screen on top; the window runs it here and returns
  // when it is closed.
  virtual void modalOpened(Screen form) { (void)form; }
  // `ok` took a modal screen off the navigation; the window closes it.
  virtual void modalClosed(Screen form) { (void)form; }
  // `ok` with a result dialog on top: the front end that shows it closes it.
  virtual void closeResultDialog(Screen form) = 0;
  // A command wrote into the game outside its clock (an editor input, a
  // fixture): the screens show it.
  virtual void changed() {}
  // `end` was accepted.
  virtual void endProgram() {}
  // The commands that belong to one front end alone: `wait`, `dialogs`,
  // `print`, `startdir`, `mediafail`, `mediaok`, `musicend`, `net`.
  virtual Outcome frontEndCommand(const script::Command& command) = 0;
};

// The one place a command of the command language is carried out: a line
// of a rindel-sim script, a command of a replay in the window, the window's
// own menus and keys, whatever a network round lets through. It checks the
// command against where the player is (the navigation) and what a network
// round allows (network_round.h), carries it out on the game, writes a
// refusal to the event log, and asks the front end only for what is its own.
class Commands {
 public:
  Commands(Game& game, Navigation& navigation, report::EventLog& log, Host& host);
  Commands(const Commands&) = delete;
  Commands& operator=(const Commands&) = delete;

  // Carries out one command (the parser has checked its arguments).
  Outcome run(const script::Command& command);
  // Parses one line and carries it out; a line that does not parse is an
  // Error with the parser's reason.
  Outcome run(const std::string& line);

  // Whether `command` would be refused by a network round now, and why; the
  // window asks this before it offers a control.
  std::optional<Refusal> refusedByNetwork(const script::Command& command) const;

  // A network game starts (or ends, with null). While it runs, the keys,
  // the stage and leaving go to it rather than to the game, and its rules
  // apply to every command.
  void attach(NetworkRound* round);
  const NetworkRound* network() const { return round_; }
  bool networkRunning() const { return round_ != nullptr && round_->running(); }

  Game& game() { return game_; }
  Navigation& navigation() { return navigation_; }

  // The lines a network game leaves in this computer's recording, each at
  // the virtual time it took effect here (its tick's time), so that the
  // recording replays the whole game with no network and no other computer:
  //   netstart ROLE D   the game with the other computer began (this computer
  //                     was the host or the guest, input delay D): a fresh
  //                     match, and the round's rules from here on
  //   netcustom DIGITS  the custom stage both play, the host's: 48 digits
  //                     1..9, slot by slot; held for this game only
  //   netstage N        the host's stage choice took effect
  //   netkey C          a key of either side took effect: a, d, s (side A,
  //                     the host) or 4, 6, 5 (side B, the guest)
  //   netend WHY        the game ended: left (this computer's player left),
  //                     peerleft, lost (the line), desync, fault (this
  //                     computer got an input it could not apply) or refused
  //                     (the other computer got one from this one); back at
  //                     the title, with the message the player read
  // A result dialog of the game closing on both computers is an `ok`. While
  // a live network game is attached they are refused: they would move this
  // computer alone.
  static bool isNetworkLine(const std::string& name);

  // A network game ended, live or replayed from its `netend`: the round ends
  // without a winner, this computer is back at the title, and the player
  // reads `message` (nothing when this player left). Both front ends end a
  // live game here, so that the end reaches the events and the screens as
  // its replay does.
  void networkGameEnded(const std::string& message);

 private:
  Outcome refuse(const script::Command& command, Refusal why);
  Outcome key(const script::Command& c);
  Outcome leave(const script::Command& c);
  Outcome stage(const script::Command& c);
  Outcome ok(const script::Command& c);
  Outcome opponent(const script::Command& c);
  Outcome restored(const script::Command& c);
  Outcome networkLine(const script::Command& c);

  Game& game_;
  Navigation& navigation_;
  report::EventLog& log_;
  Host& host_;
  NetworkRound* round_ = nullptr;
  ReplayedRound replayed_;  // attached from `netstart` to `netend`
};

}  // namespace rindel::command
