#!/usr/bin/env bash
# The desktop program measured under Xvfb, side by side with a Qt
# hello-world window (bench/hello_window, the floor the goals are read
# against) and KBlocks when it is installed (`apt-get install kblocks`,
# started with dbus-run-session), printing the medians of BENCH_RUNS
# interleaved runs as one plain table and the goals met or missed.
# Rindel runs with the tune on the live synthesizer (RINDEL_PRERENDER=0),
# with the tune pre-rendered (the cache warm), and once a round from an
# empty cache (the tune rendered then: "cold").
# CPU is read from /proc/PID/task/*/schedstat (nanoseconds), wake-ups from
# the threads' context switches.
# Usage: desktop_bench.sh RINDEL_BINARY MEDIA_DIR [ENGINE_TABLE_FILE]
# (BENCH_HELLO names the hello-world program; by default the one built
# beside RINDEL_BINARY, ../bench/hello_window.)
set -euo pipefail
rindel=$(realpath "$1")
media=$(realpath "$2")
engine_table=${3:-}
hello=${BENCH_HELLO:-$(dirname "$rindel")/../bench/hello_window}
[ -x "$hello" ] && hello=$(realpath "$hello") || hello=""
runs=${BENCH_RUNS:-7}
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
# The player's own settings and replays are never touched.
export XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data

cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat" 2>/dev/null || echo 0; }
# CPU time of all the process's threads (ns) and their context switches.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}'; }
switches() {
  cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^(non)?voluntary_ctxt_switches/ {s += $2} END {printf "%d", s}'
}
rss_mib() { awk '/VmRSS/ {printf "%.1f", $2 / 1024}' "/proc/$1/status" 2>/dev/null || echo NA; }
# Percent of one core used by the process over the next N seconds, and (in
# the file named third) its wake-ups a second; in that file's ".x" the X
# server's percent over the same seconds (work moved into the server is
# counted too), in ".sum" the two together.
cpu_percent() {
  local a b wa wb xa xb
  a=$(cpu_ns "$1"); wa=$(switches "$1"); xa=$(cpu_ns "$xvfb")
  sleep "$2"
  b=$(cpu_ns "$1"); wb=$(switches "$1"); xb=$(cpu_ns "$xvfb")
  awk -v a="$wa" -v b="$wb" -v s="$2" 'BEGIN {printf "%.1f", (b - a) / s}' > "$3"
  awk -v a="$xa" -v b="$xb" -v s="$2" 'BEGIN {printf "%.3f", (b - a) / 1e7 / s}' > "$3.x"
  awk -v a="$a" -v b="$b" -v xa="$xa" -v xb="$xb" -v s="$2" 'BEGIN {printf "%.3f", (b - a + xb - xa) / 1e7 / s}' > "$3.sum"
  awk -v a="$a" -v b="$b" -v s="$2" 'BEGIN {printf "%.3f", (b - a) / 1e7 / s}'
}
# Waits until N seconds after the moment t0 (ns).
sleep_until() { local now; now=$(date +%s%N); awk -v t="$1" -v n="$now" -v s="$2" 'BEGIN {d = (t + s * 1e9 - n) / 1e9; if (d > 0) system("sleep " d)}'; }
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
# round (music on, off) with key presses, a result dialog left open, or ten
# virtual minutes of play.
run_rindel() {  # config kind
  local config=$1 kind=$2 probe=$work/probe.$$ pid t0 wakes=$work/wakes.$$
  ensure_display
  rm -f "$probe"
  # Each start from fresh settings: the round without music switches the
  # music off, and the game remembers that switch, so every later round
  # would otherwise be measured without its tune.
  rm -rf "$work/config"
  local env=(RINDEL_PROBE="$probe")
  [ "$config" = live ] && env+=(RINDEL_PRERENDER=0)
  if [ "$config" = cold ]; then
    rm -rf "$work/cold"
    env+=(XDG_CACHE_HOME="$work/cold")
  fi
  case $kind in
    round) env+=(RINDEL_PROBE_ROUND=1 RINDEL_PROBE_KEYS=30) ;;
    nomusic) env+=(RINDEL_PROBE_ROUND=nomusic) ;;
    result) env+=(RINDEL_PROBE_ROUND=result) ;;
    fastplay) env+=(RINDEL_PROBE_ROUND=1 RINDEL_PROBE_FASTPLAY=600000) ;;
  esac
  local program=$rindel
  [ "$config" = hello ] && program=$hello
  t0=$(date +%s%N)
  (cd "$media" && exec env "${env[@]}" RINDEL_PROBE_T0="$t0" "$program" >/dev/null 2>&1) &
  pid=$!
  if ! wait_for "$probe" buttons_ms 20; then echo "$config did not start" >&2; stop "$pid"; return; fi
  case $kind in
    title)
      record mapped "$(probe_value "$probe" mapped_ms)" "$config"
      record cpu_map "$(probe_value "$probe" cpu_to_map_ms)" "$config"
      record buttons "$(probe_value "$probe" buttons_ms)" "$config"
      # The sound layer is loaded once the window shows, well before the
      # buttons are enabled (a program without that step leaves the rows empty).
      record sound "$(probe_value "$probe" sound_ms)" "$config"
      record sound_after_map "$(probe_value "$probe" sound_after_map_ms)" "$config"
      sleep_until "$t0" 3
      record rss_3s "$(rss_mib "$pid")" "$config"
      record idle_title "$(cpu_percent "$pid" "$idle_s" "$wakes")" "$config"
      record wakes_title "$(cat "$wakes")" "$config"
      record idle_title_x "$(cat "$wakes.x")" "$config"
      record idle_title_sum "$(cat "$wakes.sum")" "$config"
      if [ "$config" = cold ]; then
        # Once the tune is rendered (its file in place) and played from there.
        for _ in $(seq 300); do ls "$work"/cold/rindel/tune-*.wav >/dev/null 2>&1 && break; sleep 0.1; done
        sleep 2
        record rss_after_render "$(rss_mib "$pid")" "$config"
      fi
      ;;
    round)
      wait_for "$probe" keys_done 20 || true
      sleep 1
      record idle_round_music "$(cpu_percent "$pid" "$idle_s" "$wakes")" "$config"
      record wakes_round "$(cat "$wakes")" "$config"
      record idle_round_x "$(cat "$wakes.x")" "$config"
      record idle_round_sum "$(cat "$wakes.sum")" "$config"
      record key_repaint "$(probe_median "$probe" key_ms)" "$config"
      record threads "$(awk '/Threads/ {print $2}' "/proc/$pid/status")" "$config"
      ;;
    nomusic)
      wait_for "$probe" round_started 20 || true
      sleep 1
      record idle_round_nomusic "$(cpu_percent "$pid" "$idle_s" "$wakes")" "$config"
      ;;
    result)
      # (A program without this probe step leaves the row empty.)
      if ! wait_for "$probe" result_shown 20; then stop "$pid"; return; fi
      sleep 1
      record idle_result "$(cpu_percent "$pid" "$idle_s" "$wakes")" "$config"
      record wakes_result "$(cat "$wakes")" "$config"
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
  record rss_3s "$(rss_mib "$pid")" kblocks
  record idle_title "$(cpu_percent "$pid" "$idle_s" "$work/wakes.k")" kblocks
  # A game under way, left alone (its pieces fall by themselves): its
  # "Single Game" button, at the left end of the tool bar.
  xdotool mousemove --window "$wid" 50 38 click 1 2>/dev/null || true
  sleep 1
  record idle_round_music "$(cpu_percent "$pid" "$idle_s" "$work/wakes.k")" kblocks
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
  run_rindel prerendered result
  run_rindel cold title
  [ -n "$hello" ] && run_rindel hello title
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

