#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "sound/audio_output.h"

namespace rindel::sound {

// One media player: a file, opened as music (".mid", rendered once by the
// FluidSynth synthesizer into a cached sound file that is streamed from
// disk, the live synthesizer until then) or as a voice (".wav", on the
// player's own mixer channel), and the few operations the game asks of it.
//
// Position and length are kept in milliseconds by the player itself. The
// synthesizer cannot tell either for MIDI, and it keeps "playing" for
// seconds of reverb after the last note, so the music loop could not tell
// when the tune is over. The length comes from the file (up to its last
// event), the position from the clock since the last start, held while
// stopped and reset by a rewind.
class MediaPlayer {
 public:
  enum class Kind { None, Music, Voice };

  // `channel` is the mixer channel a voice plays on; each player has its own.
  MediaPlayer(AudioOutput& output, int channel, MillisClock clock = steadyClock());
  ~MediaPlayer();
  MediaPlayer(const MediaPlayer&) = delete;
  MediaPlayer& operator=(const MediaPlayer&) = delete;

  void setFileName(const std::string& path);
  const std::string& fileName() const;

  // Opens the file named last, closing the player first. The kind comes from
  // the extension. A missing, empty or undecodable file (or a MIDI file that
  // does not parse) fails: the player stays closed and `error` names the
  // file and says what is wrong with it.
  bool open(std::string& error);
  // What was wrong at the last open, without the file's name ("" when it
  // opened): the engine's message names the file itself.
  const std::string& problem() const;
  void close();
  bool isOpen() const;
  Kind kind() const;

  // Plays from the current position and returns at once. At the end, it
  // starts again from the beginning; while still sounding it just goes on,
  // so a second trigger during a voice is not heard.
  void play();
  // Halts, keeping the position.
  void stop();
  // Back to the beginning; also halts.
  void rewind();

  int64_t positionMs() const;
  int64_t lengthMs() const;
  // Has played to its end (the music loop's question). False when closed.
  bool atEnd() const;
  // Playing and not yet at its end.
  bool isPlaying() const;

  // The music's offline render: waits for it to be ready or to fail (tests
  // and benchmarks; the game never waits), and whether the tune now plays
  // from the rendered file.
  void waitForRender();
  bool playsRenderedMusic() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace rindel::sound
