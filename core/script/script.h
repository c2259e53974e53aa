#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rindel::script {

// The command language that rindel-sim reads, that recordings of the
// desktop program are written in and that replays play back: one command
// per line, tokens separated by single spaces, `#` lines and blank lines
// ignored. Parsing checks every argument against the range of what it
// writes, so a bad line is caught before anything of it runs.

// The longest stretch of virtual time one `wait` or `dialogs` may ask for:
// a virtual day, which the simulator plays through in about a second.
// Beyond it a line is refused rather than left to run for ever or to
// overflow the clock; longer games are written as several waits.
constexpr int64_t kMaxWaitMs = 24LL * 3600 * 1000;

// The fixture commands write straight into the state, so their values are
// bounded by that state's own ranges.
constexpr int64_t kScoreMin = INT32_MIN;
constexpr int64_t kScoreMax = INT32_MAX;

struct Command {
  std::string name;               // the first token: "wait", "key", ...
  std::vector<std::string> args;  // the further tokens as written
  std::vector<int64_t> numbers;   // the numeric arguments, checked, in order
  std::string text;               // `edit`/`mediafail`: the rest of the line after the fixed tokens
  std::string line;               // the whole line as written
  int lineNumber = 0;
};

struct ParseError {
  int lineNumber;
  std::string why;
  std::string line;
  // "line 4: expected a number: wait x"
  std::string message() const;
};

// Blank lines and comments give nothing.
using ParseResult = std::variant<std::monostate, Command, ParseError>;
ParseResult parseLine(std::string_view line, int lineNumber);

// A whole script, for a replay: every line checked before any runs.
std::variant<std::vector<Command>, ParseError> parseScript(std::string_view text);

// The names the command language knows (for tools and tests).
std::vector<std::string> commandNames();

// Plain decimal integer with an optional sign, the whole token.
std::optional<int64_t> parseInteger(std::string_view token);

}  // namespace rindel::script
