#pragma once
#include <string>
#include <vector>

namespace rindel {

// Every message the engine hands a front end to show a player: a message
// box (a file that cannot be opened, the editor's refusal of an input, how a
// network game ended) or the note of a refused control. The engine names the
// message and its blanks; each front end says it in its own language: the
// window and the page translate by the identifier, rindel-sim and the event
// log write the game's own text.
enum class MessageId {
  Shown,                // a text that came from outside, shown as it came (%1)
  CannotOpenFile,       // the how-to-play text: %1 the path
  CannotOpenSoundFile,  // a player's file: %1 the path, %2 what the sound layer found wrong
  NotAnInteger,         // an editor input: %1 what was typed
  OutOfRange,           // an editor input outside its range
  NetworkLost,          // network play: the line was lost
  NetworkDesync,        // the two computers' games parted
  NetworkVoided,        // the server's copy parted from a player's: %1 the sides that parted
  NetworkPeerLeft,      // the other player left the game
  NetworkFault,         // the other computer sent an input this one cannot apply
  NetworkRefused,       // the other computer could not apply one of this one's
  NetworkPause,         // the note of a pause refused in a network round
};

struct Message {
  MessageId id = MessageId::Shown;
  std::vector<std::string> args;  // the blanks %1, %2, ... in order

  bool operator==(const Message&) const = default;
};

// Every identifier, in the order of the enum, for tests and tables.
const std::vector<MessageId>& allMessageIds();

// The identifier as a word ("cannot-open-file"): what the page is told.
const char* messageName(MessageId id);

// The game's own text of a message with its blanks (%1, %2) still in it:
// Japanese as the game shows it, full-width and half-width characters
// included. A sound file's trouble is in the sound layer's words.
const char* messageTemplate(MessageId id);

// The text with its blanks filled in, each once: a blank inside an argument
// stays as it is.
std::string messageText(const Message& message);

// Fills the blanks %1..%9 of `pattern` with `args` in one pass.
std::string fillBlanks(const std::string& pattern, const std::vector<std::string>& args);

}  // namespace rindel
