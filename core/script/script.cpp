/*
 * Turns script text into checked commands, driven by one table that gives each command's arguments
 * and their limits. parseScript cuts the text into lines and passes each to parseLine, which
 * splits it into tokens, finds the row for the first token and tests the others against that row's
 * rules. Checks that a rule cannot express, for `dialogs` and `netcustom`, follow after that loop.
 * A line gives a Command, an error or nothing, and the first error ends the whole script.
 */
#include "core/script/script.h"

#include <charconv>

namespace rindel::script {
namespace {

// What one argument position accepts.
enum class Arg {
  Number,     // an integer within [lo, hi]
  Side,       // A or B
  Char,       // exactly one character
  Word,       // one of `words`
  AnyWord,    // any single token (a file name, an item name checked later)
  RestOfLine, // everything after the fixed tokens, may be empty
};

// Both lo and hi are allowed values, and only Number reads them; only Word reads `words`. `what`
// is put after "expected " in the message.
struct ArgRule {
  Arg kind;
  int64_t lo = 0;
  int64_t hi = 0;
  std::vector<std::string> words{};
  const char* what = "";
};

// A RestOfLine rule has to be the last one, because parseLine looks for it only there.
struct CommandRule {
  const char* name;
  std::vector<ArgRule> args;
  // A command whose last argument may be left out (`edit NAME`, `mediafail FILE`).
  bool restOptional = false;
};

ArgRule number(int64_t lo, int64_t hi, const char* what) { return {Arg::Number, lo, hi, {}, what}; }
ArgRule word(std::vector<std::string> words, const char* what) { return {Arg::Word, 0, 0, std::move(words), what}; }
ArgRule side() { return {Arg::Side, 0, 0, {}, "side A or B"}; }

const std::vector<std::string> kMenuItems = {"bon1", "boff1", "won1", "woff1", "playP1", "playP2"};
const std::vector<std::string> kOpenItems = {"sousashow", "playshow", "vhelpshow", "tekushow",
                                             "chshow",    "aboutshow", "st15sl"};

// 6 times 8 names, pa11 to pa18 up to pa61 to pa68, then psc and ptm: 50 in all.
std::vector<std::string> editorInputs() {
  std::vector<std::string> names;
  for (int s = 1; s <= 6; ++s)
    for (int p = 1; p <= 8; ++p) names.push_back("pa" + std::to_string(s) + std::to_string(p));
  names.push_back("psc");
  names.push_back("ptm");
  return names;
}

// The command table: each command with the rules of its arguments.
const std::vector<CommandRule>& rules() {
  // Built once, on the first call, and kept from then on, so parseLine can hold a pointer to a
  // row.
  static const std::vector<CommandRule> table = {
      {"wait", {number(0, kMaxWaitMs, "a wait of 0 to a virtual day (ms)")}},
      {"mode", {word({"versus", "training"}, "versus or training")}},
      {"title", {}},
      {"close", {}},
      {"end", {}},
      {"stage", {number(1, 15, "a stage 1..15")}},
      {"key", {{Arg::Char, 0, 0, {}, "exactly one character"}}},
      {"menu", {word(kMenuItems, "a menu item")}},
      {"open", {word(kOpenItems, "a screen's menu item")}},
      {"ok", {}},
      {"edit", {word(editorInputs(), "an editor input"), {Arg::RestOfLine}}, true},
      {"editor", {word({"ok"}, "ok")}},
      {"dialogs", {{Arg::AnyWord, 0, 0, {}, "a time in ms or hold"}}},
      {"mediafail", {{Arg::AnyWord, 0, 0, {}, "a file name"}, {Arg::RestOfLine}}, true},
      {"mediaok", {{Arg::AnyWord, 0, 0, {}, "a file name"}}},
      {"musicend", {}},
      {"startdir", {{Arg::RestOfLine}}},
      {"put", {side(), number(1, 6, "a column 1..6"), number(1, 10, "a row 1..10"), number(0, 10, "a piece code 0..10")}},
      {"landing", {side(), number(1, 6, "a column 1..6"), number(1, 11, "a landing row 1..11")}},
      {"drops", {side(), number(1, 6, "a column 1..6"), number(0, INT32_MAX, "pending drops of 0 or more")}},
      {"setscore", {side(), number(kScoreMin, kScoreMax, "a score within 32 bits")}},
      {"slotcount", {side(), number(1, 6, "a slot 1..6"), number(1, 9, "a slot count 1..9")}},
      {"refillforward", {side(), number(0, 1, "0 or 1")}},
      {"print", {}},
      {"cpu", {side(), word({"1", "2", "3", "off"}, "level 1, 2, 3 or off")}},
      {"cpuseed", {number(0, INT64_MAX, "a seed of 0 or more")}},
      {"pause", {}},
      {"unlock", {number(2, 14, "a stage 2..14")}},
      {"relock", {}},
      {"character", {number(1, 2, "a character 1 or 2")}},
      {"net", {{Arg::AnyWord, 0, 0, {}, "a network command"}, {Arg::RestOfLine}}, true},
      {"server", {{Arg::AnyWord, 0, 0, {}, "a server address HOST[:PORT]"}}},
      {"room", {word({"create", "join", "watch"}, "create, join CODE or watch CODE"), {Arg::RestOfLine}}, true},
      {"ladder", {}},
      {"switch", {word({"versus", "training"}, "versus or training"), word({"bon1", "boff1", "won1", "woff1"}, "a sound switch")}},
      // A network game as one computer's recording holds it (core/command/commands.h).
      {"netstart", {word({"host", "guest"}, "host or guest"), number(1, 10, "an input delay 1..10")}},
      {"netcustom", {{Arg::AnyWord, 0, 0, {}, "the custom stage's 48 digits"}}},
      {"netstage", {number(1, 15, "a stage 1..15")}},
      {"netkey", {word({"a", "d", "s", "4", "6", "5"}, "a side's key a, d, s, 4, 6 or 5")}},
      {"netend", {word({"left", "peerleft", "lost", "desync", "fault", "refused"},
                        "left, peerleft, lost, desync, fault or refused")}},
      {"record", {{Arg::RestOfLine}}},
  };
  return table;
}

// Cuts at every single space, so two in a row give an empty token, which then counts as an
// argument. There is always at least one token, even for an empty line, so tokens[0] can be read
// without a test.
std::vector<std::string> split(std::string_view line) {
  std::vector<std::string> tokens;
  size_t start = 0;
  for (;;) {
    const size_t space = line.find(' ', start);
    tokens.emplace_back(line.substr(start, space == std::string_view::npos ? std::string_view::npos : space - start));
    if (space == std::string_view::npos) break;
    start = space + 1;
  }
  return tokens;
}

}  // namespace

std::optional<int64_t> parseInteger(std::string_view token) {
  if (token.empty()) return std::nullopt;
  std::string_view digits = token;
  // std::from_chars takes a minus sign but no plus, so the plus is dropped first.
  if (digits.front() == '+') digits.remove_prefix(1);
  int64_t value = 0;
  const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // Reading stops at the first character that is no digit, so `12x` ends before the x and is
  // refused by the second test; a value beyond 64 bits sets ec.
  if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return std::nullopt;
  return value;
}

std::string ParseError::message() const { return "line " + std::to_string(lineNumber) + ": " + why + ": " + line; }

ParseResult parseLine(std::string_view raw, int lineNumber) {
  std::string_view line = raw;
  // Text with CRLF line ends is cut at the LF only, so the CR is still here.
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  // Only a `#` in the first column makes a comment; after a space, the line has an empty command
  // name and is an unknown command.
  if (line.empty() || line.front() == '#') return std::monostate{};
  Command cmd;
  cmd.line = std::string(line);
  cmd.lineNumber = lineNumber;
  const std::vector<std::string> tokens = split(line);
  cmd.name = tokens[0];
  auto fail = [&](const std::string& why) { return ParseError{lineNumber, why, cmd.line}; };

  const CommandRule* rule = nullptr;
  for (const CommandRule& r : rules()) {
    if (cmd.name == r.name) rule = &r;
  }
  if (rule == nullptr) return fail("unknown command");

  const bool hasRest = !rule->args.empty() && rule->args.back().kind == Arg::RestOfLine;
  const size_t fixed = rule->args.size() - (hasRest ? 1 : 0);
  if (hasRest) {
    // The fixed tokens, then the rest of the line exactly as written.
    if (tokens.size() < fixed + 1) return fail("expected " + std::to_string(fixed) + " argument(s)");
    // Finds where the free text starts. For `edit pa11 two words` it is 4 for the name plus 1 + 4
    // for pa11, so 9, the space; the text from 10 on is `two words`, its own spaces kept.
    size_t offset = cmd.name.size();
    for (size_t i = 1; i <= fixed; ++i) offset += 1 + tokens[i].size();
    if (line.size() > offset) {
      cmd.text = std::string(line.substr(offset + 1));
    } else if (!rule->restOptional && fixed == 0) {
      // Reached by `startdir` and `record` with nothing after the name; with a trailing space they
      // pass, with an empty text.
      return fail("expected a text");
    }
  } else if (tokens.size() != fixed + 1) {
    return fail("expected " + std::to_string(fixed) + " argument(s)");
  }
  for (size_t i = 0; i < fixed; ++i) {
    const ArgRule& arg = rule->args[i];
    const std::string& token = tokens[i + 1];
    cmd.args.push_back(token);
    switch (arg.kind) {
      case Arg::Number: {
        const auto value = parseInteger(token);
        if (!value) return fail("expected a number");
        // This test is what lets fixtures narrow to 32 bits without loss: `setscore A 2147483648`
        // is one above kScoreMax and stops here.
        if (*value < arg.lo || *value > arg.hi) return fail(std::string("out of range, expected ") + arg.what);
        // Only Number positions are added, so indexes differ from args: `drops B 2 5` gives args
        // B, 2, 5 and numbers 2, 5.
        cmd.numbers.push_back(*value);
        break;
      }
      case Arg::Side:
        if (token != "A" && token != "B") return fail("expected side A or B");
        break;
      case Arg::Char:
        if (token.size() != 1) return fail("expected exactly one character");
        break;
      case Arg::Word: {
        bool known = false;
        for (const std::string& w : arg.words) known = known || w == token;
        if (!known) return fail(std::string("expected ") + arg.what);
        break;
      }
      case Arg::AnyWord:
        if (token.empty()) return fail(std::string("expected ") + arg.what);
        break;
      case Arg::RestOfLine:
        break;
    }
  }
  // The table takes any word here, since a time and `hold` are both allowed. With `hold`, numbers
  // stays empty, so a reader has to look at args[0] first.
  if (cmd.name == "dialogs" && cmd.args[0] != "hold") {
    const auto value = parseInteger(cmd.args[0]);
    if (!value) return fail("expected a number or hold");
    if (*value < 0) return fail("a dialog cannot stay open for negative time");
    if (*value > kMaxWaitMs) return fail("out of range, expected at most a virtual day (ms)");
    cmd.numbers.push_back(*value);
  }
  if (cmd.name == "netcustom") {
    const std::string& digits = cmd.args[0];
    if (digits.size() != 48 || digits.find_first_not_of("123456789") != std::string::npos) {
      return fail("expected the custom stage's 48 digits 1..9");
    }
  }
  if (cmd.name == "wait" && cmd.numbers[0] < 0) return fail("a wait cannot go back in time");
  return cmd;
}

std::variant<std::vector<Command>, ParseError> parseScript(std::string_view text) {
  std::vector<Command> commands;
  int lineNumber = 0;
  size_t start = 0;
  // `<=` lets the empty piece after a last newline be read as one more blank line; an empty text
  // gives one blank line and no commands.
  while (start <= text.size()) {
    const size_t end = text.find('\n', start);
    const std::string_view line = text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++lineNumber;
    ParseResult parsed = parseLine(line, lineNumber);
    // Commands collected so far are dropped, so a caller never gets half a script.
    if (auto* error = std::get_if<ParseError>(&parsed)) return *error;
    if (auto* cmd = std::get_if<Command>(&parsed)) commands.push_back(std::move(*cmd));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return commands;
}

std::vector<std::string> commandNames() {
  std::vector<std::string> names;
  for (const CommandRule& r : rules()) names.push_back(r.name);
  return names;
}

}  // namespace rindel::script
