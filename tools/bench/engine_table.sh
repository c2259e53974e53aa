#!/usr/bin/env bash
# Google Benchmark's CSV (engine_bench --benchmark_format=csv) as a plain table.
set -euo pipefail
awk -F, 'NR == 1 {next}
  { gsub(/"/, "", $1); t = $3; u = $5; vs = $11
    if (u == "ms") t *= 1000000; else if (u == "us") t *= 1000
    if (t >= 1000000) time = sprintf("%.2f ms", t / 1000000); else if (t >= 1000) time = sprintf("%.2f us", t / 1000); else time = sprintf("%.0f ns", t)
    rate = vs == "" ? "" : sprintf("%.0f", vs)
    rows[++n] = sprintf("%-44s %14s %22s", $1, time, rate) }
  END { printf "%-44s %14s %22s\n", "Engine figure", "time per run", "virtual s per wall s"
        printf "%-44s %14s %22s\n", "--------------------------------------------", "--------------", "----------------------"
        for (i = 1; i <= n; ++i) print rows[i] }' "$1"
