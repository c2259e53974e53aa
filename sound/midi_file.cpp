#include "sound/midi_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace rindel::sound {
namespace {

struct TempoChange {
  int64_t tick;
  int64_t microsPerQuarter;
};

// A bounded reader over the bytes of the file; every read says whether the
// bytes were there, so a file cut short is found wherever it is cut.
class Reader {
 public:
  Reader(std::string_view bytes, size_t begin, size_t end) : bytes_(bytes), pos_(begin), end_(end) {}
  bool atEnd() const { return pos_ >= end_; }
  size_t left() const { return end_ - pos_; }
  bool byte(uint8_t& out) {
    if (atEnd()) return false;
    out = static_cast<uint8_t>(bytes_[pos_++]);
    return true;
  }
  bool peek(uint8_t& out) const {
    if (atEnd()) return false;
    out = static_cast<uint8_t>(bytes_[pos_]);
    return true;
  }
  bool skip(uint64_t count) {
    if (count > left()) return false;
    pos_ += count;
    return true;
  }
  // A variable-length quantity: at most four bytes, seven bits each.
  // Returns 0 when the bytes run out, -1 when the number is too long.
  int varLen(uint32_t& out) {
    out = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!byte(b)) return 0;
      out = (out << 7) | (b & 0x7F);
      if ((b & 0x80) == 0) return 1;
    }
    return -1;
  }

 private:
  std::string_view bytes_;
  size_t pos_;
  size_t end_;
};

uint32_t be32(std::string_view b, size_t at) {
  return (uint32_t(uint8_t(b[at])) << 24) | (uint32_t(uint8_t(b[at + 1])) << 16) |
         (uint32_t(uint8_t(b[at + 2])) << 8) | uint32_t(uint8_t(b[at + 3]));
}
uint16_t be16(std::string_view b, size_t at) {
  return uint16_t((uint16_t(uint8_t(b[at])) << 8) | uint16_t(uint8_t(b[at + 1])));
}

std::string hexByte(uint8_t b) {
  const char* digits = "0123456789ABCDEF";
  return std::string("0x") + digits[b >> 4] + digits[b & 15];
}

// Reads one track chunk's events. `number` counts from 1 for the messages.
bool parseTrack(Reader track, int number, MidiSummary& summary, std::vector<TempoChange>& tempos,
                std::string& problem) {
  auto fail = [&problem](std::string text) {
    problem = std::move(text);
    return false;
  };
  const std::string name = "track " + std::to_string(number);
  const std::string cutShort = name + " is cut short";
  int64_t tick = 0;
  uint8_t running = 0;  // running status: the last channel message's status byte
  while (!track.atEnd()) {
    uint32_t delta;
    int got = track.varLen(delta);
    if (got == 0) return fail(cutShort);
    if (got < 0) return fail(name + " has a broken delta time");
    tick += delta;
    summary.lastTick = std::max(summary.lastTick, tick);

    uint8_t status;
    if (!track.peek(status)) return fail(cutShort);
    if (status & 0x80) {
      track.byte(status);
    } else if (running != 0) {
      status = running;
    } else {
      return fail(name + " has data without a status byte");
    }

    if (status == 0xFF) {  // meta event
      running = 0;
      uint8_t type;
      uint32_t length;
      if (!track.byte(type)) return fail(cutShort);
      got = track.varLen(length);
      if (got == 0) return fail(cutShort);
      if (got < 0) return fail(name + " has a broken event length");
      if (type == 0x51 && length == 3) {
        uint8_t a, b, c;
        if (!track.byte(a) || !track.byte(b) || !track.byte(c)) return fail(cutShort);
        int64_t micros = (int64_t(a) << 16) | (int64_t(b) << 8) | c;
        if (micros == 0) return fail(name + " sets a tempo of zero");
        tempos.push_back({tick, micros});
        continue;
      }
      if (!track.skip(length)) return fail(cutShort);
      if (type == 0x2F) return true;  // end of track: anything after it is not played
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {  // system exclusive
      running = 0;
      uint32_t length;
      got = track.varLen(length);
      if (got == 0) return fail(cutShort);
      if (got < 0) return fail(name + " has a broken event length");
      if (!track.skip(length)) return fail(cutShort);
      continue;
    }
    if (status >= 0xF0) return fail(name + " has an unexpected status byte " + hexByte(status));

    running = status;
    const uint8_t kind = status & 0xF0;
    const int dataBytes = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    uint8_t data[2] = {0, 0};
    for (int i = 0; i < dataBytes; ++i) {
      if (!track.byte(data[i])) return fail(cutShort);
      if (data[i] & 0x80) return fail(name + " has a broken event (" + hexByte(data[i]) + " where data belongs)");
    }
    if (kind == 0x90 && data[1] > 0) ++summary.noteCount;
  }
  return true;  // no end-of-track event: tolerated, the chunk length bounds the track
}

}  // namespace

