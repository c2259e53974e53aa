#!/usr/bin/env python3
"""Writes Velmo.mid, the game's background tune.

A cheerful one-minute piece in C major for General MIDI: flute melody (a
clarinet takes the middle section, a glockenspiel doubles the last one),
electric-piano off-beat chords, a string pad in the middle section, a
fingered bass and a drum kit. 32 bars at 128 beats a minute make exactly
60 seconds; the last bar turns round on G7 so that the loop back to bar 1
lands on the tonic. The file ends with the last note-off, so the game's
music loop (which restarts the tune once its position reaches its length)
starts the next repetition right after the last note.

Usage: make_velmo.py [output.mid]   (default: media/Velmo.mid)
Only the Python standard library is needed; the output is byte-for-byte the
same on every run.
"""

import os
import struct
import sys

TPQ = 480                 # ticks per quarter note
EIGHTH = TPQ // 2
BAR = 4 * TPQ
BPM = 128
BARS = 32

NOTE_NAMES = {"C": 0, "D": 2, "E": 4, "F": 5, "G": 7, "A": 9, "B": 11}


def note(name):
    """'C5' -> 72, 'F#4' -> 66, 'Bb3' -> 58 (C4 = 60)."""
    pitch = NOTE_NAMES[name[0]]
    rest = name[1:]
    while rest and rest[0] in "#b":
        pitch += 1 if rest[0] == "#" else -1
        rest = rest[1:]
    return pitch + 12 * (int(rest) + 1)


# --- The melody, bar by bar: "pitch/eighths", "r" is a rest. ---------------

A_THEME = [
    "E5/1 G5/1 C6/2 B5/1 A5/1 G5/2",   # C
    "A5/1 G5/1 E5/2 C5/2 E5/2",        # Am
    "F5/1 A5/1 C6/2 A5/1 F5/1 A5/2",   # F
    "G5/3 F5/1 E5/1 D5/1 B4/2",        # G
    "E5/1 G5/1 C6/2 B5/1 A5/1 G5/2",   # C
    "A5/1 B5/1 C6/2 E5/2 A5/2",        # Am
    "F5/1 E5/1 D5/1 F5/1 G5/1 F5/1 E5/1 D5/1",  # Dm7 G7
]
A_END = "C5/2 E5/1 G5/1 C6/2 r/2"      # C

A2_THEME = [
    "E5/1 G5/1 C6/2 B5/1 A5/1 G5/2",   # C
    "G5/1 E5/1 B4/2 E5/2 G5/2",        # Em
    "A5/1 G5/1 F5/1 A5/1 C6/2 A5/2",   # F
    "B5/2 A5/1 G5/1 D6/2 B5/2",        # G
    "C6/3 B5/1 A5/2 E5/2",             # Am
    "F5/1 G5/1 A5/1 C6/1 A5/2 F5/2",   # F
    "G5/1 A5/1 G5/1 F5/1 E5/1 D5/1 B4/1 D5/1",  # G
    "C5/2 E5/1 G5/1 C5/2 r/2",         # C
]

B_THEME = [
    "A5/3 G5/1 F5/2 C5/2",             # F
    "D5/1 E5/1 F5/1 G5/1 A5/2 G5/2",   # G
    "G5/3 E5/1 B4/2 E5/2",             # Em
    "C5/1 D5/1 E5/1 A5/1 G5/2 E5/2",   # Am
    "F5/3 A5/1 C6/2 A5/2",             # F
    "B5/3 G5/1 D6/2 B5/2",             # G
    "A5/1 G5/1 F5/1 E5/1 D5/2 F5/2",   # Dm7
    "G5/2 B4/2 D5/2 F5/2",             # G7, leading back to the theme
]

# The last bar turns round to the top: C for two beats, then G7.
TURNAROUND = "C6/2 G5/1 E5/1 D5/2 G4/2"

MELODY = (A_THEME + [A_END]) + A2_THEME + B_THEME + (A_THEME + [TURNAROUND])

# --- The harmony: one list of (chord, beats) per bar. -----------------------

A_CHORDS = [[("C", 4)], [("Am", 4)], [("F", 4)], [("G", 4)],
            [("C", 4)], [("Am", 4)], [("Dm7", 2), ("G7", 2)], [("C", 4)]]
A2_CHORDS = [[("C", 4)], [("Em", 4)], [("F", 4)], [("G", 4)],
             [("Am", 4)], [("F", 4)], [("G", 4)], [("C", 4)]]
B_CHORDS = [[("F", 4)], [("G", 4)], [("Em", 4)], [("Am", 4)],
            [("F", 4)], [("G", 4)], [("Dm7", 4)], [("G7", 4)]]
