#!/usr/bin/env bash
# Makes the six voice clips of the two sisters from kana with espeak-ng and
# shapes them with sox. TOVA, the older one, speaks lower, slower and calmer;
# LIRRA, the younger one, higher, quicker and brighter.
#
#   TOVA1 / LIRRA1  versus: a run scored, a round won
#   TOVA2 / LIRRA2  training: a stage won
#   TOVA3 / LIRRA3  training: a stage lost
#
# Usage: tools/voices/make_voices.sh [output dir]   (default: media/)
# Needs the Debian packages espeak-ng and sox (apt-get install espeak-ng sox);
# the game and its tests do not, they only read the committed WAV files.
set -euo pipefail

out=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/media"}
for tool in espeak-ng sox; do
  command -v "$tool" >/dev/null || { echo "$0: $tool is missing (apt-get install espeak-ng sox)" >&2; exit 1; }
done
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# name | text (kana: espeak-ng does not read kanji) | espeak voice |
# pitch (0-99) | words per minute | pitch lift afterwards (cents) |
# intonation: sox "bend" steps (delay,cents,duration from the first word)
# that give each line its melody: cheers rise at the end, the lost lines
# sigh downwards. espeak's own Japanese intonation is nearly flat.
clips=(
  "TOVA1|やったね！|ja+f2|48|150|300|0.12,150,0.12 0.24,600,0.16"
  "LIRRA1|いえーい！|ja+f4|70|170|400|0.0,200,0.1 0.2,1000,0.2"
  "TOVA2|おめでとう！|ja+f2|50|165|300|0.2,200,0.15 0.1,-150,0.2"
  "LIRRA2|やったー、くりあ！|ja+f4|72|200|400|0.15,250,0.15 0.5,350,0.15"
  "TOVA3|ざんねんね…|ja+f2|42|140|250|0.3,-150,0.15 0.05,-200,0.25"
  "LIRRA3|あーん、ざんねん！|ja+f4|66|190|400|0.0,200,0.1 0.0,-400,0.25 0.45,-200,0.2"
)

for clip in "${clips[@]}"; do
  IFS='|' read -r name text voice pitch speed shift contour <<<"$clip"
  raw="$work/$name.raw.wav"
  espeak-ng -v "$voice" -p "$pitch" -s "$speed" -w "$raw" "$text"
  # Trim the silence espeak leaves around the words.
  sox -R "$raw" "$work/$name.trimmed.wav" \
    silence 1 0.01 0.5% reverse silence 1 0.01 0.5% reverse
  # Shape the intonation (the bends must end within the trimmed words) and
  # lift the pitch, leaving headroom for the filters.
  sox -R "$work/$name.trimmed.wav" "$work/$name.pitched.wav" \
    gain -6 bend $contour pitch "$shift" rate 22050
  # Round off both ends of the words (the pitch shift cuts them hard, which
  # clicks), take the boxiness out (the formant synthesis is heavy below
  # 150 Hz and dull above 3 kHz), even the level, add a small room, then
  # normalise the peak to -1.5 dBFS.
  sox -R "$work/$name.pitched.wav" -r 22050 -b 16 -c 1 "$work/$name.shaped.wav" \
    fade t 0.005 -0 0.05 highpass 150 equalizer 3000 1.5q 4 \
    compand 0.01,0.15 -70,-70,-40,-25,-20,-12,0,-6 -4 \
    pad 0.02 0.25 reverb 22 60 35 0 5 channels 1 norm -1.5
  # Fade the reverb tail so the clip ends in silence.
  sox -R "$work/$name.shaped.wav" "$out/$name.wav" fade t 0.01 -0 0.12
  printf '%-7s %s  %ss\n' "$name" "$text" "$(soxi -D "$out/$name.wav")"
done
