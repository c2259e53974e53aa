// The tune rendered once into the cache and streamed from there; the live
// synthesizer until then or when no render can be made; and the sound
// device resting while nothing plays.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>
#include <filesystem>
#include <fstream>
#include <functional>
#include <vector>

#include "sound/audio_output.h"
#include "sound/media_player.h"
#include "sound/sound_bank.h"
#include "sound/tune_render.h"
#include "tests/sound/sound_test_util.h"

namespace rindel::sound {
namespace {

using namespace test;
using rindel::SoundPlayer;
namespace fs = std::filesystem;

// Sets an environment variable for the length of a test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) saved_ = old, had_ = true;
    setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() { had_ ? (void)setenv(name_, saved_.c_str(), 1) : (void)unsetenv(name_); }

 private:
  const char* name_;
  std::string saved_;
  bool had_ = false;
};

// The rendered tunes in the cache (it also keeps what it knows of the soundfont).
std::vector<fs::path> renderedFiles(const fs::path& folder) {
  std::vector<fs::path> files;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) {
    if (entry.path().filename().string().rfind("tune-", 0) == 0) files.push_back(entry.path());
  }
  return files;
}

class PrerenderedTune : public ::testing::Test {
 protected:
  void SetUp() override {
    preferDummyAudio();
    if (findSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont";
    bank = std::make_unique<SoundBank>();
  }
  MediaPlayer& music() { return bank->player(SoundPlayer::Music); }
  bool openTune(const std::string& name, const std::string& bytes) {
    error.clear();
    const bool ok = bank->open(SoundPlayer::Music, dir.write(name, bytes), error);
    music().waitForRender();
    return ok;
  }

  ScratchDir dir;
  ScopedEnv cache{"XDG_CACHE_HOME", dir.path("cache")};
  std::unique_ptr<SoundBank> bank;
  std::string error;
};

TEST_F(PrerenderedTune, IsRenderedOnceAndStreamedFromTheCache) {
  ASSERT_TRUE(openTune("tune.mid", shortTune(1500))) << error;
  const auto files = renderedFiles(dir.path("cache/rindel"));
  ASSERT_EQ(files.size(), 1u);
  // The file holds the tune itself: 16-bit stereo at the mixer's rate, as
  // long as the tune, and not silent.
  std::ifstream in(files[0], std::ios::binary);
  std::string wav((std::istreambuf_iterator<char>(in)), {});
  ASSERT_GT(wav.size(), 44u);
  const double seconds = double(wav.size() - 44) / (44100 * 4);
  EXPECT_NEAR(seconds, 1.5, 0.001);
  int loudest = 0;
  for (size_t i = 44; i + 1 < wav.size(); i += 2)
    loudest = std::max(loudest, std::abs(int(int16_t(uint8_t(wav[i]) | (uint8_t(wav[i + 1]) << 8)))));
  EXPECT_GT(loudest, 1000);

  // It plays from the file; its length is still the tune's own.
  EXPECT_FALSE(music().playsRenderedMusic()) << "nothing is loaded before the tune plays";
  bank->play(SoundPlayer::Music);
  EXPECT_TRUE(music().playsRenderedMusic());
  EXPECT_EQ(bank->output().musicKind(), AudioOutput::MusicKind::Rendered);
  EXPECT_EQ(bank->lengthMs(SoundPlayer::Music), 1500);
  bank->rewind(SoundPlayer::Music);

  // Opened again, the same tune finds its file and is not rendered anew; a
  // different tune gets a file of its own.
  auto inode = [](const fs::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 ? info.st_ino : 0;
  };
  const auto written = inode(files[0]);
  ASSERT_TRUE(openTune("again.mid", shortTune(1500))) << error;
  EXPECT_EQ(renderedFiles(dir.path("cache/rindel")).size(), 1u);
  EXPECT_EQ(inode(files[0]), written) << "a render would be a new file, renamed into place";
  bank->play(SoundPlayer::Music);
  EXPECT_TRUE(music().playsRenderedMusic());
  ASSERT_TRUE(openTune("other.mid", shortTune(700))) << error;
  EXPECT_EQ(renderedFiles(dir.path("cache/rindel")).size(), 2u);
}

// Without a render the tune still plays, on the live synthesizer.
TEST_F(PrerenderedTune, WithoutARenderTheLiveSynthesizerPlays) {
  const struct {
    const char* name;
    const char* cacheHome;  // relative to the scratch folder
    const char* prerender;
  } cases[] = {
      {"the cache folder cannot be made", "a-file", "1"},
      {"rendering is turned off", "cache", "0"},
  };
  dir.write("a-file", "not a folder");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv home("XDG_CACHE_HOME", dir.path(c.cacheHome));
    ScopedEnv prerender("RINDEL_PRERENDER", c.prerender);
    ASSERT_TRUE(openTune(std::string(c.name) + ".mid", shortTune(800))) << error;
    bank->play(SoundPlayer::Music);
    EXPECT_FALSE(music().playsRenderedMusic());
    EXPECT_EQ(bank->output().musicKind(), AudioOutput::MusicKind::Live);
    EXPECT_TRUE(bank->isPlaying(SoundPlayer::Music));
    bank->rewind(SoundPlayer::Music);
  }
}

