#include "sound/wave_file.h"

namespace rindel::sound {
namespace {

uint32_t le32(const std::string& b, size_t at) {
  return uint32_t(uint8_t(b[at])) | (uint32_t(uint8_t(b[at + 1])) << 8) | (uint32_t(uint8_t(b[at + 2])) << 16) |
         (uint32_t(uint8_t(b[at + 3])) << 24);
}
uint16_t le16(const std::string& b, size_t at) {
  return uint16_t(uint16_t(uint8_t(b[at])) | (uint16_t(uint8_t(b[at + 1])) << 8));
}
void putLe32(std::string& b, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i) b[at + i] = char((value >> (8 * i)) & 0xFF);
}

}  // namespace

bool checkWave(std::string& bytes, WaveSummary& summary, std::string& problem) {
  auto fail = [&problem](std::string text) {
    problem = "it is not a playable WAVE file (" + text + ")";
    return false;
  };
  summary = WaveSummary{};
  if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WAVE") != 0) {
    problem = "it is not a WAVE file (it does not begin with a RIFF WAVE header)";
    return false;
  }
  // A RIFF size beyond the file is the first sign of a file cut short.
  const uint64_t riffEnd = uint64_t(le32(bytes, 4)) + 8;
  if (riffEnd > bytes.size()) {
    summary.truncated = true;
    putLe32(bytes, 4, uint32_t(bytes.size() - 8));
  }
  bool haveFormat = false;
  size_t at = 12;
  while (bytes.size() - at >= 8) {
    const std::string id = bytes.substr(at, 4);
    const uint64_t claimed = le32(bytes, at + 4);
    const size_t body = at + 8;
    const uint64_t present = bytes.size() - body;
    if (id == "fmt ") {
      if (claimed < 16 || present < 16) return fail("its format chunk is cut short");
      summary.channels = le16(bytes, body + 2);
      summary.sampleRate = int(le32(bytes, body + 4) & 0x7FFFFFFF);
      summary.bitsPerSample = le16(bytes, body + 14);
      if (summary.channels < 1 || summary.channels > 8) return fail("it has an unusable number of channels");
      if (summary.sampleRate < 1000 || summary.sampleRate > 384000) return fail("it has an unusable sample rate");
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) return fail("its samples come before their format");
      if (claimed > present) {
        // Played as far as it goes: the chunk is cut to the bytes there are.
        summary.truncated = true;
        putLe32(bytes, at + 4, uint32_t(present));
        summary.dataBytes = uint32_t(present);
        bytes.resize(body + present);
      } else {
        summary.dataBytes = uint32_t(claimed);
        // Anything after the samples plays no part; dropping it keeps the
        // decoder from looking at chunks it does not need.
        bytes.resize(body + claimed);
      }
      putLe32(bytes, 4, uint32_t(bytes.size() - 8));
      if (summary.dataBytes == 0) return fail("it holds no sound");
      return true;
    }
    if (claimed > present) return fail("it is cut short before its sound data");
    at = body + claimed + (claimed & 1);  // chunks are padded to an even length
    if (at > bytes.size()) return fail("it is cut short before its sound data");
  }
  return fail(haveFormat ? "it holds no sound data" : "it has no format chunk");
}

}  // namespace rindel::sound
