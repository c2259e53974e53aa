// Any bytes as a MIDI file: a summary or a reason, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/midi_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  rindel::sound::MidiSummary summary;
  std::string problem;
  const bool ok = rindel::sound::parseMidi(std::string_view(reinterpret_cast<const char*>(data), size), summary, problem);
  if (!ok && problem.empty()) __builtin_trap();
  if (ok && (summary.lengthMs < 0 || summary.lastTick < 0 || summary.noteCount < 0)) __builtin_trap();
  return 0;
}
