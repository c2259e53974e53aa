#!/usr/bin/env bash
# SIGINT and SIGTERM end the desktop program cleanly (exit status 0, within
# seconds), on the title and with a message box open: started in an empty
# folder, the program shows its missing-file message and keeps retrying.
set -uo pipefail
rindel=$(realpath "$1")
media=$2
work=$(mktemp -d /tmp/rindel-signals-XXXXXX)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/empty" "$work/media" "$work/cache"
cp "$media"/* "$work/media/"
export QT_QPA_PLATFORM=offscreen SDL_AUDIODRIVER=dummy XDG_CACHE_HOME=$work/cache XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config
failures=0
for folder in media empty; do
  for signal in INT TERM; do
    (cd "$work/$folder" && exec "$rindel" >"$work/log" 2>&1) &
    pid=$!
    sleep 1.5
    kill -"$signal" "$pid"
    status=timeout
    for _ in $(seq 100); do
      if ! kill -0 "$pid" 2>/dev/null; then wait "$pid"; status=$?; break; fi
      sleep 0.05
    done
    if [ "$status" != 0 ]; then
      echo "FAIL: SIG$signal in $folder: $status"; cat "$work/log"; failures=$((failures + 1))
      kill -KILL "$pid" 2>/dev/null
    else
      echo "ok: SIG$signal in $folder ends with status 0"
    fi
    # A render cut short leaves no half-written file behind.
    if ls "$work/cache/rindel/"*.part* >/dev/null 2>&1; then echo "FAIL: partial render left"; failures=$((failures + 1)); fi
  done
done
exit "$failures"
