#!/usr/bin/env bash
# Plays half a minute of versus in the real program under Xvfb with real key
# events, quits from the menu, and checks that rindel-sim replays the
# recording to exactly the state the program wrote at its end.
# Usage: recorded_session.sh RINDEL RINDEL_SIM MEDIA_DIR [SECONDS]
set -uo pipefail
rindel=$(realpath "$1") sim=$(realpath "$2") media=$(realpath "$3") seconds=${4:-30}
for tool in Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "skipped: $tool is not installed"; exit 77; }
done
work=$(mktemp -d)
display=:$((90 + RANDOM % 500))
cleanup() {
  [ -n "${game:-}" ] && kill "$game" 2>/dev/null || true
  [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
for _ in $(seq 50); do xdotool getdisplaygeometry >/dev/null 2>&1 && break; sleep 0.1; done

# The window titles and accelerators below are the Japanese ones.
export XDG_DATA_HOME=$work/data XDG_CONFIG_HOME=$work/config XDG_CACHE_HOME=$work/cache SDL_AUDIODRIVER=dummy RINDEL_LANG=ja
unset QT_QPA_PLATFORM
(cd "$media" && exec "$rindel" --record "$work/session.txt") >"$work/log" 2>&1 &
game=$!

focus() {  # waits (a while, not for ever) for a window by its title and gives it the keyboard
  local id=""
  for _ in $(seq 200); do
    id=$(xdotool search --onlyvisible --limit 1 --name "$1" 2>/dev/null) && [ -n "$id" ] && break
    kill -0 "$game" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$id" ] || { echo "no window \"$1\""; cat "$work/log"; exit 1; }
  xdotool windowfocus --sync "$id"
}
focus "タイトル"
sleep 1.5                      # the start-up step enables the buttons
xdotool key alt+b              # 二人で対戦(&B)
focus "二人で対戦"
xdotool key ctrl+F1            # ステージ１
keys=(a d s s 4 6 5 5 a s 6 5)
end=$((SECONDS + seconds))
i=0
while [ $SECONDS -lt $end ]; do
  xdotool key "${keys[$((i % ${#keys[@]}))]}"
  i=$((i + 7))
  sleep 0.$((1 + RANDOM % 4))
  # A round that ended leaves its dialog open: close it and start the next.
  if dialog=$(xdotool search --onlyvisible --limit 1 --name "^結果$" 2>/dev/null) && [ -n "$dialog" ]; then
    xdotool windowfocus --sync "$dialog"
    xdotool key Return
    focus "二人で対戦"
    xdotool key ctrl+F1
  fi
done
# Quit from the menu; on a loaded machine the menu may open late, so the
# keys are tried again until the program has ended.
for attempt in 1 2 3 4 5; do
  kill -0 "$game" 2>/dev/null || break
  focus "二人で対戦"
  xdotool key alt+g              # ゲーム(&G)
  sleep 0.5
  xdotool key x                  # 終了(&X)
  for _ in $(seq 30); do kill -0 "$game" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$game" 2>/dev/null || break
  xdotool key Escape
done
if kill -0 "$game" 2>/dev/null; then echo "the program did not end from its menu"; cat "$work/log"; exit 1; fi
game=

final=$(sed -n 's/^# final //p' "$work/session.txt")
[ -n "$final" ] || { echo "no final state in the recording"; cat "$work/session.txt"; exit 1; }
keys_sent=$(grep -c '^key ' "$work/session.txt" || true)
replayed=$("$sim" "$work/session.txt")
if [ "$replayed" != "$final" ]; then
  echo "rindel-sim printed another state than the program's own:"
  diff <(echo "$final" | tr ',' '\n') <(echo "$replayed" | tr ',' '\n') | head -40
  exit 1
fi
echo "replayed $keys_sent recorded keys over ${seconds} s to the same state"
