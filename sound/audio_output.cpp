#include "sound/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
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

bool isFile(const std::string& path) {
  std::error_code ec;
  return !path.empty() && std::filesystem::is_regular_file(path, ec);
}

// Output format: CD rate, stereo; 1024 frames a buffer keep the voices
// within about 25 ms of the moment the game asks for them.
constexpr int kFrequency = 44100;
constexpr int kChannels = 2;
constexpr int kBufferFrames = 1024;
// One mixer channel per player (the voices never share one), and spare ones.
constexpr int kMixChannels = 8;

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

std::string findSoundFont() {
  const char* timgm = "/usr/share/sounds/sf2/TimGM6mb.sf2";
  if (isFile(timgm)) return timgm;
  if (const char* named = std::getenv("SDL_SOUNDFONTS")) {
    std::string_view list = named;
    while (!list.empty()) {
      const size_t cut = list.find(';');
      std::string entry(list.substr(0, cut));
      if (isFile(entry)) return entry;
      if (cut == std::string_view::npos) break;
      list.remove_prefix(cut + 1);
    }
  }
  for (const char* path : {"/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/FluidR3_GM.sf2",
                           "/usr/share/soundfonts/default.sf2", "/usr/share/soundfonts/FluidR3_GM.sf2"}) {
    if (isFile(path)) return path;
  }
  return "";
}

AudioOutput::AudioOutput() {
  // The soundfont goes in first: without one the MIDI synthesizer would open
  // and then play nothing at all.
  soundFont_ = findSoundFont();
  if (!soundFont_.empty()) Mix_SetSoundFonts(soundFont_.c_str());

  // The game ends through its windows; SDL must not swallow the signals
  // that ask the process to stop.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Soundfonts load on this thread (the live synthesizer): one thread only.
  synthesizeOnOneThread();
  // A driver named by the player is always tried; otherwise a machine with
  // no sound device at all goes to the dummy driver at once.
  const char* named = std::getenv("SDL_AUDIODRIVER");
  const bool tryDevice = (named && *named) || soundDeviceLikely();
  if (!tryDevice) {
    deviceProblem_ = "no sound device was found";
  } else if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    subsystem_ = true;
    Mix_Init(MIX_INIT_MID);
    if (openMixer()) return;
    deviceProblem_ = Mix_GetError();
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
    Mix_Init(MIX_INIT_MID);
    openMixer();
  }
#if SDL_VERSION_ATLEAST(2, 24, 0)
  SDL_ResetHint(SDL_HINT_AUDIODRIVER);
#endif
}

bool AudioOutput::openMixer() {
  if (Mix_OpenAudio(kFrequency, MIX_DEFAULT_FORMAT, kChannels, kBufferFrames) != 0) return false;
  int frequency = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&frequency, &format, &channels);
  frequency_ = frequency;
  bytesPerFrame_ = int(SDL_AUDIO_BITSIZE(format) / 8) * channels;
  Mix_AllocateChannels(kMixChannels);
  const char* driver = SDL_GetCurrentAudioDriver();
  driver_ = driver ? driver : "";
  mixerOpen_ = true;
  // SDL_mixer does not tell which device it opened; it is the one open
  // device that is not stopped (numbers start at 2 for opened devices).
  for (SDL_AudioDeviceID id = 2; id < 64 && device_ == 0; ++id)
    if (SDL_GetAudioDeviceStatus(id) != SDL_AUDIO_STOPPED) device_ = id;
  pauseWhenSilent();
  return true;
}

void AudioOutput::pauseWhenSilent() {
  if (!mixerOpen_ || device_ == 0) return;
  bool sounding = Mix_PlayingMusic() && !Mix_PausedMusic();
  for (int channel = 0; channel < kMixChannels && !sounding; ++channel)
    sounding = Mix_Playing(channel) && !Mix_Paused(channel);
  if (sounding == !paused_) return;
  paused_ = !sounding;
  SDL_PauseAudioDevice(device_, paused_ ? 1 : 0);
  // A paused device still wakes SDL's audio thread for every buffer, only
  // to mix silence. Holding the device's lock while nothing sounds stops
  // that thread at its next buffer until something plays again. The mixer's
  // own calls on this thread take the same lock again, which SDL allows;
  // drivers that feed the device from a thread of their own are left alone.
  if (threadHeld_ != paused_ && drivenBySdlThread(driver_)) {
    threadHeld_ = paused_;
    if (threadHeld_) {
      SDL_LockAudioDevice(device_);
    } else {
      SDL_UnlockAudioDevice(device_);
    }
  }
}

void AudioOutput::releaseThread() {
  if (!threadHeld_) return;
  threadHeld_ = false;
  SDL_UnlockAudioDevice(device_);
}

bool AudioOutput::deviceRunning() const {
  return device_ != 0 && SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_PLAYING;
}

AudioOutput::~AudioOutput() {
  releaseThread();  // closing the device waits for its thread
  if (mixerOpen_) {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
  }
  Mix_Quit();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace rindel::sound
