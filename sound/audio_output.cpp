#include "sound/audio_output.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string_view>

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
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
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
  return true;
}

AudioOutput::~AudioOutput() {
  if (mixerOpen_) {
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    Mix_CloseAudio();
  }
  Mix_Quit();
  if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace rindel::sound
