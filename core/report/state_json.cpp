/*
 * Writes the state of the game as one JSON object, put together by hand from strings. stateJson is
 * the outermost step and joins navigation, both play screens, the editor and the events. The two
 * play screens share modeJson for the round's flags and sideJson for a player's side. Labels and
 * typed text pass through quote, which keeps the output valid JSON in UTF-8 whatever they hold.
 * The game itself is only read.
 */
#include "core/report/state_json.h"

#include "core/navigation/navigation.h"

#include <cstdio>
#include <sstream>

namespace rindel::report {
namespace {

// The callback must return finished JSON for its item, as nothing is quoted here. An empty range
// gives [].
template <typename Range, typename Fn>
std::string list(const Range& range, Fn each) {
  std::string out = "[";
  bool first = true;
  for (const auto& item : range) {
    if (!first) out += ", ";
    first = false;
    out += each(item);
  }
  return out + "]";
}

std::string num(int64_t n) { return std::to_string(n); }

// Serves arrays per column and per slot alike, which compiles only while both have six entries.
std::string ints(const std::array<int32_t, 6>& values) {
  return list(values, [](int32_t v) { return num(v); });
}

std::string boardRows(const Board& board) {
  std::vector<std::string> rows;
  // Starts at the top row, so the printed list reads like the board on screen, with row 1 last.
  for (int r = kRows; r >= 1; --r) {
    std::string row;
    for (int c = 1; c <= kColumns; ++c) {
      const int32_t v = board.at(c, r);
      // A piece is one digit. A value outside 0 to 9 becomes a question mark, so each row keeps
      // one character per column.
      row += v >= 0 && v <= 9 ? static_cast<char>('0' + v) : '?';
    }
    rows.push_back(quote(row));
  }
  return list(rows, [](const std::string& s) { return s; });
}

// Numbers come mostly from the state and label texts from the view, so one object shows both what
// the game holds and what the player sees.
std::string sideJson(const SideState& st, const SideView& view, const std::string& winLabel, int cpu) {
  std::ostringstream o;
  o << "{\"board\": " << boardRows(st.board) << ", \"landingRow\": " << ints(st.landingRow)
    << ", \"score\": " << st.score << ", \"scoreLabel\": " << quote(view.score) << ", \"winCount\": " << st.winCount
    << ", \"winLabel\": " << quote(winLabel) << ", \"phase\": " << st.phase << ", \"slotCursor\": " << st.slotCursor
    << ", \"columnCursor\": " << st.columnCursor << ", \"heldPiece\": " << st.heldPiece
    << ", \"whatTime\": " << st.whatTime << ", \"whereTime\": " << st.whereTime << ", \"itime\": " << quote(view.whatTimeLabel)
    << ", \"ptime\": " << quote(view.whereTimeLabel) << ", \"whatRunning\": " << st.whatRunning
    << ", \"whereRunning\": " << st.whereRunning << ", \"whatColor\": " << quote(colorName(view.whatColor))
    << ", \"whereColor\": " << quote(colorName(view.whereColor)) << ", \"slotCount\": " << ints(st.supply.slotCount)
    << ", \"slotPiece\": " << ints(st.supply.slotPiece) << ", \"refillForward\": " << st.supply.refillForward
    << ", \"slotPicture\": " << list(view.slotPicture, [](Pic p) { return quote(picName(p)); })
    << ", \"slotFrame\": " << list(view.slotFrame, [](Pic p) { return quote(picName(p)); })
    << ", \"cursorPicture\": " << quote(picName(view.heldPicture)) << ", \"pendingDrops\": " << ints(st.pendingDrops)
    << ", \"lost\": " << st.lost << ", \"cpu\": " << cpu << ", \"lossReason\": " << quote(roundEndName(view.roundEnd))
    << ", \"clears\": " << view.clears.count << ", \"refusedKeys\": " << view.refused.count << "}";
  return o.str();
}

// Returns bare members without braces, so the caller must open the object before them and close it
// after its own.
std::string modeJson(const ModeFlags& mode, const PlayView& view, bool training) {
  std::vector<std::string> checked;
  for (int n = 1; n <= kCustomStage; ++n) {
    if (view.menu.stageChecked[n]) checked.push_back("stage" + std::to_string(n));
  }
  // With neither character checked this adds an empty string, which the erase below takes out
  // again.
  if (training) checked.push_back(view.menu.firstCharacterChecked ? "playP1" : view.menu.secondCharacterChecked ? "playP2" : "");
  if (view.menu.musicOnChecked) checked.push_back("bon1");
  if (view.menu.musicOffChecked) checked.push_back("boff1");
  if (view.menu.effectsOnChecked) checked.push_back("won1");
  if (view.menu.effectsOffChecked) checked.push_back("woff1");
  std::erase(checked, std::string());
  std::vector<const PauseLabel*> pause = {&view.A.slotsPause, &view.B.slotsPause, &view.A.stripPause,
                                          &view.B.stripPause};
  // Training has one player, so only side A's two labels are listed.
  if (training) pause = {&view.A.slotsPause, &view.A.stripPause};
  std::ostringstream o;
  o << "\"roundActive\": " << mode.roundActive << ", \"boardsIdle\": " << mode.boardsSettled
    << ", \"stageNumber\": " << mode.stageNumber << ", \"stage\": " << quote(view.stage)
    << ", \"bgmOff\": " << mode.bgmOff << ", \"seOff\": " << mode.seOff
    << ", \"checked\": " << list(checked, [](const std::string& s) { return quote(s); })
    << ", \"pause\": " << list(pause, [](const PauseLabel* l) { return quote(l->text); })
    << ", \"paused\": " << (view.paused ? 1 : 0);
  return o.str();
}

// Prints the file name without its directory, so the output does not depend on where the files
// lie. The fallback stands in when no path is set.
std::string fileOr(const std::string& path, const char* fallback) {
  return path.empty() ? fallback : baseName(path);
}

}  // namespace

namespace {

// The length of the UTF-8 sequence starting at `i`, or 0 when it is not a
// well-formed one (overlong forms, surrogates and cut sequences included).
size_t utf8Length(const std::string& text, size_t i) {
  // Plain char may be signed, and a byte such as 0xE2 would then compare as negative in the range
  // checks below.
  const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
  const unsigned char b0 = byte(i);
  size_t n = 0;
  uint32_t cp = 0;
  if (b0 < 0x80) return 1;
  // 0xC0 and 0xC1 are left out because they could only begin overlong forms, and the last range
  // stops at 0xF4 because higher bytes lead past U+10FFFF.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    n = 2;
    cp = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    n = 3;
    cp = b0 & 0x0F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    n = 4;
    cp = b0 & 0x07;
  } else {
    return 0;
  }
  // Must come before the loop, which reads the n - 1 bytes that follow.
  if (i + n > text.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Each following byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    cp = (cp << 6) | (byte(i + k) & 0x3F);
  }
  // E0 80 80 decodes to 0, below 0x800, and is refused as overlong. ED A0 80 decodes to 0xD800 and
  // is refused as a surrogate.
  if ((n == 3 && cp < 0x800) || (n == 4 && (cp < 0x10000 || cp > 0x10FFFF)) || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

std::string quote(const std::string& text) {
  std::string out = "\"";
  // The loop header does not advance i, so every path through the body must do so itself.
  for (size_t i = 0; i < text.size();) {
    const unsigned char ch = static_cast<unsigned char>(text[i]);
    const size_t n = utf8Length(text, i);
    if (n == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD for a byte that is not UTF-8
      // Moves on by a single byte, so a valid character right after a bad byte is kept. E2 82 cut
      // off at the end of the text gives two replacement characters.
      ++i;
      continue;
    }
    if (n > 1) {
      out.append(text, i, n);
      i += n;
      continue;
    }
    ++i;
    switch (ch) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (ch < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", ch);
          out += buf;
        } else {
          out += static_cast<char>(ch);
        }
    }
  }
  return out + "\"";
}

std::string versusJson(const Game& game) {
  const PlayView& view = game.versusView;
  // The level printed is the one in force, not a choice still waiting for the next round.
  const auto& cpu = game.opponents;
  return "{" + modeJson(game.match, view, false) + ", \"A\": " +
         sideJson(game.match.sideA, view.A, view.A.win, cpu.level(opponent::Seat::VersusA)) + ", \"B\": " +
         sideJson(game.match.sideB, view.B, view.B.win, cpu.level(opponent::Seat::VersusB)) + "}";
}

std::string trainingJson(const Game& game) {
  const TrainingState& t = game.training;
  const PlayView& view = game.trainingView;
  std::vector<int> enabled;
  for (int n = 1; n <= kCustomStage; ++n) {
    if (view.menu.stageEnabled[n]) enabled.push_back(n);
  }
  const auto& files = game.shell.playerFile;
  std::ostringstream o;
  // The screen has no second player, and its loss label is read from view.B.win.
  o << "{" << modeJson(t, view, true)
    << ", \"A\": " << sideJson(t.side, view.A, view.A.win, game.opponents.level(opponent::Seat::Training))
    << ", \"normScore\": " << t.normScore << ", \"stageTime\": " << t.stageTime << ", \"timeLeft\": " << t.timeLeft
    << ", \"cantime\": " << quote(view.stageTimeLabel) << ", \"nscore\": " << quote(view.normLabel)
    << ", \"loseCount\": " << t.loseCount << ", \"loseLabel\": " << quote(view.B.win) << ", \"won\": " << t.won
    << ", \"enabledStages\": " << list(enabled, [](int n) { return num(n); })
    << ", \"character\": " << game.shell.character << ", \"subname\": " << quote(view.characterName)
    << ", \"subnameColor\": " << quote(colorName(view.characterNameBg))
    << ", \"subface\": " << quote(picName(view.characterFace))
    << ", \"swface\": " << quote(picName(game.trainingResult.wonFace))
    << ", \"slface\": " << quote(picName(game.trainingResult.lostFace))
    << ", \"resultColor\": " << quote(colorName(game.trainingResult.resultBg))
    << ", \"voiceWon\": " << quote(fileOr(files[static_cast<int>(SoundPlayer::TrainingVoice)], "TOVA2.wav"))
    << ", \"voiceLost\": " << quote(fileOr(files[static_cast<int>(SoundPlayer::TrainingLostVoice)], "TOVA3.wav"))
    << "}";
  return o.str();
}

std::string editorJson(const Game& game) {
  std::ostringstream o;
  o << "{";
  for (int s = 1; s <= kSlots; ++s) {
    for (int p = 1; p <= kQueueLength; ++p) {
      // The name is slot, then place in the queue, both from 1, while the grid is one flat list
      // from 0: slot 2, place 3 is pa23 at index kQueueLength + 2.
      const std::string name = "pa" + std::to_string(s) + std::to_string(p);
      o << quote(name) << ": " << quote(game.custom.grid[(s - 1) * kQueueLength + (p - 1)]) << ", ";
    }
  }
  // These members always follow, so the comma after the last grid entry is never left hanging.
  o << "\"psc\": " << quote(game.custom.psc) << ", \"ptm\": " << quote(game.custom.ptm)
    << ", \"normEnabled\": " << (game.custom.normEnabled ? 1 : 0) << "}";
  return o.str();
}

std::string stateJson(const Game& game, const Navigation& navigation, const std::vector<std::string>& events,
                      const std::string& extra) {
  std::string modal = "[";
  for (size_t i = 0; i < navigation.modal().size(); ++i) {
    modal += (i ? ", \"" : "\"") + std::string(formName(navigation.modal()[i])) + "\"";
  }
  modal += "]";
  std::string eventList = "[";
  // Events are JSON already and are joined as they are. Quoting them would turn objects into
  // strings.
  for (size_t i = 0; i < events.size(); ++i) eventList += (i ? ", " : "") + events[i];
  eventList += "]";
  std::ostringstream o;
  // The extra text goes in unchanged after the editor, so it must be empty or start with a comma
  // and hold complete members.
  o << "{\"t\": " << game.scheduler().now() << ", \"front\": " << quote(screenName(navigation.front()))
    << ", \"buttonsEnabled\": " << (game.shell.buttonsEnabled ? 1 : 0)
    << ", \"animationPhase\": " << game.shell.animationPhase << ", \"modal\": " << modal
    << ", \"versus\": " << versusJson(game) << ", \"training\": " << trainingJson(game)
    << ", \"editor\": " << editorJson(game) << extra << ", \"events\": " << eventList << "}";
  return o.str();
}

}  // namespace rindel::report
