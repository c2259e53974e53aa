#!/usr/bin/env python3
"""How strong the computer player is, measured with rindel-sim.

Plays versus rounds on stages 1 to 14 in turn (result dialogs closed after
2 s) for each pairing and prints the share of rounds the first player won;
then plays each training stage with level 3 from seeded tries and prints how
many it won and its median score against the norm. A training stage is set
up through the custom stage editor with the built-in stage's pieces, norm and
time, so every stage can be tried without winning the ones before it.

  tools/opponent/measure.py [--sim build/sim/rindel-sim] [--rounds 200] [--tries 20]
"""
import argparse
import json
import random
import re
import statistics
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
ROUND_MS = 600000      # a round still going after this long counts as a draw
DIALOG_MS = 2000


def run_sim(sim, lines):
    out = subprocess.run([sim], input="\n".join(lines) + "\n", capture_output=True, text=True, check=False)
    if out.returncode != 0:
        sys.exit(f"rindel-sim failed: {out.stderr}")
    return [json.loads(line) for line in out.stdout.splitlines()]


def random_keys(rng, keys, until_ms):
    """A person pressing any of their keys at random moments."""
    lines, t = [], 0
    while True:
        gap = rng.randint(50, 800)
        if t + gap >= until_ms:
            lines.append(f"wait {until_ms - t}")
            return lines
        t += gap
        lines += [f"wait {gap}", f"key {rng.choice(keys)}"]


def versus(sim, first, second, rounds, seed):
    """Rounds won by side A (`first`) against side B (`second`).

    A side is a level 1..3, "idle" (its keys are never pressed) or "random"."""
    rng = random.Random(seed)
    lines = ["wait 500", "mode versus", f"dialogs {DIALOG_MS}", f"cpuseed {seed}", f"cpu A {first}"]
    if second in ("1", "2", "3"):
        lines.append(f"cpu B {second}")
    for k in range(rounds):
        lines.append(f"stage {k % 14 + 1}")
        if second == "random":
            lines += random_keys(rng, "456", ROUND_MS)
        else:
            lines.append(f"wait {ROUND_MS}")
        lines.append("print")
    won = lost = drawn = 0
    before = (0, 0)
    for p in run_sim(sim, lines):
        v = p["versus"]
        now = (v["A"]["winCount"], v["B"]["winCount"])
        if now[0] > before[0]:
            won += 1
        elif now[1] > before[1]:
            lost += 1
        else:
            drawn += 1
        before = now
    return won, lost, drawn


def stage_data():
    text = (ROOT / "core/stages/stages.cpp").read_text()
    body = text[text.index("kStageQueues"):]
    rows = [list(map(int, m.split(","))) for m in re.findall(r"\{\s*([0-9][0-9,\s]*)\}", body)]
    return [rows[i * 6:(i + 1) * 6] for i in range(14)]


def training(sim, stage, queues, tries, seed):
    norm, time = 1500 + 300 * (stage - 1), 95 - 5 * (stage - 1)
    lines = ["wait 500", "mode training", f"dialogs {DIALOG_MS}", "open st15sl"]
    for s in range(6):
        for p in range(8):
            lines.append(f"edit pa{s + 1}{p + 1} {queues[s][p]}")
    lines += [f"edit psc {norm}", f"edit ptm {time}", "ok", "cpu A 3"]
    for k in range(tries):
        lines += [f"cpuseed {seed + k}", "stage 15", f"wait {ROUND_MS}", "print"]
    wins, scores, times, before, start = 0, [], [], 0, 500
    for p in run_sim(sim, lines):
        a = p["training"]["A"]
        if a["winCount"] > before:
            wins += 1
            won_at = [e["t"] for e in p["events"] if e["event"] == "dialog" and e["form"] == "SwForm"]
            times.append((won_at[0] - start) / 1000)
        before = a["winCount"]
        scores.append(a["score"])
        start = p["t"]
    return wins, statistics.median(scores), norm, statistics.median(times) if times else None


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--sim", default=str(ROOT / "build/sim/rindel-sim"))
    ap.add_argument("--rounds", type=int, default=200)
    ap.add_argument("--tries", type=int, default=20)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--skip-training", action="store_true")
    args = ap.parse_args()

    print(f"versus, {args.rounds} rounds per pairing on stages 1-14 (draw: still going after {ROUND_MS // 1000} s)")
    print(f"{'pairing':<28}{'won':>6}{'lost':>6}{'draw':>6}{'share':>9}  goal")
    pairings = [("3", "1", 80), ("2", "1", 65), ("1", "idle", 100), ("3", "random", 95), ("3", "2", None)]
    for first, second, goal in pairings:
        won, lost, drawn = versus(args.sim, first, second, args.rounds, args.seed)
        share = 100.0 * won / max(1, won + lost + drawn)
        name = f"level {first} vs " + (f"level {second}" if second.isdigit() else second)
        verdict = "" if goal is None else f">= {goal}% " + ("ok" if share >= goal else "MISSED")
        print(f"{name:<28}{won:>6}{lost:>6}{drawn:>6}{share:>8.1f}%  {verdict}")
    if args.skip_training:
        return
    print(f"\ntraining with level 3, {args.tries} seeded tries per stage")
    print(f"{'stage':<7}{'won':>8}{'median score':>14}{'norm':>7}{'drop every':>12}{'median s to win':>17}")
    for n, queues in enumerate(stage_data(), start=1):
        wins, median, norm, to_win = training(args.sim, n, queues, args.tries, args.seed)
        win_time = "-" if to_win is None else f"{to_win:.0f}"
        print(f"{n:<7}{wins:>4}/{args.tries:<3}{median:>14.0f}{norm:>7}{95 - 5 * (n - 1):>10} s{win_time:>17}")


if __name__ == "__main__":
    main()
