#pragma once
#include <cstdint>
#include <functional>
#include <string>

namespace rindel::sound {

// Milliseconds on a monotonic clock. The music player measures its position
// with it; tests hand in a clock they move by hand.
using MillisClock = std::function<int64_t()>;
MillisClock steadyClock();

// The General MIDI soundfont the music is played with: Debian's TimGM6mb at
// its standard path, else one the system names (SDL_SOUNDFONTS, the
// default-GM alternative, FluidR3). Empty when there is none.
std::string findSoundFont();

// SDL's audio and the mixer, opened once for all players. A machine without
// a sound device (or one that refuses to open) gets SDL's dummy driver: the
// files are still opened and checked, and everything plays silently, so a
// missing sound card never keeps anyone from playing. Only one may exist at
// a time (SDL_mixer is one global mixer).
class AudioOutput {
 public:
  AudioOutput();  // never throws
  ~AudioOutput();
  AudioOutput(const AudioOutput&) = delete;
  AudioOutput& operator=(const AudioOutput&) = delete;

  // The mixer runs, on a device or on the dummy driver.
  bool mixerOpen() const { return mixerOpen_; }
  bool usingDummyDriver() const { return driver_ == "dummy"; }
  const std::string& driver() const { return driver_; }        // "" when none runs
  const std::string& soundFont() const { return soundFont_; }  // "" when none was found
  // Why the sound device could not be used ("" when it could). A machine
  // that shows no sound device at all goes straight to the dummy driver.
  const std::string& deviceProblem() const { return deviceProblem_; }
  // The mixer's output: samples a second and bytes per sample frame.
  int frequency() const { return frequency_; }
  int bytesPerFrame() const { return bytesPerFrame_; }

  // The player whose tune the mixer's one music stream is playing, if any.
  void* musicOwner = nullptr;

  // Pauses the sound device while neither the music nor any voice sounds
  // (SDL would otherwise mix silence dozens of times a second), and lets it
  // run again as soon as one does.
  void pauseWhenSilent();
  // The device is running (tests).
  bool deviceRunning() const;

 private:
  bool openMixer();
  void releaseThread();

  bool subsystem_ = false;
  bool mixerOpen_ = false;
  std::string driver_;
  std::string soundFont_;
  std::string deviceProblem_;
  int frequency_ = 0;
  int bytesPerFrame_ = 0;
  uint32_t device_ = 0;  // SDL's number of the mixer's device, 0 when unknown
  bool paused_ = false;
  bool threadHeld_ = false;  // this thread holds the device's lock: SDL's audio thread rests
};

}  // namespace rindel::sound