bool parseMidi(std::string_view bytes, MidiSummary& summary, std::string& problem) {
  auto fail = [&problem](std::string text) {
    problem = std::move(text);
    return false;
  };
  summary = MidiSummary{};
  if (bytes.empty()) return fail("the file is empty");
  if (bytes.size() < 14 || bytes.substr(0, 4) != "MThd")
    return fail("it is not a MIDI file (it does not begin with an \"MThd\" header)");
  const uint32_t headerLength = be32(bytes, 4);
  if (headerLength < 6) return fail("its MIDI header is too short");
  const int format = be16(bytes, 8);
  const int tracks = be16(bytes, 10);
  const uint16_t division = be16(bytes, 12);
  if (format > 2) return fail("it has an unknown MIDI format " + std::to_string(format));
  if (format == 2) return fail("MIDI format 2 (independent sequences) is not supported");
  if (tracks == 0) return fail("it has no tracks");

  // Ticks to microseconds: by quarter notes through the tempo map, or by
  // SMPTE frames at a fixed rate.
  bool smpte = (division & 0x8000) != 0;
  double ticksPerSecond = 0;
  if (smpte) {
    const int fps = -static_cast<int8_t>(division >> 8);
    const int perFrame = division & 0xFF;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || perFrame == 0)
      return fail("its SMPTE time division is invalid");
    ticksPerSecond = (fps == 29 ? 29.97 : fps) * perFrame;
  } else if (division == 0) {
    return fail("its time division is zero");
  }

  summary.format = format;
  std::vector<TempoChange> tempos;
  size_t at = 8 + size_t(headerLength);
  if (at > bytes.size()) return fail("its MIDI header is cut short");
  int found = 0;
  while (found < tracks) {
    const std::string next = "track " + std::to_string(found + 1);
    if (bytes.size() == at) {
      return fail(found == 0 ? std::string("it has no track data")
                             : "it ends before " + next + " of " + std::to_string(tracks));
    }
    if (bytes.size() - at < 8) return fail("it is cut short before " + next);
    const std::string_view id = bytes.substr(at, 4);
    const uint64_t length = be32(bytes, at + 4);
    at += 8;
    if (id != "MTrk") {
      // Chunks of other kinds may be skipped by their length.
      if (length > bytes.size() - at) return fail("it is cut short before " + next);
      at += length;
      continue;
    }
    ++found;
    if (length > bytes.size() - at) return fail(next + " is cut short");
    if (!parseTrack(Reader(bytes, at, at + length), found, summary, tempos, problem)) return false;
    at += length;
  }
  summary.trackCount = found;

  if (smpte) {
    summary.lengthMs = std::llround(double(summary.lastTick) * 1000.0 / ticksPerSecond);
    return true;
  }
  // The tempo map: changes in tick order (a later track's change at the same
  // tick wins, as a sequencer merging the tracks would play it).
  std::stable_sort(tempos.begin(), tempos.end(),
                   [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
  double micros = 0;
  int64_t tick = 0;
  int64_t tempo = 500000;  // 120 beats a minute until told otherwise
  for (const TempoChange& change : tempos) {
    if (change.tick >= summary.lastTick) break;
    micros += double(change.tick - tick) * double(tempo) / division;
    tick = change.tick;
    tempo = change.microsPerQuarter;
  }
  micros += double(summary.lastTick - tick) * double(tempo) / division;
  summary.lengthMs = std::llround(micros / 1000.0);
  return true;
}

}  // namespace rindel::sound
