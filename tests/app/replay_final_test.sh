#!/usr/bin/env bash
# `rindel --replay FILE` prints the state the replay reached, as the line
# "# final {json}" that rindel-sim prints for the same file, and goes on.
set -uo pipefail
rindel=$(realpath "$1")
sim=$(realpath "$2")
media=$3
work=$(mktemp -d /tmp/rindel-replay-final-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/media" "$work/cache" "$work/data" "$work/config"
cp "$media"/* "$work/media/"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data \
  XDG_CONFIG_HOME=$work/config
# A short versus round with the computer on both sides.
cat >"$work/replay.txt" <<SCRIPT
startdir $work/media
dialogs hold
wait 600
mode versus
cpuseed 4
cpu A 3
cpu B 1
stage 2
wait 2500
print
SCRIPT
expected=$(cd "$work/media" && "$sim" "$work/replay.txt")
(cd "$work/media" && exec "$rindel" --replay "$work/replay.txt" >"$work/out" 2>"$work/err") &
pid=$!
for _ in $(seq 200); do
  grep -q '^# final ' "$work/out" && break
  sleep 0.05
done
kill -TERM "$pid" 2>/dev/null
wait "$pid"
got=$(sed -n 's/^# final //p' "$work/out")
if [ -z "$got" ]; then echo "FAIL: no final line"; cat "$work/err"; exit 1; fi
if [ "$got" != "$expected" ]; then
  echo "FAIL: the window's replay ended elsewhere"; echo "window: $got"; echo "sim:    $expected"; exit 1
fi
echo "ok: the replay printed the state rindel-sim reaches"
