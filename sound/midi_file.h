#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace rindel::sound {

// What the music player needs to know about a Standard MIDI File. The
// synthesizer cannot say how long a MIDI tune is or where
// it stands, and it takes a broken file without complaint, so the player
// reads the file itself: a file that does not parse is refused at open, and
// the length (up to the last event, through the tempo map) tells the music
// loop when the tune has played out.
struct MidiSummary {
  int format = 0;            // 0 or 1
  int trackCount = 0;
  int noteCount = 0;         // note-ons with a velocity above 0
  int64_t lastTick = 0;      // tick of the last event of any track
  int64_t lengthMs = 0;      // time of that last event
};

// Parses `bytes`. On failure returns false and says in `problem` what is
// wrong, in words for a message box ("track 2 is cut short").
bool parseMidi(std::string_view bytes, MidiSummary& summary, std::string& problem);

}  // namespace rindel::sound
