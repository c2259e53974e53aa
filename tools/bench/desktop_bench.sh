#!/usr/bin/env bash
# The desktop program measured under Xvfb, side by side with KBlocks when it
# is installed (`apt-get install kblocks`, started with dbus-run-session),
# printing the medians of BENCH_RUNS interleaved runs as one plain table.
# Rindel runs twice per round: with the tune on the live synthesizer
# (RINDEL_PRERENDER=0) and with the tune pre-rendered (the cache warm).
# Usage: desktop_bench.sh RINDEL_BINARY MEDIA_DIR [ENGINE_TABLE_FILE]
set -euo pipefail
rindel=$(realpath "$1")
media=$(realpath "$2")
engine_table=${3:-}
runs=${BENCH_RUNS:-5}
idle_s=${BENCH_IDLE_SECONDS:-5}
work=$(mktemp -d /tmp/rindel-bench-XXXXXX)
display=:${BENCH_DISPLAY:-76}
hz=$(getconf CLK_TCK)
export PATH=$PATH:/usr/games  # where Debian puts kblocks

xvfb=""
# (Re)starts the X server when it is not there (it may go when a client
# closes the last connection).
ensure_display() {
  if [ -n "$xvfb" ] && kill -0 "$xvfb" 2>/dev/null; then return; fi
  Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp -noreset >/dev/null 2>&1 &
  xvfb=$!
  for _ in $(seq 100); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.05; done
}
cleanup() { [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; rm -rf "$work"; }
trap cleanup EXIT
export DISPLAY=$display
ensure_display
export SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy}
export XDG_CACHE_HOME=$work/cache

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
rss_mib() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status" 2>/dev/null || echo NA; }
# Percent of one core used by the process over the next N seconds.
cpu_percent() {
  local a b
  a=$(cpu_ticks "$1"); sleep "$2"; b=$(cpu_ticks "$1")
  awk -v a="$a" -v b="$b" -v s="$2" -v hz="$hz" 'BEGIN {printf "%.2f", (b - a) * 100 / hz / s}'
}
probe_value() { awk -v k="$2" '$1 == k {print $2; exit}' "$1"; }
# The median of the key_ms lines.
probe_median() {
  awk -v k="$2" '$1 == k {print $2}' "$1" | sort -n | awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]; else print "NA"}'
}
wait_for() {  # file key timeout_s
  for _ in $(seq $(($3 * 100))); do grep -q "^$2 " "$1" 2>/dev/null && return 0; sleep 0.01; done
  return 1
}
record() { echo "$1 $2" >> "$work/$3.values"; }

stop() { kill -TERM "$1" 2>/dev/null || true; wait "$1" 2>/dev/null || true; }

# One start of the game: start-up figures, the idle title, and optionally a
# round (music on, off) with key presses, or ten virtual minutes of play.
run_rindel() {  # config kind
  local config=$1 kind=$2 probe=$work/probe.$$ pid
  ensure_display
  rm -f "$probe"
  local env=(RINDEL_PROBE="$probe")
  [ "$config" = live ] && env+=(RINDEL_PRERENDER=0)
  case $kind in
    round) env+=(RINDEL_PROBE_ROUND=1 RINDEL_PROBE_KEYS=30) ;;
    nomusic) env+=(RINDEL_PROBE_ROUND=nomusic) ;;
    fastplay) env+=(RINDEL_PROBE_ROUND=1 RINDEL_PROBE_FASTPLAY=600000) ;;
  esac
  (cd "$media" && exec env "${env[@]}" RINDEL_PROBE_T0="$(date +%s%N)" "$rindel" >/dev/null 2>&1) &
  pid=$!
  if ! wait_for "$probe" buttons_ms 20; then echo "rindel did not start" >&2; stop "$pid"; return; fi
  case $kind in
    title)
      record mapped "$(probe_value "$probe" mapped_ms)" "$config"
      record cpu_map "$(probe_value "$probe" cpu_to_map_ms)" "$config"
      record buttons "$(probe_value "$probe" buttons_ms)" "$config"
      sleep 1
      record rss_start "$(rss_mib "$pid")" "$config"
      record idle_title "$(cpu_percent "$pid" "$idle_s")" "$config"
      ;;
    round)
      wait_for "$probe" keys_done 20 || true
      sleep 1
      record idle_round_music "$(cpu_percent "$pid" "$idle_s")" "$config"
      record key_repaint "$(probe_median "$probe" key_ms)" "$config"
      record threads "$(awk '/Threads/ {print $2}' "/proc/$pid/status")" "$config"
      ;;
    nomusic)
      wait_for "$probe" round_started 20 || true
      sleep 1
      record idle_round_nomusic "$(cpu_percent "$pid" "$idle_s")" "$config"
      ;;
    fastplay)
      wait_for "$probe" fastplay_done 600 || echo "fast play did not finish" >&2
      record rss_fastplay "$(rss_mib "$pid")" "$config"
      ;;
  esac
  stop "$pid"
}

