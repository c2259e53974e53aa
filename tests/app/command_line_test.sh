#!/usr/bin/env bash
# The program answers --help and --version on a terminal without any display
# (no X, no Wayland, no Qt platform chosen), and a command line it cannot use
# says what it wants on standard error.
set -uo pipefail
rindel=$(realpath "$1")
work=$(mktemp -d /tmp/rindel-cmdline-XXXXXX)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs the program with nothing to show windows on; stdout, stderr, status.
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM XDG_RUNTIME_DIR="$work" timeout 10 "$rindel" "$@" \
    >"$work/out" 2>"$work/err"
  echo $? >"$work/status"
}

# option | status | where | text it must hold
while IFS='|' read -r args status stream text; do
  # shellcheck disable=SC2086
  run $args
  got=$(cat "$work/status")
  [ "$got" = "$status" ] || fail "rindel $args: status $got, not $status: $(cat "$work/err")"
  grep -q -- "$text" "$work/$stream" || fail "rindel $args: $stream lacks '$text': $(cat "$work/$stream")"
done <<'CASES'
--help|0|out|--join HOST:PORT
-h|0|out|--version
--version|0|out|^rindel 1\.
-v|0|out|MIT
-platform offscreen --version|0|out|^rindel 1\.
--no-such-option|2|err|Unknown option 'no-such-option'
--join|2|err|HOST:PORT
CASES

# Help and version print nothing on stderr: no window system was looked for.
for option in --help --version; do
  run "$option"
  [ -s "$work/err" ] && fail "rindel $option wrote to stderr: $(cat "$work/err")"
done

# A bad address names the form it wants on stderr before anything else.
# (The program then goes on to open its window, which fails here: that
# abort is not what is tested.)
for bad in 1.2.3.4 :47100 host:0 host:99999 host:port; do
  (ulimit -c 0; run --join "$bad") 2>/dev/null
  head -n 1 "$work/err" | grep -q "bad --join $bad: give HOST:PORT" || fail "--join $bad: $(cat "$work/err")"
done

[ "$failures" = 0 ] && echo "ok: help, version and bad command lines without a display"
exit $((failures > 0))