// A few bytes can name a note of days: one note of 2^28 ticks once made a
// 635 MB file. A tune that long is never rendered; it plays live.
TEST_F(PrerenderedTune, AnEndlessTuneIsNotRenderedAndPlaysLive) {
  const std::string endless =
      midiFile(0, 96, {ev(0, {0x90, 60, 100}) + ev((1u << 28) - 1, {0x80, 60, 0}) + endOfTrack(0)});
  ASSERT_LT(endless.size(), 40u);
  ASSERT_TRUE(openTune("endless.mid", endless)) << error;
  EXPECT_TRUE(renderedFiles(dir.path("cache/rindel")).empty());
  bank->play(SoundPlayer::Music);
  EXPECT_FALSE(music().playsRenderedMusic());
  EXPECT_TRUE(bank->isPlaying(SoundPlayer::Music));
  bank->rewind(SoundPlayer::Music);
  // The longest tune that is rendered still is.
  ASSERT_TRUE(openTune("long.mid", shortTune(int(kMaxRenderedTuneMs) - 1000))) << error;
  EXPECT_EQ(renderedFiles(dir.path("cache/rindel")).size(), 1u);
}

// A render stopped halfway (its helper killed) leaves nothing in the cache,
// neither the tune nor a piece of it, and the tune plays live.
TEST_F(PrerenderedTune, ARenderKilledHalfwayLeavesNothingAndTheTunePlaysLive) {
  ASSERT_TRUE(bank->open(SoundPlayer::Music, dir.write("killed.mid", shortTune(60000)), error)) << error;
  // The helper's piece is "<tune>.part<its pid>", made once its synthesizer is ready.
  pid_t helper = 0;
  for (int i = 0; i < 2000 && helper == 0; ++i) {
    for (const fs::path& file : renderedFiles(dir.path("cache/rindel"))) {
      const std::string name = file.filename().string();
      if (const size_t part = name.rfind(".part"); part != std::string::npos)
        helper = pid_t(std::stol(name.substr(part + 5)));
    }
    if (helper == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_NE(helper, 0) << "the render made its piece";
  ASSERT_NE(helper, ::getpid()) << "the render runs in a process of its own";
  ::kill(helper, SIGKILL);
  music().waitForRender();
  EXPECT_TRUE(renderedFiles(dir.path("cache/rindel")).empty());
  bank->play(SoundPlayer::Music);
  EXPECT_FALSE(music().playsRenderedMusic());
  EXPECT_EQ(bank->output().musicKind(), AudioOutput::MusicKind::Live);
  EXPECT_TRUE(bank->isPlaying(SoundPlayer::Music));
  bank->rewind(SoundPlayer::Music);
}

// The tune is already playing (from its render, as far as it is written)
// when the render fails without a sample made: the live synthesizer takes
// it over from its start as soon as the music loop next looks, not a minute
// of silence later.
TEST_F(PrerenderedTune, ARenderThatFailsUnheardHandsTheTuneToTheLiveSynthesizer) {
  dir.write("a-file", "not a folder");
  ScopedEnv home("XDG_CACHE_HOME", dir.path("a-file"));
  ASSERT_TRUE(bank->open(SoundPlayer::Music, dir.write("t.mid", shortTune(3000)), error)) << error;
  bank->play(SoundPlayer::Music);
  EXPECT_EQ(bank->output().musicKind(), AudioOutput::MusicKind::Rendered) << "waits for the render's samples";
  music().waitForRender();
  EXPECT_FALSE(bank->atEnd(SoundPlayer::Music));
  EXPECT_EQ(bank->output().musicKind(), AudioOutput::MusicKind::Live);
  EXPECT_TRUE(bank->isPlaying(SoundPlayer::Music));
  EXPECT_LT(bank->positionMs(SoundPlayer::Music), 1000) << "from the tune's start";
  bank->rewind(SoundPlayer::Music);
}

// The cache keeps within its size, oldest played first out, forgets renders
// not played for a month and the pieces of cut renders, and touches nothing
// else in its folder.
TEST(TuneCache, StaysWithinItsBoundsAndDropsStaleEntries) {
  ScratchDir dir;
  const fs::path folder = dir.path("cache");
  fs::create_directories(folder);
  const auto now = fs::file_time_type::clock::now();
  struct Entry {
    const char* name;
    uint64_t megabytes;
    int daysAgo;
    bool kept;
  };
  // Four renders of 20 MB, the one in use and the 11 MB about to be
  // rendered: the two played longest ago go, the one in use stays whatever
  // its age.
  const Entry entries[] = {
      {"tune-a.wav", 20, 3, false},         {"tune-b.wav", 20, 2, true},     {"tune-c.wav", 20, 1, true},
      {"tune-month.wav", 1, 31, false},     {"tune-old.wav", 20, 4, false},  {"tune-inuse.wav", 1, 40, true},
      {"tune-x.wav.part999999", 5, 0, false}, {"notes.txt", 30, 60, true},   {"font-1.key", 0, 60, true},
  };
  for (const Entry& e : entries) {
    const fs::path path = folder / e.name;
    std::ofstream(path) << "x";
    fs::resize_file(path, e.megabytes << 20);  // sparse: nothing is written
    fs::last_write_time(path, now - std::chrono::hours(24 * e.daysAgo));
  }
  pruneTuneCache(folder.string(), (folder / "tune-inuse.wav").string(), 11ull << 20);
  uint64_t total = 0;
  for (const Entry& e : entries) {
    EXPECT_EQ(fs::exists(folder / e.name), e.kept) << e.name;
    if (e.kept && std::string(e.name).rfind("tune-", 0) == 0) total += e.megabytes << 20;
  }
  EXPECT_LE(total + (11ull << 20), kMaxCacheBytes);
  // A render under way in this very program is left alone.
  const fs::path ours = folder / ("tune-y.wav.part" + std::to_string(::getpid()));
  std::ofstream(ours) << "x";
  pruneTuneCache(folder.string(), "");
  EXPECT_TRUE(fs::exists(ours));
}

// The soundfont (megabytes) is read whole only when it changed: its size,
// time or inode. Content rewritten alike gives the same hash.
TEST(TuneCache, TheSoundFontIsHashedOnlyWhenItChanged) {
  ScratchDir dir;
  const std::string font = dir.write("font.sf2", std::string(100000, 'a'));
  const std::string folder = dir.path("cache");
  const int before = soundFontsHashed();
  const std::string first = soundFontHash(font, folder);
  ASSERT_FALSE(first.empty());
  EXPECT_EQ(soundFontHash(font, folder), first);
  EXPECT_EQ(soundFontsHashed(), before + 1) << "the second start reads no soundfont";
  const auto written = fs::last_write_time(font);
  dir.write("font.sf2", std::string(100000, 'b'));  // the same size
  fs::last_write_time(font, written + std::chrono::seconds(5));
  const std::string second = soundFontHash(font, folder);
  EXPECT_NE(second, first);
  EXPECT_EQ(soundFontsHashed(), before + 2);
  EXPECT_EQ(second, fileHash(font));
  // A damaged key file is read past, not trusted.
  for (const auto& entry : fs::directory_iterator(folder)) std::ofstream(entry.path()) << "garbage";
  EXPECT_EQ(soundFontHash(font, folder), second);
  EXPECT_EQ(soundFontHash(dir.path("missing.sf2"), folder), "");
}

// The device rests whenever nothing sounds, and wakes for music and voices.
TEST(SoundDevice, RestsWhileNothingPlays) {
  preferDummyAudio();
  ScratchDir dir;
  AudioOutput output;
  ASSERT_TRUE(output.mixerOpen());
  MediaPlayer voice(output, 1), tune(output, 0);
  std::string error;
  voice.setFileName(dir.write("v.wav", sineWav(300)));
  ASSERT_TRUE(voice.open(error)) << error;
  tune.setFileName(dir.write("t.mid", shortTune(3000)));
  ASSERT_TRUE(tune.open(error)) << error;
  const struct {
    const char* step;
    std::function<void()> action;
    bool running;
  } steps[] = {
      {"opened", [] {}, false},
      {"voice plays", [&] { voice.play(); }, true},
      {"voice stopped", [&] { voice.stop(); }, false},
      {"voice resumed", [&] { voice.play(); }, true},
      {"music plays too", [&] { tune.play(); }, true},
      {"voice rewound, music on", [&] { voice.rewind(); }, true},
      {"music stopped", [&] { tune.stop(); }, false},
      {"music resumed", [&] { tune.play(); }, true},
      {"music rewound", [&] { tune.rewind(); }, false},
  };
  for (const auto& s : steps) {
    SCOPED_TRACE(s.step);
    s.action();
    EXPECT_EQ(output.deviceRunning(), s.running);
  }
}

}  // namespace
}  // namespace rindel::sound