# KBlocks: its window's first appearance is watched from outside (xdotool
# every 5 ms, so its "mapped" figure is late by up to about 10 ms).
run_kblocks() {
  command -v kblocks >/dev/null || return 0
  ensure_display
  local t0 t1 pid="" wid=""
  t0=$(date +%s%N)
  dbus-run-session -- kblocks >/dev/null 2>&1 &
  local session=$!
  for _ in $(seq 2000); do
    wid=$(xdotool search --onlyvisible --class kblocks 2>/dev/null | head -1 || true)
    [ -n "$wid" ] && break
    sleep 0.005
  done
  t1=$(date +%s%N)
  pid=$(pgrep -n -x kblocks || true)
  if [ -z "$wid" ] || [ -z "$pid" ]; then echo "kblocks did not start" >&2; kill "$session" 2>/dev/null; return; fi
  record mapped "$(( (t1 - t0) / 1000000 ))" kblocks
  record cpu_map "$(( $(cpu_ticks "$pid") * 1000 / hz ))" kblocks
  sleep 1
  record rss_start "$(rss_mib "$pid")" kblocks
  record idle_title "$(cpu_percent "$pid" "$idle_s")" kblocks
  # A game under way, left alone (its pieces fall by themselves): its
  # "Single Game" button, at the left end of the tool bar.
  xdotool mousemove --window "$wid" 50 38 click 1 2>/dev/null || true
  sleep 1
  record idle_round_music "$(cpu_percent "$pid" "$idle_s")" kblocks
  record threads "$(awk '/Threads/ {print $2}' "/proc/$pid/status")" kblocks
  kill -TERM "$pid" 2>/dev/null || true
  wait "$session" 2>/dev/null || true
}

# The first start renders the tune into the cache; the measured starts
# with the pre-rendered tune find it there.
run_rindel prerendered title >/dev/null
sleep 3

for i in $(seq "$runs"); do
  for config in live prerendered; do
    for kind in title round nomusic; do run_rindel "$config" "$kind"; done
  done
  run_kblocks
  echo "run $i of $runs done" >&2
done
for config in live prerendered; do run_rindel "$config" fastplay; done

median() {  # config key
  local f=$work/$1.values
  [ -f "$f" ] || { echo "-"; return; }
  awk -v k="$2" '$1 == k && $2 != "NA" && $2 != "" {print $2}' "$f" | sort -n |
    awk '{v[NR] = $1} END {if (NR) print v[int((NR + 1) / 2)]; else print "-"}'
}

printf '\n%-44s %14s %14s %10s\n' "Desktop figure (median of $runs runs)" "live tune" "pre-rendered" "KBlocks"
printf '%-44s %14s %14s %10s\n' "--------------------------------------------" "--------------" "--------------" "----------"
row() { printf '%-44s %14s %14s %10s\n' "$1" "$(median live "$2")" "$(median prerendered "$2")" "$(median kblocks "$2")"; }
row "start to window mapped (ms)" mapped
row "start to buttons enabled (ms)" buttons
row "CPU to map (ms)" cpu_map
row "RSS after start (MiB)" rss_start
row "RSS after 10 virtual minutes of play (MiB)" rss_fastplay
row "CPU, idle title (% of a core)" idle_title
row "CPU, idle round with music (% of a core)" idle_round_music
row "CPU, idle round without music (% of a core)" idle_round_nomusic
row "key to repaint (ms)" key_repaint
row "threads in a round" threads
if [ -n "$engine_table" ] && [ -f "$engine_table" ]; then
  echo
  cat "$engine_table"
fi