printf '\n%-44s %10s %12s %8s %10s %8s\n' "Desktop figure (median of $runs runs)" "live tune" "pre-rendered" "cold" "Qt hello" "KBlocks"
printf '%-44s %10s %12s %8s %10s %8s\n' "--------------------------------------------" "----------" "------------" "--------" "----------" "--------"
row() {
  printf '%-44s %10s %12s %8s %10s %8s\n' "$1" "$(median live "$2")" "$(median prerendered "$2")" "$(median cold "$2")" \
    "$(median hello "$2")" "$(median kblocks "$2")"
}
row "start to window mapped (ms)" mapped
row "start to buttons enabled (ms)" buttons
row "start to sound layer loaded (ms)" sound
row "window mapped to sound layer loaded (ms)" sound_after_map
row "CPU to map (ms)" cpu_map
row "RSS 3 s after start (MiB)" rss_3s
row "RSS once the tune is rendered (MiB)" rss_after_render
row "RSS after 10 virtual minutes of play (MiB)" rss_fastplay
row "CPU, idle title (% of a core)" idle_title
row "wake-ups a second, idle title" wakes_title
row "X server's CPU, idle title (% of a core)" idle_title_x
row "idle title with the X server's (% of a core)" idle_title_sum
row "CPU, idle round with music (% of a core)" idle_round_music
row "wake-ups a second, idle round with music" wakes_round
row "X server's CPU, idle round (% of a core)" idle_round_x
row "idle round with the X server's (% of a core)" idle_round_sum
row "CPU, idle round without music (% of a core)" idle_round_nomusic
row "CPU, result dialog open (% of a core)" idle_result
row "wake-ups a second, result dialog open" wakes_result
row "key to repaint (ms)" key_repaint
row "threads in a round" threads

# The goals, read against the hello-world window.
goal() {  # text value limit
  awk -v t="$1" -v v="$2" -v l="$3" 'BEGIN {
    if (v == "-" || l == "-" || v == "" || l == "") { printf "%-58s %s\n", t, "not measured"; exit }
    printf "%-58s %8.3f (goal %s): %s\n", t, v, l, (v + 0 <= l + 0) ? "met" : "MISSED" }'
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.3f", a / b }'; }
echo
goal "RSS at 3 s, pre-rendered / Qt hello (x)" "$(ratio "$(median prerendered rss_3s)" "$(median hello rss_3s)")" 1.3
goal "RSS once rendered, cold start / Qt hello (x)" "$(ratio "$(median cold rss_after_render)" "$(median hello rss_3s)")" 1.3
goal "window mapped, pre-rendered / Qt hello (x)" "$(ratio "$(median prerendered mapped)" "$(median hello mapped)")" 1.4
goal "CPU, idle round with music, pre-rendered (% of a core)" "$(median prerendered idle_round_music)" 0.2
goal "CPU, idle title, pre-rendered (% of a core)" "$(median prerendered idle_title)" 0.05
if [ -n "$engine_table" ] && [ -f "$engine_table" ]; then
  echo
  cat "$engine_table"
fi