namespace rindel::sound {
namespace {

// A machine that shows no sound device (no sound server, no ALSA playback
// device) goes straight to the dummy driver, without trying the real ones.
TEST(SoundDevice, NoDeviceAtAllMeansTheDummyDriverAtOnce) {
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/snd", ec))
    if (entry.path().filename().string().rfind("pcm", 0) == 0) GTEST_SKIP() << "this machine has a sound device";
  if (std::getenv("PULSE_SERVER") || std::getenv("PIPEWIRE_REMOTE")) GTEST_SKIP() << "a sound server is named";
  ScratchDir dir;
  ScopedEnv runtime("XDG_RUNTIME_DIR", dir.path(""));
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  const std::string restore = saved ? saved : "";
  unsetenv("SDL_AUDIODRIVER");
  {
    AudioOutput output;
    EXPECT_TRUE(output.usingDummyDriver());
    EXPECT_EQ(output.deviceProblem(), "no sound device was found");
    EXPECT_TRUE(output.mixerOpen());
  }
  if (saved) setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
}

}  // namespace
}  // namespace rindel::sound

namespace rindel::sound {
namespace {

// What reaches the device is the rendered file itself, sample for sample,
// from the tune's start: SDL's disk driver writes the mixer's output to a
// file (as fast as it can), which is compared with the render.
using namespace std::chrono_literals;

TEST(RenderedTuneStream, ReachesTheDeviceSampleForSample) {
  if (findSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont";
  ScratchDir dir;
  ScopedEnv cache("XDG_CACHE_HOME", dir.path("cache"));
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv output("SDL_DISKAUDIOFILE", dir.path("device.raw"));
  ScopedEnv pace("SDL_DISKAUDIODELAY", "0");
  auto firstSound = [](const std::vector<int16_t>& s) {
    size_t i = 0;
    while (i < s.size() && s[i] == 0) ++i;
    return i;
  };
  std::vector<int16_t> rendered, played;
  {
    SoundBank bank;
    ASSERT_EQ(bank.driver(), "disk");
    std::string error;
    ASSERT_TRUE(bank.open(SoundPlayer::Music, dir.write("t.mid", shortTune(2500)), error)) << error;
    bank.player(SoundPlayer::Music).waitForRender();
    const auto files = renderedFiles(dir.path("cache/rindel"));
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0], std::ios::binary);
    std::string wav((std::istreambuf_iterator<char>(in)), {});
    rendered.resize((wav.size() - 44) / 2);
    std::memcpy(rendered.data(), wav.data() + 44, rendered.size() * 2);
    bank.play(SoundPlayer::Music);
    ASSERT_TRUE(bank.player(SoundPlayer::Music).playsRenderedMusic());
    // The driver takes the whole tune at once; the stream runs out.
    for (int i = 0; i < 400 && bank.output().musicPlaying(); ++i) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(bank.output().musicPlaying());
    bank.rewind(SoundPlayer::Music);
  }
  std::ifstream in(dir.path("device.raw"), std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), {});
  played.resize(raw.size() / 2);
  std::memcpy(played.data(), raw.data(), played.size() * 2);
  const size_t r = firstSound(rendered), p = firstSound(played);
  ASSERT_LT(r, rendered.size());
  ASSERT_LT(p, played.size());
  const size_t tuneSamples = rendered.size() - r;
  ASSERT_GE(played.size() - p, tuneSamples) << "the whole tune reached the device";
  EXPECT_TRUE(std::equal(rendered.begin() + long(r), rendered.end(), played.begin() + long(p)))
      << "the device got other samples than the render holds";
}

