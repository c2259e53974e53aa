// The synthesizer module: FluidSynth behind the table of sound/synth.h.
#include "sound/synth.h"

#include <fluidsynth.h>
#include <omp.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <vector>

namespace rindel::sound {
namespace {

// How loud the synthesizer plays: the rendered file and the live tune alike.
constexpr double kGain = 0.25;
// After the last event the notes still ring (reverb) for up to this long.
constexpr int kRingMs = 2000;

void putLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += char((value >> (8 * i)) & 0xFF);
}

std::string waveHeader(int rate, uint32_t dataBytes) {
  std::string h = "RIFF";
  putLe(h, 36 + dataBytes, 4);
  h += "WAVEfmt ";
  putLe(h, 16, 4);
  putLe(h, 1, 2);                    // PCM
  putLe(h, 2, 2);                    // stereo
  putLe(h, uint32_t(rate), 4);
  putLe(h, uint32_t(rate) * 4, 4);   // bytes a second
  putLe(h, 4, 2);                    // bytes a frame
  putLe(h, 16, 2);
  h += "data";
  putLe(h, dataBytes, 4);
  return h;
}

// The synthesizer's own messages would go to the terminal; the player
// reports what matters itself.
void quietLog(int, const char*, void*) {}

// Soundfont loading runs on OpenMP, which would spread it over every core
// (and leave its worker threads spinning for nothing); the environment is
// read when the threading library loads, so this is a call, once for each
// thread that loads a soundfont. The log is quieted once for the process.
void prepareThread() {
  omp_set_num_threads(1);
  static std::once_flag quiet;
  std::call_once(quiet, [] {
    for (int level = FLUID_PANIC; level <= FLUID_WARN; ++level) fluid_set_log_function(level, quietLog, nullptr);
  });
}

// A synthesizer with the soundfont loaded and a player for `midi`, started.
struct Synth {
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;

  bool start(std::string_view midi, const std::string& soundFont, int rate, std::string& problem) {
    prepareThread();
    settings = new_fluid_settings();
    if (!settings) {
      problem = "the synthesizer cannot start";
      return false;
    }
    fluid_settings_setnum(settings, "synth.sample-rate", rate);
    fluid_settings_setint(settings, "synth.cpu-cores", 1);
    fluid_settings_setnum(settings, "synth.gain", kGain);
    fluid_settings_setint(settings, "synth.lock-memory", 0);
    // The player follows the samples written, not the wall clock: a render
    // runs as fast as the processor allows, and the live tune keeps to the
    // sound device's pace.
    fluid_settings_setstr(settings, "player.timing-source", "sample");
    synth = new_fluid_synth(settings);
    if (!synth) {
      problem = "the synthesizer cannot start";
      return false;
    }
    if (soundFont.empty() || fluid_synth_sfload(synth, soundFont.c_str(), 1) == FLUID_FAILED) {
      problem = soundFont.empty() ? "no General MIDI soundfont is installed (timgm6mb-soundfont)"
                                  : "the soundfont \"" + soundFont + "\" cannot be loaded";
      return false;
    }
    if (!(player = new_fluid_player(synth)) || fluid_player_add_mem(player, midi.data(), midi.size()) != FLUID_OK ||
        fluid_player_play(player) != FLUID_OK) {
      problem = "the synthesizer cannot play the tune";
      return false;
    }
    return true;
  }

  ~Synth() {
    if (player) {
      fluid_player_stop(player);
      delete_fluid_player(player);
    }
    if (synth) delete_fluid_synth(synth);
    if (settings) delete_fluid_settings(settings);
  }
};

class FluidLiveTune : public LiveTune {
 public:
  FluidLiveTune(std::string_view midi, int rate) : midi_(midi), rate_(rate) {}
  Synth synth;

  void restart() override {
    fluid_player_stop(synth.player);
    delete_fluid_player(synth.player);
    fluid_synth_system_reset(synth.synth);
    synth.player = new_fluid_player(synth.synth);
    if (synth.player) {
      fluid_player_add_mem(synth.player, midi_.data(), midi_.size());
      fluid_player_play(synth.player);
    }
    ringLeft_ = -1;
  }

  int write(int16_t* out, int frames) override {
    if (!synth.player || fluid_player_get_status(synth.player) != FLUID_PLAYER_PLAYING) {
      // The tune is over: its last notes ring out, then nothing more.
      if (ringLeft_ < 0) ringLeft_ = int64_t(rate_) * kRingMs / 1000;
      frames = int(std::min<int64_t>(frames, ringLeft_));
      ringLeft_ -= frames;
    }
    if (frames > 0) fluid_synth_write_s16(synth.synth, frames, out, 0, 2, out, 1, 2);
    return frames;
  }

 private:
  std::string midi_;
  int rate_;
  int64_t ringLeft_ = -1;
};

bool fluidRenderTune(std::string_view midi, const std::string& soundFont, int rate, int64_t lengthMs,
                     const std::string& wavPath, const std::atomic<bool>& cancel, std::string& problem) {
  Synth synth;
  bool ok = false;
  const std::string partial = wavPath + ".part" + std::to_string(::getpid());
  if (synth.start(midi, soundFont, rate, problem)) {
    std::ofstream out(partial, std::ios::binary | std::ios::trunc);
    if (!out) problem = "\"" + partial + "\" cannot be written";
    out << waveHeader(rate, 0);
    constexpr int kFrames = 4096;
    std::vector<int16_t> block(kFrames * 2);
    uint64_t dataBytes = 0;
    // At most an hour of sound, whatever the file says.
    const int64_t totalFrames = std::min<int64_t>(lengthMs, 3600 * 1000) * rate / 1000;
    int64_t done = 0;
    while (out && done < totalFrames && !cancel.load()) {
      const int frames = int(std::min<int64_t>(kFrames, totalFrames - done));
      fluid_synth_write_s16(synth.synth, frames, block.data(), 0, 2, block.data(), 1, 2);
      out.write(reinterpret_cast<const char*>(block.data()), std::streamsize(frames * 2 * sizeof(int16_t)));
      done += frames;
      dataBytes += uint64_t(frames) * 4;
    }
    if (out && !cancel.load()) {
      out.seekp(0);
      out << waveHeader(rate, uint32_t(dataBytes));
      out.close();
      std::error_code ec;
      if (out && dataBytes > 0) {
        std::filesystem::rename(partial, wavPath, ec);
        ok = !ec;
      }
      if (!ok) problem = "\"" + wavPath + "\" cannot be written";
    } else if (problem.empty()) {
      problem = cancel.load() ? "the render was stopped" : "\"" + partial + "\" cannot be written";
    }
  }
  if (!ok) {
    std::error_code ec;
    std::filesystem::remove(partial, ec);
  }
  return ok;
}

LiveTune* fluidStartTune(std::string_view midi, const std::string& soundFont, int rate, std::string& problem) {
  auto tune = std::make_unique<FluidLiveTune>(midi, rate);
  if (!tune->synth.start(midi, soundFont, rate, problem)) return nullptr;
  return tune.release();
}

const SynthApi api{kSynthApiVersion, fluidRenderTune, fluidStartTune};

}  // namespace
}  // namespace rindel::sound

extern "C" __attribute__((visibility("default"))) const rindel::sound::SynthApi* rindel_synth_api() {
  return &rindel::sound::api;
}
