// rindel-render-tune SOUNDFONT RATE LENGTH_MS WAV_PATH, the tune on standard
// input: the game's tune rendered into the cache in a process of its own
// (see TuneRender), through the same synthesizer module as a render on the
// game's own thread. Exits 0 once WAV_PATH is in place; otherwise says why
// on standard error, in one line, and exits 1.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>

#include "sound/media_file.h"
#include "sound/tune_render.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fputs("usage: rindel-render-tune SOUNDFONT RATE LENGTH_MS WAV_PATH < TUNE.mid\n", stderr);
    return 2;
  }
  char* end = nullptr;
  const long rate = std::strtol(argv[2], &end, 10);
  const bool rateOk = *end == '\0' && rate >= 8000 && rate <= 192000;
  const long long lengthMs = std::strtoll(argv[3], &end, 10);
  if (!rateOk || *end != '\0' || lengthMs <= 0 || lengthMs > rindel::sound::kMaxRenderedTuneMs) {
    std::fputs("the render was asked for a rate or a length it does not make\n", stderr);
    return 1;
  }
  std::string midi;
  char block[1 << 14];
  while (std::cin.read(block, sizeof block) || std::cin.gcount() > 0) {
    midi.append(block, size_t(std::cin.gcount()));
    if (midi.size() > rindel::sound::kMaxTuneBytes) {
      std::fputs("the tune is larger than a tune file may be\n", stderr);
      return 1;
    }
  }
  std::atomic<bool> cancel{false};
  std::string problem;
  if (!rindel::sound::renderTune(midi, argv[1], int(rate), lengthMs, argv[4], cancel, problem)) {
    std::fprintf(stderr, "%s\n", problem.empty() ? "the render failed" : problem.c_str());
    return 1;
  }
  return 0;
}