// The tune played while it is still being rendered: the device gets the
// render's samples from its first one, in order, none lost or twice (with
// silence where the stream waited for the render: SDL's disk driver takes
// samples as fast as it can, faster than they are rendered). The render of
// the helper is the render made here, byte for byte.
TEST(GrowingRender, TheDeviceGetsTheRenderAsItIsWritten) {
  if (findSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont";
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ScratchDir dir;
  ScopedEnv cache("XDG_CACHE_HOME", dir.path("cache"));
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv output("SDL_DISKAUDIOFILE", dir.path("device.raw"));
  ScopedEnv pace("SDL_DISKAUDIODELAY", "0");
  const std::string tune = shortTune(3000);
  auto read = [](const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
  };
  // The render made in a fresh process of this test, on its own thread, to
  // compare with the helper's (the process is this test run again: it is
  // told where to write through the environment).
  const char* told = std::getenv("RINDEL_TEST_RENDER_HERE");
  const std::string here = told ? told : dir.path("here.wav");
  ScopedEnv toWrite("RINDEL_TEST_RENDER_HERE", here);
  EXPECT_EXIT(
      {
        std::atomic<bool> cancel{false};
        std::string problem;
        const bool made =
            renderTune(tune, findSoundFont(), 44100, 3000, std::getenv("RINDEL_TEST_RENDER_HERE"), cancel, problem);
        std::exit(made ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
  {
    SoundBank bank;
    ASSERT_EQ(bank.driver(), "disk");
    std::string error;
    ASSERT_TRUE(bank.open(SoundPlayer::Music, dir.write("t.mid", tune), error)) << error;
    bank.play(SoundPlayer::Music);
    EXPECT_FALSE(bank.player(SoundPlayer::Music).playsRenderedMusic()) << "the render is not done yet";
    EXPECT_EQ(bank.output().musicKind(), AudioOutput::MusicKind::Rendered) << "streamed as it is written";
    bank.player(SoundPlayer::Music).waitForRender();
    for (int i = 0; i < 400 && bank.output().musicPlaying(); ++i) std::this_thread::sleep_for(5ms);
    EXPECT_FALSE(bank.output().musicPlaying()) << "the stream ends with the tune";
    bank.rewind(SoundPlayer::Music);
  }
  const auto files = renderedFiles(dir.path("cache/rindel"));
  ASSERT_EQ(files.size(), 1u);
  const std::string wav = read(files[0]);
  ASSERT_GT(wav.size(), 44u);
  // Frames of sound, the silent ones left out on both sides.
  auto sounding = [](const char* data, size_t bytes) {
    std::vector<uint32_t> frames;
    for (size_t i = 0; i + 4 <= bytes; i += 4) {
      uint32_t frame;
      std::memcpy(&frame, data + i, 4);
      if (frame != 0) frames.push_back(frame);
    }
    return frames;
  };
  const std::vector<uint32_t> rendered = sounding(wav.data() + 44, wav.size() - 44);
  const std::string raw = read(dir.path("device.raw"));
  const std::vector<uint32_t> played = sounding(raw.data(), raw.size());
  ASSERT_FALSE(rendered.empty());
  EXPECT_EQ(played.size(), rendered.size());
  EXPECT_TRUE(played == rendered) << "the device got other samples than the render holds";

  EXPECT_TRUE(read(here) == wav) << "the helper's render differs from the one made here";
}

// A voice is kept as its file until it first plays, then converted into
// the mixer's format: what reaches the device is still the file's sound as
// SDL converts it (the game's voices are mono at half the mixer's rate), the
// first time and every time after.
TEST(VoiceStream, ReachesTheDeviceAsSdlConvertsIt) {
  ScratchDir dir;
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv output("SDL_DISKAUDIOFILE", dir.path("device.raw"));
  ScopedEnv pace("SDL_DISKAUDIODELAY", "0");
  const std::string voice = kMediaDir + "/TOVA1.wav";
  std::vector<int16_t> expected;
  {
    SDL_AudioSpec format;
    Uint8* decoded = nullptr;
    Uint32 size = 0;
    ASSERT_NE(SDL_LoadWAV(voice.c_str(), &format, &decoded, &size), nullptr) << SDL_GetError();
    SDL_AudioCVT cvt;
    ASSERT_GT(SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, 2, 44100), 0);
    std::vector<uint8_t> work(size_t(size) * size_t(cvt.len_mult));
    std::memcpy(work.data(), decoded, size);
    SDL_FreeWAV(decoded);
    cvt.buf = work.data();
    cvt.len = int(size);
    ASSERT_EQ(SDL_ConvertAudio(&cvt), 0);
    expected.assign(reinterpret_cast<int16_t*>(work.data()), reinterpret_cast<int16_t*>(work.data()) + cvt.len_cvt / 2);
  }
  auto sounding = [](const std::vector<int16_t>& s, size_t from) {
    while (from < s.size() && s[from] == 0) ++from;
    return from;
  };
  std::vector<int16_t> played;
  {
    SoundBank bank;
    ASSERT_EQ(bank.driver(), "disk");
    std::string error;
    ASSERT_TRUE(bank.open(SoundPlayer::Player1Voice, voice, error)) << error;
    EXPECT_EQ(bank.lengthMs(SoundPlayer::Player1Voice), int64_t(expected.size() / 2) * 1000 / 44100);
    for (int run = 0; run < 2; ++run) {
      bank.play(SoundPlayer::Player1Voice);
      EXPECT_EQ(bank.output().voicesPlaying(), 1) << "run " << run;
      for (int i = 0; i < 400 && bank.output().voicesPlaying() > 0; ++i) std::this_thread::sleep_for(5ms);
      EXPECT_EQ(bank.output().voicesPlaying(), 0) << "run " << run;
    }
    bank.rewind(SoundPlayer::Player1Voice);
  }
  std::ifstream in(dir.path("device.raw"), std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), {});
  played.resize(raw.size() / 2);
  std::memcpy(played.data(), raw.data(), played.size() * 2);
  const size_t e = sounding(expected, 0);
  ASSERT_LT(e, expected.size());
  const size_t voiceSamples = expected.size() - e;
  size_t p = sounding(played, 0);
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run == 0 ? "first play" : "second play");
    ASSERT_GE(played.size() - p, voiceSamples) << "the whole voice reached the device";
    EXPECT_TRUE(std::equal(expected.begin() + long(e), expected.end(), played.begin() + long(p)))
        << "the device got other samples than the file's";
    p = sounding(played, p + voiceSamples);
  }
}