LAST_CHORDS = A_CHORDS[:7] + [[("C", 2), ("G7", 2)]]
CHORDS = A_CHORDS + A2_CHORDS + B_CHORDS + LAST_CHORDS

# Close voicings around middle C for the keyboard, and the bass root.
VOICING = {
    "C": ["E4", "G4", "C5"], "Am": ["E4", "A4", "C5"], "F": ["F4", "A4", "C5"],
    "G": ["D4", "G4", "B4"], "Em": ["E4", "G4", "B4"], "Dm7": ["D4", "F4", "A4", "C5"],
    "G7": ["D4", "F4", "G4", "B4"],
}
ROOT = {"C": "C2", "Am": "A1", "F": "F1", "G": "G1", "Em": "E2", "Dm7": "D2", "G7": "G1"}
FIFTH = {"C": "G2", "Am": "E2", "F": "C2", "G": "D2", "Em": "B2", "Dm7": "A2", "G7": "D2"}

# --- Channels and General MIDI programs (0-based). ---------------------------

CH_MELODY, CH_KEYS, CH_BASS, CH_GLOCK, CH_PAD, CH_DRUMS = 0, 1, 2, 3, 4, 9
FLUTE, CLARINET, EPIANO, FINGERED_BASS, GLOCKENSPIEL, STRINGS = 73, 71, 4, 33, 9, 48
KICK, SNARE, CLAP, CLOSED_HAT, OPEN_HAT, CRASH, TAMBOURINE = 36, 38, 39, 42, 46, 49, 54
HIGH_TOM, MID_TOM, LOW_TOM = 50, 47, 45


class Track:
    def __init__(self):
        self.events = []   # (tick, order, bytes); order keeps note-offs first

    def add(self, tick, data, order=1):
        self.events.append((tick, order, bytes(data)))

    def note(self, tick, length, ch, pitch, velocity):
        self.add(tick, [0x90 | ch, pitch, velocity], 1)
        self.add(tick + length, [0x80 | ch, pitch, 0], 0)

    def encode(self, end_tick):
        out = bytearray()
        now = 0
        for tick, _, data in sorted(self.events, key=lambda e: (e[0], e[1])):
            out += vlq(tick - now) + data
            now = tick
        out += vlq(end_tick - now) + b"\xff\x2f\x00"
        return b"MTrk" + struct.pack(">I", len(out)) + bytes(out)


def vlq(value):
    out = [value & 0x7F]
    value >>= 7
    while value:
        out.append(0x80 | (value & 0x7F))
        value >>= 7
    return bytes(reversed(out))


def setup(track, ch, program, volume, pan, reverb, chorus=0):
    track.add(0, [0xC0 | ch, program], 0)
    track.add(0, [0xB0 | ch, 7, volume], 0)
    track.add(0, [0xB0 | ch, 10, pan], 0)
    track.add(0, [0xB0 | ch, 91, reverb], 0)
    track.add(0, [0xB0 | ch, 93, chorus], 0)


def parse_bar(text):
    """'E5/1 r/2' -> [(pitch or None, eighths), ...], checked to fill a bar."""
    notes = []
    for item in text.split():
        name, eighths = item.split("/")
        notes.append((None if name == "r" else note(name), int(eighths)))
    total = sum(e for _, e in notes)
    if total != 8:
        raise SystemExit(f"bar '{text}' lasts {total} eighths, not 8")
    return notes


def melody_track():
    track = Track()
    setup(track, CH_MELODY, FLUTE, 100, 64, 50, 20)
    setup(track, CH_GLOCK, GLOCKENSPIEL, 70, 84, 60)
    for bar, text in enumerate(MELODY):
        start = bar * BAR
        section = bar // 8            # 0 A, 1 A', 2 B, 3 A''
        if bar == 16:
            track.add(start, [0xC0 | CH_MELODY, CLARINET], 0)
        if bar == 24:
            track.add(start, [0xC0 | CH_MELODY, FLUTE], 0)
        tick = start
        for i, (pitch, eighths) in enumerate(parse_bar(text)):
            length = eighths * EIGHTH
            if pitch is not None:
                # Leaning on the first note of the bar keeps the tune bouncy.
                velocity = 104 if i == 0 else 92
                # Short notes detached, long ones held nearly to the next.
                gate = length - (40 if eighths == 1 else 60)
                track.note(tick, gate, CH_MELODY, pitch, velocity)
                if section == 3:
                    track.note(tick, gate, CH_GLOCK, pitch + 12, 62)
            tick += length
    return track


