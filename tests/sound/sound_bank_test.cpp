// The five media players under SDL's dummy audio driver: opening files,
// refusing bad ones with a message that names them, and play / stop /
// rewind / "at end" as the music loop and the voices need them.
#include "sound/sound_bank.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>

#include "sound/media_player.h"
#include "tests/sound/sound_test_util.h"

namespace rindel::sound {
namespace {

using namespace test;
using rindel::SoundPlayer;
using namespace std::chrono_literals;

std::string media(const char* name) { return kMediaDir + "/" + name; }

class SoundBankTest : public ::testing::Test {
 protected:
  void SetUp() override {
    preferDummyAudio();
    bank = std::make_unique<SoundBank>(clock.fn());
  }
  bool open(SoundPlayer id, const std::string& path) {
    error.clear();
    return bank->open(id, path, error);
  }

  ManualClock clock;
  std::unique_ptr<SoundBank> bank;
  std::string error;
  ScratchDir dir;
};

TEST_F(SoundBankTest, OpensEveryShippedFileInItsPlayer) {
  const struct {
    SoundPlayer player;
    const char* file;
  } cases[] = {
      {SoundPlayer::Music, "Velmo.mid"},
      {SoundPlayer::Player1Voice, "TOVA1.wav"},
      {SoundPlayer::Player2Voice, "LIRRA1.wav"},
      {SoundPlayer::TrainingVoice, "TOVA2.wav"},
      {SoundPlayer::TrainingLostVoice, "TOVA3.wav"},
      // The training character choice reopens the two training players.
      {SoundPlayer::TrainingVoice, "LIRRA2.wav"},
      {SoundPlayer::TrainingLostVoice, "LIRRA3.wav"},
  };
  EXPECT_FALSE(bank->soundFont().empty()) << "no General MIDI soundfont found";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_TRUE(open(c.player, media(c.file))) << error;
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(bank->isOpen(c.player));
    EXPECT_GT(bank->lengthMs(c.player), 0);
    EXPECT_FALSE(bank->atEnd(c.player));
  }
}

TEST_F(SoundBankTest, RefusesBadFilesNamingThem) {
  const std::string text = "Rindel how-to-play text, not a sound.\n";
  const std::string cutMidi = shortTune(500).substr(0, 20);
  const struct {
    const char* name;
    bool exists;
    std::string bytes;
    const char* reason;
  } cases[] = {
      {"missing.wav", false, "", "does not exist"},
      {"missing.mid", false, "", "does not exist"},
      {"empty.wav", true, "", "is empty"},
      {"empty.mid", true, "", "is empty"},
      {"text.wav", true, text, "not a WAVE file"},
      {"text.mid", true, text, "not a MIDI file"},
      {"cut.mid", true, cutMidi, "cut short"},
      {"tune-as.wav", true, shortTune(500), "not a WAVE file"},
      {"broken.wav", true, sineWav(100).substr(0, 30), "not a playable WAVE file"},
      {"voice.mp3", true, sineWav(100), "only \".mid\" music and \".wav\" voices"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = c.exists ? dir.write(c.name, c.bytes) : dir.path(c.name);
    // A player that was open before is closed by the failed open.
    ASSERT_TRUE(open(SoundPlayer::Player1Voice, media("TOVA1.wav"))) << error;
    bank->play(SoundPlayer::Player1Voice);
    EXPECT_FALSE(open(SoundPlayer::Player1Voice, path));
    EXPECT_NE(error.find("\"" + path + "\""), std::string::npos) << error;
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    EXPECT_FALSE(bank->isOpen(SoundPlayer::Player1Voice));
    EXPECT_FALSE(bank->isPlaying(SoundPlayer::Player1Voice));
    // A closed player takes every request quietly and is never "at end", so
    // the music loop leaves it alone.
    bank->play(SoundPlayer::Player1Voice);
    bank->stop(SoundPlayer::Player1Voice);
    bank->rewind(SoundPlayer::Player1Voice);
    EXPECT_FALSE(bank->atEnd(SoundPlayer::Player1Voice));
    EXPECT_FALSE(bank->isPlaying(SoundPlayer::Player1Voice));
  }
  // A folder is not a file either.
  std::filesystem::create_directory(dir.path("folder.wav"));
  EXPECT_FALSE(open(SoundPlayer::Player2Voice, dir.path("folder.wav")));
  EXPECT_NE(error.find("folder"), std::string::npos) << error;
}

// The music loop's view of the tune: the position runs with the clock from
// the last start, stands while stopped, and the tune counts as played out
// once the position reaches the length taken from the file, although the
// synthesizer is still ringing.
TEST_F(SoundBankTest, MusicPositionFollowsPlayStopAndRewind) {
  const std::string tune = dir.write("tune.mid", shortTune(2000));
  ASSERT_TRUE(open(SoundPlayer::Music, tune)) << error;
  ASSERT_EQ(bank->lengthMs(SoundPlayer::Music), 2000);

  enum Action { Wait, Play, Stop, Rewind };
  const struct {
    Action action;
    int advanceMs;  // clock moved after the action
    int64_t position;
    bool atEnd;
    bool playing;
  } steps[] = {
      {Wait, 300, 0, false, false},      // opened: nothing plays yet
      {Play, 500, 500, false, true},
      {Play, 0, 500, false, true},       // playing already: goes on, no restart
      {Stop, 1000, 500, false, false},   // stopped: the position stands
      {Play, 300, 800, false, true},     // resumes where it stood
      {Wait, 1199, 1999, false, true},
      {Wait, 1, 2000, true, false},      // played to its end
      {Wait, 3000, 2000, true, false},   // and stays there
      {Play, 100, 100, false, true},     // at the end, play starts it again
      {Rewind, 700, 0, false, false},    // back to the start, silent
      {Play, 250, 250, false, true},     // and from its first note
      {Stop, 0, 250, false, false},
      {Rewind, 0, 0, false, false},
  };
  int i = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE("step " + std::to_string(i++));
    switch (s.action) {
      case Wait: break;
      case Play: bank->play(SoundPlayer::Music); break;
      case Stop: bank->stop(SoundPlayer::Music); break;
      case Rewind: bank->rewind(SoundPlayer::Music); break;
    }
    clock.now += s.advanceMs;
    EXPECT_EQ(bank->positionMs(SoundPlayer::Music), s.position);
    EXPECT_EQ(bank->atEnd(SoundPlayer::Music), s.atEnd);
    EXPECT_EQ(bank->isPlaying(SoundPlayer::Music), s.playing);
  }
}

// The game's music loop (every 500 ms: at the end, play) repeats the tune
// with a pause of at most one period after its last note.
TEST_F(SoundBankTest, MusicLoopRestartsWithinOnePeriodOfTheEnd) {
  ASSERT_TRUE(open(SoundPlayer::Music, dir.write("tune.mid", shortTune(1700)))) << error;
  bank->rewind(SoundPlayer::Music);
  bank->play(SoundPlayer::Music);
  const int64_t firstStart = clock.now;
  std::vector<int64_t> restarts;
  for (int tick = 0; tick < 10; ++tick) {
    clock.now += 500;
    if (bank->atEnd(SoundPlayer::Music)) {
      bank->play(SoundPlayer::Music);
      restarts.push_back(clock.now);
    }
  }
  ASSERT_EQ(restarts.size(), 2u);
  EXPECT_EQ(restarts[0] - firstStart, 2000);  // the end at 1700, noticed at the tick at 2000
  EXPECT_EQ(restarts[1] - restarts[0], 2000);
}

// The music really goes through the synthesizer on the mixer's music stream.
// At the tune's end the synthesizer still rings (reverb), which is why the
// player keeps its own position.
TEST(SoundBankMixer, MusicPlaysThroughTheSynthesizer) {
  preferDummyAudio();
  setenv("RINDEL_PRERENDER", "0", 1);  // the live synthesizer, not the rendered file
  ScratchDir dir;
  SoundBank bank;
  std::string error;
  ASSERT_TRUE(bank.open(SoundPlayer::Music, dir.write("tune.mid", shortTune(300)), error)) << error;
  bank.play(SoundPlayer::Music);
  EXPECT_TRUE(bank.output().musicPlaying());
  EXPECT_EQ(bank.output().musicKind(), AudioOutput::MusicKind::Live);
  bank.stop(SoundPlayer::Music);
  EXPECT_TRUE(bank.output().musicPaused());
  bank.play(SoundPlayer::Music);
  EXPECT_FALSE(bank.output().musicPaused());
  std::this_thread::sleep_for(450ms);
  EXPECT_TRUE(bank.atEnd(SoundPlayer::Music));
  bank.play(SoundPlayer::Music);
  EXPECT_TRUE(bank.isPlaying(SoundPlayer::Music));
  EXPECT_LT(bank.positionMs(SoundPlayer::Music), 200);
  bank.rewind(SoundPlayer::Music);
  EXPECT_FALSE(bank.output().musicPlaying());
  unsetenv("RINDEL_PRERENDER");
}

// Each voice plays on its own channel: both sides' voices sound together,
// a second trigger during a voice does not restart it, and a finished voice
// starts again from its beginning.
TEST(SoundBankMixer, VoicesKeepTheirOwnChannels) {
  preferDummyAudio();
  ScratchDir dir;
  SoundBank bank;
  std::string error;
  ASSERT_TRUE(bank.open(SoundPlayer::Player1Voice, dir.write("a.wav", sineWav(200)), error)) << error;
  ASSERT_TRUE(bank.open(SoundPlayer::Player2Voice, dir.write("b.wav", sineWav(200)), error)) << error;
  EXPECT_EQ(bank.lengthMs(SoundPlayer::Player1Voice), 200);

  bank.play(SoundPlayer::Player1Voice);
  bank.play(SoundPlayer::Player2Voice);
  EXPECT_TRUE(bank.isPlaying(SoundPlayer::Player1Voice));
  EXPECT_TRUE(bank.isPlaying(SoundPlayer::Player2Voice));
  EXPECT_EQ(bank.output().voicesPlaying(), 2);

  std::this_thread::sleep_for(80ms);
  const int64_t before = bank.positionMs(SoundPlayer::Player1Voice);
  bank.play(SoundPlayer::Player1Voice);  // the second run scored while the voice sounds
  EXPECT_GE(bank.positionMs(SoundPlayer::Player1Voice), before);
  EXPECT_TRUE(bank.isPlaying(SoundPlayer::Player2Voice));

  std::this_thread::sleep_for(350ms);
  EXPECT_TRUE(bank.atEnd(SoundPlayer::Player1Voice));
  EXPECT_EQ(bank.output().voicesPlaying(), 0);
  bank.play(SoundPlayer::Player1Voice);
  EXPECT_TRUE(bank.isPlaying(SoundPlayer::Player1Voice));
  EXPECT_LT(bank.positionMs(SoundPlayer::Player1Voice), 100);
  bank.stop(SoundPlayer::Player1Voice);
  EXPECT_EQ(bank.output().voicesPaused(), 1);
  bank.rewind(SoundPlayer::Player1Voice);
  EXPECT_EQ(bank.output().voicesPlaying(), 0);
}

// A machine on which no sound device opens: the players still open and
// check their files, and everything plays silently.
TEST(SoundBankWithoutDevice, FallsBackToTheDummyDriver) {
  const char* saved = std::getenv("SDL_AUDIODRIVER");
  const std::string restore = saved ? saved : "";
  setenv("SDL_AUDIODRIVER", "no-such-sound-device", 1);
  {
    ScratchDir dir;
    SoundBank bank;
    EXPECT_TRUE(bank.usingDummyDriver());
    EXPECT_EQ(bank.driver(), "dummy");
    EXPECT_FALSE(bank.deviceProblem().empty());
    std::string error;
    EXPECT_TRUE(bank.open(SoundPlayer::Music, media("Velmo.mid"), error)) << error;
    EXPECT_TRUE(bank.open(SoundPlayer::Player1Voice, media("TOVA1.wav"), error)) << error;
    EXPECT_FALSE(bank.open(SoundPlayer::Player2Voice, dir.write("x.wav", "not a wave"), error));
    EXPECT_FALSE(bank.open(SoundPlayer::TrainingVoice, dir.path("gone.wav"), error));
    bank.play(SoundPlayer::Music);
    bank.play(SoundPlayer::Player1Voice);
    EXPECT_TRUE(bank.isPlaying(SoundPlayer::Music));
    EXPECT_TRUE(bank.isPlaying(SoundPlayer::Player1Voice));
    bank.play(SoundPlayer::Player2Voice);  // failed to open: nothing happens
    bank.rewind(SoundPlayer::Music);
  }
  if (saved) {
    setenv("SDL_AUDIODRIVER", restore.c_str(), 1);
  } else {
    unsetenv("SDL_AUDIODRIVER");
  }
}

}  // namespace
}  // namespace rindel::sound
