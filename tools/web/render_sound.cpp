// rindel-web-sound MIDI WAV: renders the tune with the game's own renderer
// (the soundfont the desktop plays it with), to its length, as a WAVE file
// the page's build then compresses.
#include <atomic>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

#include "sound/audio_output.h"
#include "sound/midi_file.h"
#include "sound/tune_render.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: rindel-web-sound MIDI WAV\n";
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  if (!in) {
    std::cerr << "rindel-web-sound: cannot read " << argv[1] << "\n";
    return 1;
  }
  const std::string midi = bytes.str();
  rindel::sound::MidiSummary summary;
  std::string problem;
  if (!rindel::sound::parseMidi(midi, summary, problem)) {
    std::cerr << "rindel-web-sound: " << argv[1] << ": " << problem << "\n";
    return 1;
  }
  const std::string soundFont = rindel::sound::findSoundFont();
  if (soundFont.empty()) {
    std::cerr << "rindel-web-sound: no General MIDI soundfont is installed\n";
    return 1;
  }
  const std::atomic<bool> cancel{false};
  if (!rindel::sound::renderTune(midi, soundFont, 48000, summary.lengthMs, argv[2], cancel, problem)) {
    std::cerr << "rindel-web-sound: " << problem << "\n";
    return 1;
  }
  return 0;
}