def keys_track():
    track = Track()
    setup(track, CH_KEYS, EPIANO, 84, 44, 45, 40)
    setup(track, CH_PAD, STRINGS, 58, 90, 70)
    for bar, chords in enumerate(CHORDS):
        tick = bar * BAR
        section = bar // 8
        for chord, beats in chords:
            pitches = [note(n) for n in VOICING[chord]]
            # Off-beat stabs: the "and" of every beat.
            for beat in range(beats):
                off = tick + beat * TPQ + EIGHTH
                for p in pitches:
                    track.note(off, EIGHTH - 60, CH_KEYS, p, 74 if beat % 2 else 68)
            if section == 2:
                # The middle section floats on a soft string pad.
                for p in pitches:
                    track.note(tick, beats * TPQ - 30, CH_PAD, p - 12, 56)
            tick += beats * TPQ
    return track


C_MAJOR = {0, 2, 4, 5, 7, 9, 11}


def diatonic_neighbour(pitch, below):
    """The C-major scale note next to `pitch`, below or above it."""
    step = -1 if below else 1
    p = pitch + step
    while p % 12 not in C_MAJOR:
        p += step
    return p


def bass_track():
    track = Track()
    setup(track, CH_BASS, FINGERED_BASS, 104, 64, 20)
    flat = []
    for chords in CHORDS:
        for chord, beats in chords:
            flat.append((chord, beats))
    tick = 0
    for i, (chord, beats) in enumerate(flat):
        root, fifth = note(ROOT[chord]), note(FIFTH[chord])
        next_root = note(ROOT[flat[(i + 1) % len(flat)][0]])
        if beats == 4:
            # root, fifth-root, octave, fifth then a step towards the next root
            approach = diatonic_neighbour(next_root, below=next_root > root)
            pattern = [(root, 2, 100), (fifth, 1, 88), (root, 1, 84),
                       (root + 12, 2, 96), (fifth, 1, 86), (approach, 1, 84)]
        else:
            pattern = [(root, 2, 100), (fifth, 2, 88)]
        for pitch, eighths, velocity in pattern:
            length = eighths * EIGHTH
            track.note(tick, length - 50, CH_BASS, pitch, velocity)
            tick += length
    return track


def drum_track():
    track = Track()
    track.add(0, [0xB0 | CH_DRUMS, 7, 100], 0)
    track.add(0, [0xB0 | CH_DRUMS, 91, 30], 0)

    def hit(tick, key, velocity):
        track.note(tick, EIGHTH // 2, CH_DRUMS, key, velocity)

    for bar in range(BARS):
        start = bar * BAR
        section = bar // 8
        fill = bar % 8 == 7
        if bar % 8 == 0:
            hit(start, CRASH, 96)
        for eighth in range(8):
            t = start + eighth * EIGHTH
            beat, off = divmod(eighth, 2)
            if fill and beat >= 2:
                continue
            if off == 0:
                if beat in (0, 2):
                    hit(t, KICK, 108 if beat == 0 else 100)
                else:
                    hit(t, SNARE, 96)
                    if section == 3:
                        hit(t, CLAP, 70)
                if section == 2:
                    hit(t, TAMBOURINE, 58)
            elif eighth == 5 and section != 2:
                hit(t, KICK, 80)     # the skip on the "and" of three
            hat = OPEN_HAT if (eighth == 7 and section == 3) else CLOSED_HAT
            hit(t, hat, 76 if off == 0 else 58)
        if fill:
            # A short fill over the last two beats of every eighth bar.
            half = start + 2 * TPQ
            sixteenth = TPQ // 4
            toms = [SNARE, SNARE, HIGH_TOM, HIGH_TOM, MID_TOM, MID_TOM, LOW_TOM, SNARE]
            for i, key in enumerate(toms):
                hit(half + i * sixteenth, key, 70 + 4 * i)
            hit(half, KICK, 96)
    return track


def tempo_track():
    track = Track()
    micros = 60_000_000 // BPM
    track.add(0, b"\xff\x03\x05Velmo")
    track.add(0, b"\xff\x58\x04\x04\x02\x18\x08")           # 4/4
    track.add(0, b"\xff\x59\x02\x00\x00")                   # C major
    track.add(0, b"\xff\x51\x03" + micros.to_bytes(3, "big"))
    return track


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "media", "Velmo.mid")
    end = BARS * BAR
    tracks = [tempo_track(), melody_track(), keys_track(), bass_track(), drum_track()]
    data = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), TPQ)
    for t in tracks:
        last = max((e[0] for e in t.events), default=0)
        if last > end:
            raise SystemExit(f"an event at tick {last} lies past the end {end}")
        data += t.encode(end)
    with open(out, "wb") as f:
        f.write(data)
    print(f"wrote {out}: {BARS} bars at {BPM} bpm = {BARS * 4 * 60 / BPM:.1f} s")


if __name__ == "__main__":
    main()
