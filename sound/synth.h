#pragma once
// The synthesizer's side of the sound layer: FluidSynth, in a module of its
// own (librindel-synth.so) that is loaded only when a tune must be
// synthesized, either rendered once into the cache or played live until
// that render is ready. A warm start, which finds the tune rendered, never
// loads it: FluidSynth and the libraries behind it cost megabytes.
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace rindel::sound {

// A tune played live: its samples, asked for buffer by buffer from the
// sound device's thread.
class LiveTune {
 public:
  virtual ~LiveTune() = default;
  // Writes up to `frames` 16-bit stereo frames into `out` and returns how
  // many it wrote; fewer once the tune and its last notes' ringing are over.
  virtual int write(int16_t* out, int frames) = 0;
  // Back to the tune's start, every note silenced (never while the device
  // may be asking for samples).
  virtual void restart() = 0;
};

// What the module offers, in one table of functions.
struct SynthApi {
  int version;
  // Renders `midi` to a 16-bit stereo WAVE file: see renderTune in tune_render.h.
  bool (*renderTune)(std::string_view midi, const std::string& soundFont, int rate, int64_t lengthMs,
                     const std::string& wavPath, const std::atomic<bool>& cancel, std::string& problem);
  // The synthesizer ready to play `midi` from its start at `rate`; nullptr
  // (and the reason in `problem`) when it cannot.
  LiveTune* (*startTune)(std::string_view midi, const std::string& soundFont, int rate, std::string& problem);
};
constexpr int kSynthApiVersion = 1;

// The module's table, loaded at the first call (from any thread); nullptr
// when the module cannot be loaded, with the reason in `problem`.
const SynthApi* synthApi(std::string& problem);
// Whether the module has been loaded in this process (tests, benchmarks).
bool synthLoaded();

}  // namespace rindel::sound

extern "C" const rindel::sound::SynthApi* rindel_synth_api();
