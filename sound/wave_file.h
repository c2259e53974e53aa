#pragma once
#include <cstdint>
#include <string>

namespace rindel::sound {

// What the voice player needs to know about a RIFF WAVE file before SDL
// decodes it. Files written by hand or cut off in a download often claim
// more sample data than they hold; such a file is played as far as it
// goes, never read past its end.
struct WaveSummary {
  int channels = 0;
  int sampleRate = 0;
  int bitsPerSample = 0;
  uint32_t dataBytes = 0;   // sample bytes really present
  bool truncated = false;   // the header claimed more than that
};

// Walks the chunks of `bytes`. A data chunk (or the RIFF size) that runs
// past the end of the file is cut to what is there, in place, so the
// decoder behind never reads beyond the buffer. On failure returns false
// and says in `problem` what is wrong, in words for a message box.
bool checkWave(std::string& bytes, WaveSummary& summary, std::string& problem);

}  // namespace rindel::sound
