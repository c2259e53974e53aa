// Reading MIDI files: the tune's length through the tempo map, and the
// broken files that must be refused at open rather than fail later in the
// synthesizer.
#include "sound/midi_file.h"

#include <gtest/gtest.h>

#include "tests/sound/sound_test_util.h"

namespace rindel::sound {
namespace {

using namespace test;

struct LengthCase {
  const char* name;
  std::string bytes;
  int64_t lengthMs;
  int notes;
};
void PrintTo(const LengthCase& c, std::ostream* os) { *os << c.name; }

// Two quarter notes at the default tempo of 120 beats a minute: 1000 ms.
const std::string kTwoBeats = ev(0, {0x90, 60, 100}) + ev(960, {0x80, 60, 0}) + endOfTrack(0);

std::vector<LengthCase> lengthCases() {
  return {
      {"DefaultTempo", midiFile(0, 480, {kTwoBeats}), 1000, 1},
      // 480 ticks at 120 bpm, then 480 at 240 bpm.
      {"TempoChangeHalfway",
       midiFile(0, 480, {tempoEvent(0, 500000) + ev(0, {0x90, 60, 100}) + tempoEvent(480, 250000) +
                         ev(480, {0x80, 60, 0}) + endOfTrack(0)}),
       750, 1},
      // Format 1: the tempo map lives in the first track, the notes in the
      // second; a tempo change at the very end counts for nothing.
      {"TempoMapInOtherTrack",
       midiFile(1, 480, {tempoEvent(0, 1000000) + tempoEvent(1920, 100000) + endOfTrack(0),
                         ev(0, {0x90, 60, 100}) + ev(1920, {0x80, 60, 0}) + endOfTrack(0)}),
       4000, 1},
      // The end-of-track event may come after the last note; the length runs
      // to it.
      {"EndOfTrackAfterLastNote", midiFile(0, 480, {ev(0, {0x90, 60, 100}) + ev(480, {0x80, 60, 0}) + endOfTrack(480)}),
       1000, 1},
      // 25 frames of 40 ticks: 1000 ticks a second.
      {"SmpteDivision", midiFile(0, (0xE7 << 8) | 40, {ev(0, {0x90, 60, 100}) + ev(2500, {0x80, 60, 0}) + endOfTrack(0)}),
       2500, 1},
      // Running status: one status byte for three notes; a note-on with
      // velocity 0 is a note-off.
      {"RunningStatus",
       midiFile(0, 480, {ev(0, {0x90, 60, 100}) + ev(0, {64, 100}) + ev(0, {67, 100}) + ev(480, {60, 0}) +
                         ev(0, {64, 0}) + ev(0, {67, 0}) + endOfTrack(0)}),
       500, 3},
      // Chunks of unknown kinds are skipped; bytes after the end of a track
      // are not played.
      {"AlienChunkAndTrailingBytes",
       header(0, 1, 480) + "XFIH" + be(3, 4) + "abc" + trackChunk(kTwoBeats + ev(9999, {0x90, 1, 1})), 1000, 1},
      // Meta and system-exclusive events cancel running status and carry
      // their own lengths.
      {"MetaAndSysex",
       midiFile(0, 480, {ev(0, {0xFF, 0x03, 4, 'T', 'u', 'n', 'e'}) + ev(0, {0xF0, 3, 0x7E, 0x7F, 0xF7}) +
                         ev(0, {0xB0, 7, 100}) + ev(0, {0x90, 60, 100}) + ev(480, {0x80, 60, 0}) + endOfTrack(0)}),
       500, 1},
  };
}

class MidiLength : public ::testing::TestWithParam<LengthCase> {};

TEST_P(MidiLength, RunsToTheLastEventThroughTheTempoMap) {
  MidiSummary summary;
  std::string problem;
  ASSERT_TRUE(parseMidi(GetParam().bytes, summary, problem)) << problem;
  EXPECT_EQ(summary.lengthMs, GetParam().lengthMs);
  EXPECT_EQ(summary.noteCount, GetParam().notes);
}

INSTANTIATE_TEST_SUITE_P(Files, MidiLength, ::testing::ValuesIn(lengthCases()),
                         [](const auto& info) { return std::string(info.param.name); });

struct BrokenCase {
  const char* name;
  std::string bytes;
  const char* problem;  // a part of the explanation
};
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

std::vector<BrokenCase> brokenCases() {
  const std::string good = trackChunk(kTwoBeats);
  return {
      {"Empty", "", "empty"},
      {"Text", "This is not music, just a text file renamed.\n", "not a MIDI file"},
      {"HeaderOnly", header(0, 1, 480), "no track data"},
      {"CutInTrackHeader", header(0, 1, 480) + "MTr", "cut short before track 1"},
      {"TrackLongerThanFile", header(0, 1, 480) + "MTrk" + be(100, 4) + kTwoBeats, "track 1 is cut short"},
      {"EventCutInTheMiddle", midiFile(0, 480, {ev(0, {0x90, 60})}), "track 1 is cut short"},
      {"DataBeforeAnyStatus", midiFile(0, 480, {ev(0, {60, 100}) + endOfTrack(0)}), "without a status byte"},
      {"OverlongDeltaTime", midiFile(0, 480, {std::string("\x81\x82\x83\x84\x05", 5) + std::string("\x90\x3C\x40", 3)}),
       "broken delta time"},
      {"StatusByteWhereDataBelongs", midiFile(0, 480, {ev(0, {0x90, 60, 0xA0, 1}) + endOfTrack(0)}), "broken event"},
      {"SystemCommonInFile", midiFile(0, 480, {ev(0, {0xF4}) + endOfTrack(0)}), "unexpected status byte 0xF4"},
      {"MissingSecondTrack", header(1, 2, 480) + good, "ends before track 2 of 2"},
      {"FormatTwo", header(2, 1, 480) + good, "format 2"},
      {"ZeroDivision", header(0, 1, 0) + good, "time division is zero"},
      {"NoTracks", header(0, 0, 480), "no tracks"},
      {"ZeroTempo", midiFile(0, 480, {tempoEvent(0, 0) + kTwoBeats}), "tempo of zero"},
  };
}

class BrokenMidi : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenMidi, IsRefusedWithTheReason) {
  MidiSummary summary;
  std::string problem;
  EXPECT_FALSE(parseMidi(GetParam().bytes, summary, problem));
  EXPECT_NE(problem.find(GetParam().problem), std::string::npos) << problem;
}

INSTANTIATE_TEST_SUITE_P(Files, BrokenMidi, ::testing::ValuesIn(brokenCases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace rindel::sound
