#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "sound/media_file.h"

namespace rindel::sound {

// Milliseconds on a monotonic clock. The music player measures its position
// with it; tests hand in a clock they move by hand.
using MillisClock = std::function<int64_t()>;
MillisClock steadyClock();


// Where the music stream takes its samples from: 16-bit stereo frames at
// the mixer's rate, asked for on the sound device's thread.
class MusicSource {
 public:
  virtual ~MusicSource() = default;
  // Writes up to `frames` frames into `out`; fewer once the music is over.
  virtual int read(int16_t* out, int frames) = 0;
  // The music is played from the file rendered into the cache, not synthesized.
  virtual bool rendered() const = 0;
};

// SDL's audio and the game's own mixer (one music stream and a channel for
// each voice), opened once for all players. A machine without
// a sound device (or one that refuses to open) gets SDL's dummy driver: the
// files are still opened and checked, and everything plays silently, so a
// missing sound card never keeps anyone from playing. Each opens a device of
// its own.
//
// The tune and the voices go to the sound server as two streams when it
// takes two: the tune's with large buffers (SDL's thread wakes about eleven
// times a second for it), the voices' with small ones, so that a voice is
// heard within about 25 ms of the moment the game asks for it. A device that
// takes only one stream gets both mixed here, with the voices' small
// buffers; SDL's dummy and disk drivers (sound played to no one, or into a
// file) get one stream with the tune's large buffers, as no one hears when
// a voice comes out of them.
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

  // The music stream. `source` stays its owner's and must outlive its play
  // (haltMusic before it goes); it plays from where it stands.
  void playMusic(MusicSource* source);
  void pauseMusic();
  void resumeMusic();
  void haltMusic();
  // A piece of music is on the stream, and has not run out (paused or not).
  bool musicPlaying() const;
  bool musicPaused() const;
  // What is on the stream (tests).
  enum class MusicKind { None, Rendered, Live };
  MusicKind musicKind() const;

  // The voice channels: `samples` (16-bit stereo frames at the mixer's
  // rate) stay the caller's until the channel is halted.
  static constexpr int kChannels = 8;
  void playVoice(int channel, const std::vector<int16_t>* samples);
  void pauseVoice(int channel);
  void resumeVoice(int channel);
  void haltVoice(int channel);
  // Sounding or paused, not yet at its end.
  bool voicePlaying(int channel) const;
  bool voicePaused(int channel) const;
  // How many channels have a voice, and how many of those are paused (tests).
  int voicesPlaying() const;
  int voicesPaused() const;

  // Pauses the sound device while neither the music nor any voice sounds
  // (SDL would otherwise mix silence dozens of times a second), and lets it
  // run again as soon as one does.
  void pauseWhenSilent();
  // A device is running (tests).
  bool deviceRunning() const;
  // The tune and the voices play on two devices (streams) of their own.
  bool separateVoiceDevice() const { return devices_[kVoices].id != 0; }
  // Sample frames in each buffer of the device the tune plays on, and of
  // the one the voices play on (the same one unless they are separate).
  int musicBufferFrames() const { return devices_[kMusic].frames; }
  int voiceBufferFrames() const { return devices_[separateVoiceDevice() ? kVoices : kMusic].frames; }

 private:
  // One SDL device and what the mixer puts on it.
  struct Device {
    AudioOutput* output = nullptr;
    uint32_t id = 0;  // SDL's number of the device, 0 when none is open
    int frames = 0;
    bool music = false, voices = false;
    bool paused = false;
    bool threadHeld = false;  // this thread holds the device's lock: SDL's audio thread rests
  };
  static constexpr int kMusic = 0, kVoices = 1;
  bool openDevices();
  bool openDevice(Device& device, int frames, bool music, bool voices);
  void rest(Device& device, bool silent);
  void releaseThread(Device& device);
  static void mixCallback(void* device, uint8_t* stream, int bytes);
  void mix(int16_t* out, int frames, bool music, bool voices);
  // The mixer's state is changed under the devices' locks.
  void lock() const;
  void unlock() const;

  struct Channel {
    const std::vector<int16_t>* samples = nullptr;
    size_t at = 0;  // samples (not frames) played
    bool paused = false;
  };
  Channel channels_[kChannels];
  MusicSource* music_ = nullptr;
  bool musicPaused_ = false;

  bool subsystem_ = false;
  bool mixerOpen_ = false;
  std::string driver_;
  std::string soundFont_;
  std::string deviceProblem_;
  int frequency_ = 0;
  int bytesPerFrame_ = 0;
  Device devices_[2];  // the tune's (with the voices when there is one), the voices'
};

}  // namespace rindel::sound
