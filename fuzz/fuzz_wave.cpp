// Any bytes as a wave file: what is kept must be consistent and never more
// than what was there.
#include <cstddef>
#include <cstdint>
#include <string>

#include "sound/wave_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  rindel::sound::WaveSummary summary;
  std::string problem;
  if (!rindel::sound::checkWave(bytes, summary, problem)) {
    if (problem.empty()) __builtin_trap();
    return 0;
  }
  if (bytes.size() > size || summary.dataBytes == 0 || summary.dataBytes > bytes.size()) __builtin_trap();
  // The header's sizes fit the bytes handed on to the decoder.
  const auto le32 = [&](size_t at) {
    return uint32_t(uint8_t(bytes[at])) | uint32_t(uint8_t(bytes[at + 1])) << 8 |
           uint32_t(uint8_t(bytes[at + 2])) << 16 | uint32_t(uint8_t(bytes[at + 3])) << 24;
  };
  if (le32(4) != bytes.size() - 8) __builtin_trap();
  if (le32(bytes.size() - summary.dataBytes - 4) != summary.dataBytes) __builtin_trap();
  return 0;
}
