#pragma once
// Small builders for the sound tests: MIDI files byte by byte, short WAVE
// clips, a scratch folder, and a clock the test moves by hand.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace rindel::sound::test {

inline const std::string kMediaDir = RINDEL_MEDIA_DIR;

inline std::string vlq(uint32_t value) {
  std::string out(1, char(value & 0x7F));
  while (value >>= 7) out.insert(out.begin(), char(0x80 | (value & 0x7F)));
  return out;
}

inline std::string be(uint32_t value, int bytes) {
  std::string out;
  for (int i = bytes - 1; i >= 0; --i) out += char((value >> (8 * i)) & 0xFF);
  return out;
}

// One event: a delta time and its bytes.
inline std::string ev(uint32_t delta, std::initializer_list<int> bytes) {
  std::string out = vlq(delta);
  for (int b : bytes) out += char(b);
  return out;
}
inline std::string tempoEvent(uint32_t delta, uint32_t microsPerQuarter) {
  return vlq(delta) + std::string("\xFF\x51\x03", 3) + be(microsPerQuarter, 3);
}
inline std::string endOfTrack(uint32_t delta) { return vlq(delta) + std::string("\xFF\x2F\x00", 3); }

inline std::string trackChunk(const std::string& events) { return "MTrk" + be(uint32_t(events.size()), 4) + events; }

inline std::string header(int format, int tracks, int division) {
  return "MThd" + be(6, 4) + be(format, 2) + be(tracks, 2) + be(division, 2);
}

inline std::string midiFile(int format, int division, const std::vector<std::string>& trackEvents) {
  std::string out = header(format, int(trackEvents.size()), division);
  for (const auto& t : trackEvents) out += trackChunk(t);
  return out;
}

// A tune of one note (middle C, piano) lasting `ms` at 120 beats a minute
// with 480 ticks a quarter: a quick stand-in for the real music.
inline std::string shortTune(int ms) {
  const uint32_t ticks = uint32_t(ms) * 480 / 500;
  return midiFile(0, 480, {ev(0, {0xC0, 0}) + ev(0, {0x90, 60, 100}) + ev(ticks, {0x80, 60, 0}) + endOfTrack(0)});
}

// A mono 16-bit sine clip.
inline std::string sineWav(int ms, int rate = 22050, double amplitude = 0.5) {
  const uint32_t frames = uint32_t(int64_t(rate) * ms / 1000);
  auto le = [](uint32_t v, int bytes) {
    std::string out;
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
    return out;
  };
  std::string data;
  for (uint32_t i = 0; i < frames; ++i) {
    const auto s = int16_t(std::lround(amplitude * 32767 * std::sin(2 * M_PI * 440.0 * i / rate)));
    data += le(uint16_t(s), 2);
  }
  return "RIFF" + le(36 + uint32_t(data.size()), 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
         le(uint32_t(rate), 4) + le(uint32_t(rate) * 2, 4) + le(2, 2) + le(16, 2) + "data" +
         le(uint32_t(data.size()), 4) + data;
}

// A folder of its own under the system's temporary folder, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "rindel-sound-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~ScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string write(const std::string& name, const std::string& bytes) const {
    const std::string file = (path_ / name).string();
    std::ofstream(file, std::ios::binary) << bytes;
    return file;
  }
  std::string path(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// A clock that stands still until the test moves it.
struct ManualClock {
  int64_t now = 1000;
  std::function<int64_t()> fn() {
    return [this] { return now; };
  }
};

// The sound tests never need a real device; the dummy driver keeps them
// quiet and independent of the machine (unless the caller chose a driver).
inline void preferDummyAudio() { setenv("SDL_AUDIODRIVER", "dummy", 0); }

}  // namespace rindel::sound::test
