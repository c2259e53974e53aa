#include "sound/audio_output.h"

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <algorithm>
#include <filesystem>
#include <string_view>
#include <unistd.h>

#include "sound/tune_render.h"

namespace rindel::sound {

MillisClock steadyClock() {
  return [] {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  };
}

namespace {

// Output format: CD rate, 16-bit stereo. 1024 frames a buffer keep a voice
// within about 25 ms of the moment the game asks for it; the tune alone
// wakes SDL's thread a quarter as often with 4096.
constexpr int kFrequency = 44100;
constexpr int kVoiceFrames = 1024;
constexpr int kMusicFrames = 4096;

// Whether the machine shows any way to play sound: a sound server's socket
// or an ALSA playback device. Without one, trying the real drivers first
// only costs time (SDL's ALSA back end waits as it shuts down).
bool soundDeviceLikely() {
  namespace fs = std::filesystem;
  std::error_code ec;
  if (std::getenv("PULSE_SERVER") || std::getenv("PIPEWIRE_REMOTE")) return true;
  std::string runtime;
  if (const char* dir = std::getenv("XDG_RUNTIME_DIR"); dir && *dir) runtime = dir;
  else runtime = "/run/user/" + std::to_string(::getuid());
  for (const char* socket : {"/pulse/native", "/pipewire-0"})
    if (fs::exists(runtime + socket, ec)) return true;
  for (const auto& entry : fs::directory_iterator("/dev/snd", ec)) {
    const std::string name = entry.path().filename().string();
    if (name.rfind("pcm", 0) == 0 && name.back() == 'p') return true;
  }
  return false;
}

// The drivers whose device SDL feeds from its own audio thread, which waits
// on the device's lock before every buffer.
bool drivenBySdlThread(const std::string& driver) {
  for (const char* name : {"dummy", "disk", "alsa", "pulseaudio", "dsp", "sndio"})
    if (driver == name) return true;
  return false;
}

}  // namespace

AudioOutput::AudioOutput() {
  soundFont_ = findSoundFont();
  // The game ends through its windows; SDL must not swallow the signals
  // that ask the process to stop.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // A driver named by the player is always tried; otherwise a machine with
  // no sound device at all goes to the dummy driver at once.
  const char* named = std::getenv("SDL_AUDIODRIVER");
  const bool tryDevice = (named && *named) || soundDeviceLikely();
  if (!tryDevice) {
    deviceProblem_ = "no sound device was found";
  } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    subsystem_ = true;
    if (openDevices()) return;
    deviceProblem_ = SDL_GetError();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    subsystem_ = false;
  } else {
    deviceProblem_ = SDL_GetError();
  }

  // No device: the dummy driver consumes the sound at the device's pace and
  // plays it nowhere.
  SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    subsystem_ = true;
    openDevices();
  }
#if SDL_VERSION_ATLEAST(2, 24, 0)
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
#endif
}

// Drivers whose sound no one hears as it is mixed: nowhere (dummy) or into a
// file (disk). Both take a single device.
bool heardByNoOne(const std::string& driver) { return driver == "dummy" || driver == "disk"; }

bool AudioOutput::openDevice(Device& device, int frames, bool music, bool voices) {
  device.output = this;
  SDL_AudioSpec want{};
  want.freq = kFrequency;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = uint16_t(frames);
  want.callback = &AudioOutput::mixCallback;
  want.userdata = &device;
  SDL_AudioSpec have{};
  // No changes allowed: SDL converts to the device's own format itself, so
  // the mixer always works in this one.
  const SDL_AudioDeviceID id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (id == 0) return false;
  device.id = id;
  device.frames = have.samples;
  device.music = music;
  device.voices = voices;
  // SDL opens the device paused; its thread is stopped too until something sounds.
  device.paused = false;
  rest(device, true);
  return true;
}

bool AudioOutput::openDevices() {
  const char* name = SDL_GetCurrentAudioDriver();
  driver_ = name ? name : "";
  if (heardByNoOne(driver_)) {
    if (!openDevice(devices_[kMusic], kMusicFrames, true, true)) return false;
  } else {
    // The voices' device first: a sound card that takes one stream only
    // plays everything on it, the voices as promptly as ever. (SDL's
    // callback was handed that entry: it stays where it is.)
    if (!openDevice(devices_[kVoices], kVoiceFrames, false, true)) return false;
    if (!openDevice(devices_[kMusic], kMusicFrames, true, false)) {
      devices_[kMusic] = Device{};
      devices_[kVoices].music = true;  // its thread is held: nothing mixes yet
    }
  }
  frequency_ = kFrequency;
  bytesPerFrame_ = 4;
  mixerOpen_ = true;
  return true;
}

void AudioOutput::lock() const {
  for (const Device& d : devices_)
    if (d.id != 0) SDL_LockAudioDevice(d.id);
}
void AudioOutput::unlock() const {
  for (int i = 1; i >= 0; --i)
    if (devices_[i].id != 0) SDL_UnlockAudioDevice(devices_[i].id);
}

void AudioOutput::mixCallback(void* device, uint8_t* stream, int bytes) {
  const Device& d = *static_cast<Device*>(device);
  d.output->mix(reinterpret_cast<int16_t*>(stream), bytes / 4, d.music, d.voices);
}