// A voice is read again from its file when it first plays: it sounds only
// if the file is still the one checked at its open. A file removed, cut or
// replaced by another voice meanwhile leaves it silent, and nothing fails.
TEST(VoiceStream, AVoiceWhoseFileChangedSinceItsOpenStaysSilent) {
  struct Case {
    const char* what;
    std::function<void(const std::string& path)> change;
    bool sounds;
  };
  const auto copy = [](const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
  };
  const Case cases[] = {
      {"unchanged", [](const std::string&) {}, true},
      {"removed", [](const std::string& path) { std::filesystem::remove(path); }, false},
      {"cut short",
       [](const std::string& path) { std::filesystem::resize_file(path, std::filesystem::file_size(path) - 2000); },
       false},
      {"another voice", [&copy](const std::string& path) { copy(kMediaDir + "/LIRRA1.wav", path); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv output("SDL_DISKAUDIOFILE", dir.path("device.raw"));
    ScopedEnv pace("SDL_DISKAUDIODELAY", "0");
    const std::string voice = dir.path("TOVA1.wav");
    copy(kMediaDir + "/TOVA1.wav", voice);
    {
      SoundBank bank;
      ASSERT_EQ(bank.driver(), "disk");
      std::string error;
      ASSERT_TRUE(bank.open(SoundPlayer::Player1Voice, voice, error)) << error;
      c.change(voice);
      bank.play(SoundPlayer::Player1Voice);
      for (int i = 0; i < 400 && bank.output().voicesPlaying() > 0; ++i) std::this_thread::sleep_for(5ms);
      EXPECT_EQ(bank.output().voicesPlaying(), 0);
      bank.rewind(SoundPlayer::Player1Voice);
    }
    std::ifstream in(dir.path("device.raw"), std::ios::binary);
    const std::string raw((std::istreambuf_iterator<char>(in)), {});
    const bool sounded = std::any_of(raw.begin(), raw.end(), [](char b) { return b != 0; });
    EXPECT_EQ(sounded, c.sounds);
  }
}

// A voice asked for while the tune streams (on the device's large buffers
// here) sounds in full, once, over the tune, which goes on sample for
// sample beneath it. The disk driver paces the device at 20 ms a buffer so
// that the voice comes in mid-tune.
TEST(RenderedTuneStream, AVoiceMidTuneSoundsInFullOverIt) {
  if (findSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont";
  ScratchDir dir;
  ScopedEnv cache("XDG_CACHE_HOME", dir.path("cache"));
  ScopedEnv driver("SDL_AUDIODRIVER", "disk");
  ScopedEnv output("SDL_DISKAUDIOFILE", dir.path("device.raw"));
  ScopedEnv pace("SDL_DISKAUDIODELAY", "20");
  constexpr int kVoiceFrames = 44100 * 300 / 1000;
  std::vector<int16_t> rendered;
  {
    SoundBank bank;
    ASSERT_EQ(bank.driver(), "disk");
    std::string error;
    ASSERT_TRUE(bank.open(SoundPlayer::Music, dir.write("t.mid", shortTune(2500)), error)) << error;
    ASSERT_TRUE(bank.open(SoundPlayer::Player1Voice, dir.write("v.wav", sineWav(300, 44100, 0.25)), error)) << error;
    bank.player(SoundPlayer::Music).waitForRender();
    const auto files = renderedFiles(dir.path("cache/rindel"));
    ASSERT_EQ(files.size(), 1u);
    std::ifstream in(files[0], std::ios::binary);
    std::string wav((std::istreambuf_iterator<char>(in)), {});
    rendered.resize((wav.size() - 44) / 2);
    std::memcpy(rendered.data(), wav.data() + 44, rendered.size() * 2);
    bank.play(SoundPlayer::Music);
    ASSERT_TRUE(bank.player(SoundPlayer::Music).playsRenderedMusic());
    std::this_thread::sleep_for(100ms);
    ASSERT_TRUE(bank.output().musicPlaying()) << "the voice must come in while the tune plays";
    bank.play(SoundPlayer::Player1Voice);
    for (int i = 0; i < 400 && (bank.output().musicPlaying() || bank.output().voicesPlaying() > 0); ++i)
      std::this_thread::sleep_for(10ms);
    ASSERT_FALSE(bank.output().musicPlaying());
    ASSERT_EQ(bank.output().voicesPlaying(), 0);
    bank.rewind(SoundPlayer::Music);
  }
  std::ifstream in(dir.path("device.raw"), std::ios::binary);
  std::string raw((std::istreambuf_iterator<char>(in)), {});
  std::vector<int16_t> played(raw.size() / 2);
  std::memcpy(played.data(), raw.data(), played.size() * 2);
  // The tune's first sound on the device is the render's: the voice came later.
  size_t r = 0, p = 0;
  while (r < rendered.size() && rendered[r] == 0) ++r;
  while (p < played.size() && played[p] == 0) ++p;
  ASSERT_LT(r, rendered.size());
  ASSERT_LT(p, played.size());
  ASSERT_EQ(played[p], rendered[r]);
  // What the tune alone would have put on the device from there (silence
  // after its end), and where the device differs from it: the voice.
  std::vector<int16_t> tune(played.size() - p, 0);
  std::copy(rendered.begin() + long(r), rendered.begin() + long(std::min(rendered.size(), r + tune.size())), tune.begin());
  size_t first = 0;
  while (first < tune.size() && played[p + first] == tune[first]) ++first;
  ASSERT_LT(first, tune.size()) << "the voice was never heard";
  // The sine starts at zero: its first frame changes nothing.
  ASSERT_GE(first, 2u);
  const size_t start = (first - first % 2) - 2;
  ASSERT_LE(start + size_t(kVoiceFrames) * 2, tune.size()) << "the voice was cut off";
  size_t wrong = 0;
  for (size_t i = 0; i < tune.size(); ++i) {
    int expected = tune[i];
    if (i >= start && i < start + size_t(kVoiceFrames) * 2) {
      const size_t frame = (i - start) / 2;
      expected += int(std::lround(0.25 * 32767 * std::sin(2 * M_PI * 440.0 * double(frame) / 44100)));
    }
    expected = std::clamp(expected, -32768, 32767);
    // SDL's conversion of the mono voice to stereo may round by one.
    if (std::abs(int(played[p + i]) - expected) > 1) ++wrong;
  }
  EXPECT_EQ(wrong, 0u) << "samples other than the tune with the voice over it, of " << tune.size();
}

}  // namespace
}  // namespace rindel::sound
