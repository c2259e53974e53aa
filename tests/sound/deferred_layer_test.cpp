// The players before their module is loaded (the window shows first), and
// what a start loads: the synthesizer's module only when a tune must be
// synthesized.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "sound/media_player.h"
#include "sound/sound_bank.h"
#include "sound/sound_layer.h"
#include "sound/synth.h"
#include "sound/tune_render.h"
#include "tests/sound/sound_test_util.h"

namespace rindel::sound {
namespace {

using namespace test;
using namespace std::chrono_literals;
using rindel::SoundPlayer;

std::string media(const char* name) { return kMediaDir + "/" + name; }

// The game's thread, played by the test: steps handed over wait here.
struct StepQueue {
  std::vector<std::function<void()>> steps;
  std::mutex guard;
  DeferredSoundLayer::ToGameThread hand() {
    return [this](std::function<void()> step) {
      std::lock_guard<std::mutex> hold(guard);
      steps.push_back(std::move(step));
    };
  }
  // Runs what arrived until the layer is loaded (the loader is a thread).
  void runUntilLoaded(const DeferredSoundLayer& layer) {
    for (int i = 0; i < 2000 && !layer.loaded(); ++i) {
      std::vector<std::function<void()>> now;
      {
        std::lock_guard<std::mutex> hold(guard);
        now.swap(steps);
      }
      for (auto& step : now) step();
      if (!layer.loaded()) std::this_thread::sleep_for(5ms);
    }
  }
};

// A file the players cannot play is refused before the module is there in
// the very words the players themselves use.
TEST(DeferredSoundLayer, RefusesABadFileAtOnceInThePlayersOwnWords) {
  preferDummyAudio();
  ScratchDir dir;
  const std::string files[] = {
      dir.path("missing.wav"),
      dir.write("voice.ogg", "OggS"),
      dir.write("empty.wav", ""),
      dir.write("text.wav", "not a wave at all"),
      dir.write("broken.mid", "MThd\0\0\0\6"),
      dir.write("cut.mid", header(1, 2, 96) + trackChunk(endOfTrack(0))),
      dir.path(""),
  };
  DeferredSoundLayer layer;
  SoundBank bank;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    std::string before, players;
    EXPECT_FALSE(layer.open(SoundPlayer::Player1Voice, path, before));
    EXPECT_FALSE(bank.open(SoundPlayer::Player1Voice, path, players));
    EXPECT_EQ(before, players);
  }
  std::string error;
  EXPECT_TRUE(layer.open(SoundPlayer::Music, media("Velmo.mid"), error)) << error;
  EXPECT_TRUE(layer.open(SoundPlayer::Player1Voice, media("TOVA1.wav"), error)) << error;
}

// What the game asked before the module was there is done once it is, in
// order: a voice played then sounds (and comes to its end), one played and
// stopped again stays stopped, one opened anew forgets the earlier asks.
TEST(DeferredSoundLayer, DoesWhatWasAskedOnceLoaded) {
  preferDummyAudio();
  ScratchDir dir;
  const std::string voice = dir.write("v.wav", sineWav(100));
  DeferredSoundLayer layer;
  std::string error;
  ASSERT_TRUE(layer.open(SoundPlayer::Player1Voice, voice, error)) << error;
  layer.play(SoundPlayer::Player1Voice);
  ASSERT_TRUE(layer.open(SoundPlayer::Player2Voice, voice, error)) << error;
  layer.play(SoundPlayer::Player2Voice);
  layer.stop(SoundPlayer::Player2Voice);
  ASSERT_TRUE(layer.open(SoundPlayer::TrainingVoice, voice, error)) << error;
  layer.play(SoundPlayer::TrainingVoice);
  ASSERT_TRUE(layer.open(SoundPlayer::TrainingVoice, voice, error)) << error;  // opened anew: at its start
  EXPECT_FALSE(layer.atEnd(SoundPlayer::Player1Voice)) << "nothing plays before the module is there";

  StepQueue game;
  std::string said = "not yet";
  layer.load(game.hand(), [&said](const std::string& problem) { said = problem; });
  game.runUntilLoaded(layer);
  ASSERT_TRUE(layer.loaded());
  EXPECT_EQ(said, "");
  EXPECT_FALSE(layer.atEnd(SoundPlayer::Player1Voice));
  std::this_thread::sleep_for(300ms);
  EXPECT_TRUE(layer.atEnd(SoundPlayer::Player1Voice)) << "played once loaded";
  EXPECT_FALSE(layer.atEnd(SoundPlayer::Player2Voice)) << "stopped before the load, stopped after";
  EXPECT_FALSE(layer.atEnd(SoundPlayer::TrainingVoice)) << "reopened: never played";
  // From now on the players answer directly.
  EXPECT_FALSE(layer.open(SoundPlayer::Player1Voice, dir.path("gone.wav"), error));
}

// In a process of its own: which modules a start loads.
class FreshProcess : public ::testing::Test {
 protected:
  void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// Without the module the game plays silently: said once, files still checked.
TEST_F(FreshProcess, AMissingModuleLeavesTheGameSilent) {
  preferDummyAudio();
  ScratchDir dir;
  EXPECT_EXIT(
      {
        setenv("RINDEL_MODULE_DIR", dir.path("").c_str(), 1);
        DeferredSoundLayer layer;
        StepQueue game;
        int told = 0;
        std::string said;
        layer.load(game.hand(), [&](const std::string& problem) {
          ++told;
          said = problem;
        });
        game.runUntilLoaded(layer);
        std::string error;
        const bool good = layer.open(SoundPlayer::Music, media("Velmo.mid"), error);
        const bool bad = layer.open(SoundPlayer::Player1Voice, dir.path("gone.wav"), error);
        layer.play(SoundPlayer::Music);
        layer.load(game.hand(), [&](const std::string&) { ++told; });
        game.runUntilLoaded(layer);
        const bool ok = layer.loaded() && told == 1 && said.find("librindel-sound.so") != std::string::npos && good &&
                        !bad && error.find("gone.wav") != std::string::npos && !layer.atEnd(SoundPlayer::Music);
        std::exit(ok ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A start that finds the tune rendered plays it from the file; one that
// must render it has it rendered by the helper process. Neither loads the
// synthesizer into the game (what it takes goes with the helper); only a
// tune played live does.
TEST_F(FreshProcess, OnlyATuneToSynthesizeLoadsTheSynthesizer) {
  preferDummyAudio();
  if (findSoundFont().empty()) GTEST_SKIP() << "no General MIDI soundfont";
  // Each start is this test run again in a new process: they share the
  // folder the first one made through the environment.
  std::unique_ptr<ScratchDir> own;
  std::string folder;
  if (const char* shared = std::getenv("RINDEL_TEST_FRESH_DIR")) {
    folder = shared;
  } else {
    own = std::make_unique<ScratchDir>();
    folder = own->path("");
    setenv("RINDEL_TEST_FRESH_DIR", folder.c_str(), 1);
  }
  const char* cacheBefore = std::getenv("XDG_CACHE_HOME");
  const std::string restoreCache = cacheBefore ? cacheBefore : "";
  setenv("XDG_CACHE_HOME", (folder + "/cache").c_str(), 1);
  const std::string tune = folder + "/t.mid";
  std::ofstream(tune, std::ios::binary) << shortTune(600);
  auto start = [&tune](bool live) {
    if (live) setenv("RINDEL_PRERENDER", "0", 1);
    SoundBank bank;
    std::string error;
    if (!bank.open(SoundPlayer::Music, tune, error)) std::exit(2);
    bank.player(SoundPlayer::Music).waitForRender();
    bank.play(SoundPlayer::Music);
    const bool fromFile = bank.player(SoundPlayer::Music).playsRenderedMusic();
    const bool cached = std::filesystem::exists(std::string(std::getenv("XDG_CACHE_HOME")) + "/rindel");
    std::exit(fromFile == !live && cached && synthLoaded() == live ? 0 : 1);
  };
  EXPECT_EXIT(start(false), ::testing::ExitedWithCode(0), "") << "the cold start has the tune rendered";
  EXPECT_EXIT(start(false), ::testing::ExitedWithCode(0), "") << "the warm start only reads";
  EXPECT_EXIT(start(true), ::testing::ExitedWithCode(0), "") << "the live tune is synthesized here";
  restoreCache.empty() ? (void)unsetenv("XDG_CACHE_HOME") : (void)setenv("XDG_CACHE_HOME", restoreCache.c_str(), 1);
  unsetenv("RINDEL_TEST_FRESH_DIR");
}

}  // namespace
}  // namespace rindel::sound
