#!/usr/bin/env bash
# Runs a test program on an X server of its own (Xvfb, 1280x1024 at 24 bits
# unless XVFB_SCREEN names another size, no window manager) on a display
# number no other run holds, and stops the server afterwards.
# Usage: on_xvfb.sh PROGRAM [ARGUMENTS...]
set -uo pipefail
command -v Xvfb >/dev/null || { echo "skipped: Xvfb is not installed"; exit 77; }
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null' EXIT
for _ in $(seq 20); do
  display=$((300 + RANDOM % 600))
  [ -e "/tmp/.X$display-lock" ] && continue
  Xvfb ":$display" -screen 0 "${XVFB_SCREEN:-1280x1024x24}" -nolisten tcp >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do
    [ -S "/tmp/.X11-unix/X$display" ] && break
    kill -0 "$xvfb" 2>/dev/null || break
    sleep 0.05
  done
  [ -S "/tmp/.X11-unix/X$display" ] && kill -0 "$xvfb" 2>/dev/null && break
  kill "$xvfb" 2>/dev/null
  xvfb=""
done
[ -n "$xvfb" ] || { echo "no X server could be started"; exit 1; }
DISPLAY=:$display QT_QPA_PLATFORM=xcb "$@"
