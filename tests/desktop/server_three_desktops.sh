#!/usr/bin/env bash
# Two desktop programs meet through a match server by a room's code and play
# with real keys under Xvfb; a third watches. Screenshots of the three at
# the same moment, once the keys have stopped for longer than the spectator
# follows behind, show the same two boards.
# Usage: server_three_desktops.sh RINDEL RINDEL_SERVER MEDIA_DIR
set -uo pipefail
rindel=$(realpath "$1") server=$(realpath "$2") media=$(realpath "$3")
port=$((30000 + ($$ % 3000) * 3))  # away from other tests running at the same time
for tool in Xvfb xdotool import compare openbox; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
display=:$((600 + RANDOM % 300))
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
  [ -n "${RINDEL_KEEP_SHOTS:-}" ] && cp "$work"/*.png "$RINDEL_KEEP_SHOTS"/ 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 2900x1000x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=$display SDL_AUDIODRIVER=dummy RINDEL_LANG=ja XDG_DATA_HOME=$work/data XDG_CACHE_HOME=$work/cache
unset QT_QPA_PLATFORM
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done
openbox >/dev/null 2>&1 &
pids+=($!)
# Each program has settings of its own, the window at 100 %.
for who in alice bob eve; do
  mkdir -p "$work/$who/rindel"
  printf '[rindel]\nformat=1\n[window]\nscale=100\n' >"$work/$who/rindel/rindel.ini"
done
"$server" --port "$port" --db "$work/server.db" >"$work/server.log" 2>&1 &
pids+=($!)
waitlog() {  # waits (a while) for a line of the server's log
  for _ in $(seq 150); do grep -q "$1" "$work/server.log" && return 0; sleep 0.1; done
  echo "the server never logged \"$1\""; cat "$work/server.log"; exit 1
}
waitlog listening
start() {  # WHO, then the --room arguments
  local who=$1; shift
  (cd "$media" && XDG_CONFIG_HOME=$work/$who exec "$rindel" --server "127.0.0.1:$port" --player "$who" --room "$@") \
    >"$work/$who.log" 2>&1 &
  pids+=($!)
}
versusWindows() { xdotool search --onlyvisible --name "二人で対戦" 2>/dev/null; }
newWindow() {  # the versus window that is not among those given
  for _ in $(seq 100); do
    for w in $(versusWindows); do
      case " $* " in *" $w "*) ;; *) echo "$w"; return 0 ;; esac
    done
    sleep 0.1
  done
  echo "no new versus window" >&2; exit 1
}
start alice create
waitlog "created by alice"
code=$(sed -n 's/.* room \([A-Z0-9]*\) created by alice.*/\1/p' "$work/server.log")
alice=$(newWindow)
start bob join "$code"
waitlog "joined by bob"
bob=$(newWindow "$alice")
xdotool windowmove "$alice" 0 0
xdotool windowmove "$bob" 960 0
sleep 1
xdotool windowfocus --sync "$alice"
xdotool key ctrl+F1            # ステージ１, chosen by the room's owner
sleep 2
start eve watch "$code"
waitlog "watched by eve"
eve=$(newWindow "$alice" "$bob")
xdotool windowmove "$eve" 1920 0
for k in a d s 4 6 5 a s 5 d 6 4 s a 5; do
  case $k in [ads]) xdotool windowfocus --sync "$alice" ;; *) xdotool windowfocus --sync "$bob" ;; esac
  xdotool key "$k"
  sleep 0.3
done
# The three network windows out of the way, below the boards.
x=0
for w in $(xdotool search --onlyvisible --name "ネット対戦" 2>/dev/null); do
  xdotool windowmove "$w" "$x" 600
  x=$((x + 960))
done
sleep 4.5                      # the spectator follows 3 s behind
import -window root "$work/three.png"
# The two boards of each window (their 6 x 9 cells, without the countdowns).
for at in 0 960 1920; do
  convert "$work/three.png" -crop 196x222+$((at + 15))+55 +repage "$work/left_$at.png"
  convert "$work/three.png" -crop 196x222+$((at + 455))+55 +repage "$work/right_$at.png"
done
status=0
for side in left right; do
  for at in 960 1920; do
    differ=$(compare -metric AE "$work/${side}_0.png" "$work/${side}_$at.png" null: 2>&1)
    if [ "$differ" != 0 ]; then
      echo "the $side board at x=$at differs from the owner's in $differ pixels"
      status=1
    fi
  done
done
grep -q "room $code: .* lost the line" "$work/server.log" && { echo "a line was lost"; status=1; }
[ $status -eq 0 ] && echo "the owner, the guest and the spectator show the same boards (room $code)"
exit $status
