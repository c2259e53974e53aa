/*
 * Rates a finished match, packs its inputs into bytes and back, and writes it out as a simulator
 * script. encodeLog and decodeLog share one layout, 7 bytes an input plus 48 for a Stage input of
 * value 15, so they must change together. replayScript merges the match's inputs and dialog
 * closings by tick.
 */
#include "server/store.h"

#include "net/session.h"

namespace rindel::server {

bool ratedMatch(const MatchRecord& m) {
  return m.players[0] != 0 && m.players[1] != 0 && m.players[0] != m.players[1] && m.outcome != "void" &&
         m.wins[0] + m.wins[1] > 0;
}

std::array<Glicko, 2> rateMatch(const MatchRecord& m, const std::array<Glicko, 2>& before) {
  const double scoreA = m.wins[0] > m.wins[1] ? 1 : m.wins[0] < m.wins[1] ? 0 : 0.5;
  // Both updates read the ratings from before the match, so neither side is rated against the
  // other's new one. Wins of 2 to 1 score 1 and 0, equal wins 0.5 each.
  return {updateGlicko(before[0], {{before[1], scoreA}}), updateGlicko(before[1], {{before[0], 1 - scoreA}})};
}

std::string encodeLog(const std::vector<LoggedInput>& log) {
  std::string out;
  for (const LoggedInput& e : log) {
    // High byte first: tick 258 becomes 0, 0, 1, 2.
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(e.tick >> shift);
    out += static_cast<char>(e.side);
    out += static_cast<char>(e.input.kind);
    out += static_cast<char>(e.input.value);
    if (e.input.kind == net::Input::Kind::Stage && e.input.value == 15) {
      // One byte a cell keeps the block at 48: an empty or absent cell is written as a space,
      // which decodeLog turns back into an empty string.
      for (size_t i = 0; i < 48; ++i) out += i < e.input.customGrid.size() && !e.input.customGrid[i].empty() ? e.input.customGrid[i][0] : ' ';
    }
  }
  return out;
}

std::optional<std::vector<LoggedInput>> decodeLog(const std::string& bytes) {
  std::vector<LoggedInput> log;
  for (size_t i = 0; i < bytes.size();) {
    if (bytes.size() - i < 7 || log.size() >= kMaxLoggedInputs) return std::nullopt;
    LoggedInput e{};
    for (int k = 0; k < 4; ++k) e.tick = e.tick << 8 | static_cast<unsigned char>(bytes[i + k]);
    e.side = static_cast<uint8_t>(bytes[i + 4]);
    const auto kind = static_cast<uint8_t>(bytes[i + 5]);
    e.input.value = static_cast<uint8_t>(bytes[i + 6]);
    i += 7;
    // Checked before the cast, so no kind outside 1 to 4 gets into the log; one bad entry rejects
    // all of it.
    if (e.side > 1 || kind < 1 || kind > 4) return std::nullopt;
    e.input.kind = static_cast<net::Input::Kind>(kind);
    if (e.input.kind == net::Input::Kind::Stage && e.input.value == 15) {
      if (bytes.size() - i < 48) return std::nullopt;
      for (size_t k = 0; k < 48; ++k) e.input.customGrid.push_back(bytes[i + k] == ' ' ? "" : std::string(1, bytes[i + k]));
      i += 48;
    }
    log.push_back(std::move(e));
  }
  return log;
}

// The game of both sides at one keyboard: the same inputs at the same
// virtual times, dialogs held open until the tick the players closed them.
std::string replayScript(const MatchRecord& m) {
  using net::Input;
  using net::Session;
  std::string script = "dialogs hold\n";
  for (size_t i = 0; i < m.start.grid.size(); ++i) {
    // Row and column count from 1: cell 8 is pa21.
    script += "edit pa" + std::to_string(i / 8 + 1) + std::to_string(i % 8 + 1) + " " + m.start.grid[i] + "\n";
  }
  script += "edit psc " + m.start.psc + "\nedit ptm " + m.start.ptm + "\nwait 500\nmode versus\n";
  int64_t at = 500;
  auto waitUntil = [&](int64_t when) {
    // Script waits are relative, so `at` follows the script's clock; a time already reached adds
    // no line.
    if (when > at) script += "wait " + std::to_string(when - at) + "\n";
    at = std::max(at, when);
  };
  waitUntil(m.start.startMs);
  size_t close = 0;
  auto closeThrough = [&](uint32_t tick) {
    for (; close < m.dialogCloses.size() && m.dialogCloses[close] <= tick; ++close) {
      waitUntil(m.start.startMs + int64_t{m.dialogCloses[close]} * Session::kTickMs);
      script += "ok\n";
    }
  };
  for (const auto& e : m.log) {
    // A dialog closed on this same tick gets its ok after the tick's inputs, the order the
    // verifier keeps.
    closeThrough(e.tick - 1);
    waitUntil(m.start.startMs + int64_t{e.tick} * Session::kTickMs);
    switch (e.input.kind) {
      case Input::Kind::Key: script += std::string("key ") + static_cast<char>(e.input.value) + "\n"; break;
      case Input::Kind::Stage:
        for (size_t i = 0; i < e.input.customGrid.size(); ++i) {
          script += "edit pa" + std::to_string(i / 8 + 1) + std::to_string(i % 8 + 1) + " " + e.input.customGrid[i] + "\n";
        }
        script += "stage " + std::to_string(e.input.value) + "\n";
        break;
      case Input::Kind::DialogOk: break;  // the dialog's closing is what counts
      case Input::Kind::Leave: break;
    }
  }
  closeThrough(m.ticks);
  waitUntil(m.start.startMs + int64_t{m.ticks} * Session::kTickMs);
  return script + "print\n";
}

}  // namespace rindel::server