// On a device's thread, under its lock: the music, then each voice added
// to it, clipped to 16 bits.
void AudioOutput::mix(int16_t* out, int frames, bool music, bool voices) {
  const size_t samples = size_t(frames) * 2;
  int got = 0;
  if (music && music_ && !musicPaused_) {
    got = music_->read(out, frames);
    if (got < frames) music_ = nullptr;  // ran out: the stream is free
  }
  std::fill(out + size_t(got) * 2, out + samples, int16_t(0));
  if (!voices) return;
  for (Channel& c : channels_) {
    if (!c.samples || c.paused) continue;
    const size_t n = std::min(samples, c.samples->size() - c.at);
    const int16_t* in = c.samples->data() + c.at;
    for (size_t i = 0; i < n; ++i) out[i] = int16_t(std::clamp(int(out[i]) + int(in[i]), -32768, 32767));
    c.at += n;
    if (c.at >= c.samples->size()) c.samples = nullptr;
  }
}

void AudioOutput::playMusic(MusicSource* source) {
  lock();
  music_ = source;
  musicPaused_ = false;
  unlock();
}
void AudioOutput::pauseMusic() {
  lock();
  musicPaused_ = music_ != nullptr;
  unlock();
}
void AudioOutput::resumeMusic() {
  lock();
  musicPaused_ = false;
  unlock();
}
void AudioOutput::haltMusic() {
  lock();
  music_ = nullptr;
  musicPaused_ = false;
  unlock();
}
bool AudioOutput::musicPlaying() const {
  lock();
  const bool playing = music_ != nullptr;
  unlock();
  return playing;
}
bool AudioOutput::musicPaused() const {
  lock();
  const bool paused = music_ != nullptr && musicPaused_;
  unlock();
  return paused;
}
AudioOutput::MusicKind AudioOutput::musicKind() const {
  lock();
  const MusicKind kind = music_ == nullptr ? MusicKind::None : music_->rendered() ? MusicKind::Rendered : MusicKind::Live;
  unlock();
  return kind;
}

void AudioOutput::playVoice(int channel, const std::vector<int16_t>* samples) {
  if (channel < 0 || channel >= kChannels) return;
  lock();
  channels_[channel] = Channel{samples && !samples->empty() ? samples : nullptr, 0, false};
  unlock();
}
void AudioOutput::pauseVoice(int channel) {
  if (channel < 0 || channel >= kChannels) return;
  lock();
  channels_[channel].paused = channels_[channel].samples != nullptr;
  unlock();
}
void AudioOutput::resumeVoice(int channel) {
  if (channel < 0 || channel >= kChannels) return;
  lock();
  channels_[channel].paused = false;
  unlock();
}
void AudioOutput::haltVoice(int channel) {
  if (channel < 0 || channel >= kChannels) return;
  lock();
  channels_[channel] = Channel{};
  unlock();
}
bool AudioOutput::voicePlaying(int channel) const {
  if (channel < 0 || channel >= kChannels) return false;
  lock();
  const bool playing = channels_[channel].samples != nullptr;
  unlock();
  return playing;
}
bool AudioOutput::voicePaused(int channel) const {
  if (channel < 0 || channel >= kChannels) return false;
  lock();
  const bool paused = channels_[channel].samples != nullptr && channels_[channel].paused;
  unlock();
  return paused;
}
int AudioOutput::voicesPlaying() const {
  int n = 0;
  for (int c = 0; c < kChannels; ++c) n += voicePlaying(c) ? 1 : 0;
  return n;
}
int AudioOutput::voicesPaused() const {
  int n = 0;
  for (int c = 0; c < kChannels; ++c) n += voicePaused(c) ? 1 : 0;
  return n;
}

void AudioOutput::pauseWhenSilent() {
  if (!mixerOpen_) return;
  lock();
  const bool musicSounds = music_ && !musicPaused_;
  bool voiceSounds = false;
  for (const Channel& c : channels_) voiceSounds = voiceSounds || (c.samples && !c.paused);
  unlock();
  for (Device& d : devices_) {
    if (d.id != 0) rest(d, !((d.music && musicSounds) || (d.voices && voiceSounds)));
  }
}

void AudioOutput::rest(Device& device, bool silent) {
  if (silent == device.paused) return;
  device.paused = silent;
  SDL_PauseAudioDevice(device.id, silent ? 1 : 0);
  // A paused device still wakes SDL's audio thread for every buffer, only
  // to mix silence. Holding the device's lock while nothing sounds on it
  // stops that thread at its next buffer until something plays again. The
  // mixer's own calls on this thread take the same lock again, which SDL
  // allows; drivers that feed the device from a thread of their own are
  // left alone.
  if (device.threadHeld != silent && drivenBySdlThread(driver_)) {
    device.threadHeld = silent;
    if (silent) {
      SDL_LockAudioDevice(device.id);
    } else {
      SDL_UnlockAudioDevice(device.id);
    }
  }
}

void AudioOutput::releaseThread(Device& device) {
  if (!device.threadHeld) return;
  device.threadHeld = false;
  SDL_UnlockAudioDevice(device.id);
}

bool AudioOutput::deviceRunning() const {
  for (const Device& d : devices_)
    if (d.id != 0 && SDL_GetAudioDeviceStatus(d.id) == SDL_AUDIO_PLAYING) return true;
  return false;
}

AudioOutput::~AudioOutput() {
  for (Device& d : devices_) {
    releaseThread(d);  // closing the device waits for its thread
    if (d.id != 0) SDL_CloseAudioDevice(d.id);
  }
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace rindel::sound
