// The media the game ships: the tune rendered offline through FluidSynth
// with the soundfont the game uses, the six voices, and the how-to-play
// text.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sound/audio_output.h"
#include "sound/midi_file.h"
#include "tests/sound/sound_test_util.h"

namespace rindel::sound {
namespace {

using namespace test;

// A WAVE file as 16-bit samples, whatever its own sample format.
struct Pcm {
  int rate = 0;
  int channels = 0;
  std::vector<int16_t> samples;  // interleaved
  bool sixteenBit = false;       // the file itself holds 16-bit samples

  double seconds() const { return double(samples.size()) / channels / rate; }
  int peak() const {
    int p = 0;
    for (int16_t s : samples) p = std::max(p, std::abs(int(s)));
    return p;
  }
  // Root mean square of frames [from, to), as a fraction of full scale.
  double rms(size_t from = 0, size_t to = SIZE_MAX) const {
    from *= channels;
    to = std::min(samples.size(), to == SIZE_MAX ? SIZE_MAX : to * channels);
    double sum = 0;
    for (size_t i = from; i < to; ++i) sum += double(samples[i]) * samples[i];
    return to > from ? std::sqrt(sum / double(to - from)) / 32768.0 : 0;
  }
  // Seconds until the last sample louder than `level` (fraction of full scale).
  double audibleEnd(double level) const {
    const int threshold = int(level * 32768);
    for (size_t i = samples.size(); i-- > 0;)
      if (std::abs(int(samples[i])) > threshold) return double(i / channels) / rate;
    return 0;
  }
};

bool loadPcm(const std::string& path, Pcm& pcm, std::string& problem) {
  SDL_AudioSpec wavFormat;
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &wavFormat, &buffer, &length)) {
    problem = SDL_GetError();
    return false;
  }
  pcm.rate = wavFormat.freq;
  pcm.channels = wavFormat.channels;
  pcm.sixteenBit = SDL_AUDIO_BITSIZE(wavFormat.format) == 16;
  SDL_AudioCVT cvt;
  SDL_BuildAudioCVT(&cvt, wavFormat.format, wavFormat.channels, wavFormat.freq, AUDIO_S16SYS, wavFormat.channels, wavFormat.freq);
  std::vector<Uint8> work(size_t(length) * std::max(1, cvt.len_mult));
  std::copy(buffer, buffer + length, work.begin());
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = int(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) != 0) {
    problem = SDL_GetError();
    return false;
  }
  const size_t bytes = cvt.needed ? size_t(cvt.len_cvt) : length;
  pcm.samples.resize(bytes / 2);
  std::memcpy(pcm.samples.data(), work.data(), pcm.samples.size() * 2);
  return true;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST(ShippedMusic, RendersAsAnAudibleTuneOfAboutAMinute) {
  const std::string fluidsynth = RINDEL_FLUIDSYNTH;
  const std::string font = findSoundFont();
  if (fluidsynth.empty() || font.empty()) GTEST_SKIP() << "fluidsynth or a General MIDI soundfont is missing";
  ScratchDir dir;
  const std::string midi = kMediaDir + "/Velmo.mid";
  const std::string out = dir.path("velmo.wav");
  // A low sample rate keeps the render quick.
  const std::string command = "'" + fluidsynth + "' -ni -q -F '" + out + "' -r 22050 '" + font + "' '" + midi +
                              "' >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;

  Pcm pcm;
  std::string problem;
  ASSERT_TRUE(loadPcm(out, pcm, problem)) << problem;
  const double end = pcm.audibleEnd(0.001);  // -60 dBFS
  EXPECT_GE(end, 40.0);
  EXPECT_LE(end, 120.0);
  // Not silent, and no silent stretch: every ten seconds carry the tune.
  EXPECT_GT(pcm.rms(), 0.01);
  for (int from = 0; from + 10 <= int(end); from += 10) {
    SCOPED_TRACE("from " + std::to_string(from) + " s");
    EXPECT_GT(pcm.rms(size_t(from) * pcm.rate, size_t(from + 10) * pcm.rate), 0.005);
  }
  EXPECT_LT(pcm.peak(), 32767);

  // The music loop goes by the length read from the file: it must agree
  // with what the synthesizer plays, or the loop would cut the tune short
  // or leave a long gap (the tail is the reverb of the last notes).
  MidiSummary summary;
  ASSERT_TRUE(parseMidi(readAll(midi), summary, problem)) << problem;
  EXPECT_LE(summary.lengthMs / 1000.0, end);
  EXPECT_GE(summary.lengthMs / 1000.0, end - 2.0);
}

class ShippedVoice : public ::testing::TestWithParam<const char*> {};

TEST_P(ShippedVoice, IsAShortCleanAudibleClip) {
  Pcm pcm;
  std::string problem;
  ASSERT_TRUE(loadPcm(kMediaDir + "/" + GetParam(), pcm, problem)) << problem;
  EXPECT_TRUE(pcm.sixteenBit);
  EXPECT_GT(pcm.seconds(), 0.3);
  EXPECT_LT(pcm.seconds(), 1.5);
  // Peak below full scale (no clipping), and plainly audible.
  EXPECT_LT(pcm.peak(), 32767 * 0.95);
  EXPECT_GT(pcm.peak(), 32767 * 0.5);
  EXPECT_GT(pcm.rms(), 0.05);
  // The clip ends faded out, not cut off in the middle of a sound.
  const size_t frames = pcm.samples.size() / pcm.channels;
  EXPECT_LT(pcm.rms(frames - frames / 20, frames), 0.002);
}

INSTANTIATE_TEST_SUITE_P(Media, ShippedVoice,
                         ::testing::Values("TOVA1.wav", "LIRRA1.wav", "TOVA2.wav", "LIRRA2.wav", "TOVA3.wav",
                                           "LIRRA3.wav"),
                         [](const auto& info) {
                           std::string name = info.param;
                           return name.substr(0, name.find('.'));
                         });

// Any byte sequence that is not UTF-8 (a Shift-JIS save, a stray byte).
bool validUtf8(const std::string& s, size_t& badAt) {
  for (size_t i = 0; i < s.size();) {
    const auto c = static_cast<unsigned char>(s[i]);
    const int more = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
    bool ok = more >= 0 && i + more < s.size();
    for (int k = 1; ok && k <= more; ++k) ok = (static_cast<unsigned char>(s[i + k]) & 0xC0) == 0x80;
    if (!ok) {
      badAt = i;
      return false;
    }
    i += size_t(more) + 1;
  }
  return true;
}

TEST(ShippedHelpText, IsUtf8Japanese) {
  const std::string text = readAll(kMediaDir + "/Velmo.txt");
  ASSERT_FALSE(text.empty());
  size_t badAt = 0;
  EXPECT_TRUE(validUtf8(text, badAt)) << "not UTF-8 at byte " << badAt;
  // Written in Japanese: it has kana ("の" is E3 81 AE in UTF-8).
  EXPECT_NE(text.find("\xE3\x81\xAE"), std::string::npos);
}

}  // namespace
}  // namespace rindel::sound
