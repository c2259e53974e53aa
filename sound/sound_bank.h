#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "core/match/frontend.h"

namespace rindel::sound {

class AudioOutput;
class MediaPlayer;

// The game's five media players (music, the two versus voices, the training
// won and lost voices) over the game's mixer on SDL's audio, behind the engine's player calls:
// the desktop front end forwards openPlayer, rewindPlayer, playPlayer,
// stopPlayer and playerAtEnd here. Free of SDL headers, so the screens can
// include it. Only one may exist at a time.
class SoundBank {
 public:
  // Finds the soundfont and opens the audio, falling back to SDL's dummy
  // driver when there is no sound device. Never throws.
  SoundBank();
  // The same with the clock the players measure their positions by (tests).
  explicit SoundBank(std::function<int64_t()> clockMs);
  ~SoundBank();
  SoundBank(const SoundBank&) = delete;
  SoundBank& operator=(const SoundBank&) = delete;

  // Sets the player's file and opens it (closing it first). On failure the
  // player is closed and `error` names the file and says what is wrong.
  bool open(rindel::SoundPlayer player, const std::string& path, std::string& error);
  // What was wrong at the player's last open, without the file's name.
  const std::string& problem(rindel::SoundPlayer player) const;
  void rewind(rindel::SoundPlayer player);
  void play(rindel::SoundPlayer player);
  void stop(rindel::SoundPlayer player);
  // Has played to its end: the music loop plays it again then.
  bool atEnd(rindel::SoundPlayer player);

  bool usingDummyDriver() const;
  // The audio driver in use ("pulseaudio", "alsa", "dummy"), "" when none.
  std::string driver() const;
  // Why the sound device could not be used; "" when it could.
  std::string deviceProblem() const;
  // The soundfont the music is played with; "" when none was found.
  std::string soundFont() const;

  bool isOpen(rindel::SoundPlayer player) const;
  bool isPlaying(rindel::SoundPlayer player) const;
  int64_t positionMs(rindel::SoundPlayer player) const;
  int64_t lengthMs(rindel::SoundPlayer player) const;

  MediaPlayer& player(rindel::SoundPlayer player);
  AudioOutput& output() { return *output_; }

 private:
  std::unique_ptr<AudioOutput> output_;
  std::array<std::unique_ptr<MediaPlayer>, rindel::kSoundPlayerCount> players_;
};

}  // namespace rindel::sound
