#!/usr/bin/python3
"""Fits the curve from an engine score to the expected result of the side to
move, P = 1 / (1 + exp(-s / K)), on the CSV of vorlane-score-data (stdin, or
a file), and prints K, how well it fits, a calibration table, and what the
engine's own moves cost on that curve: the review marks a move only when it
gives away more than the engine's own noise.

s is read as the web page reads a search: the mean of its last two finished
depths, whose parities lean opposite ways, unless either is decided; then the
last depth stands alone. Decided positions are certain and stay out of the
fit. Results are the targets as they are: 1 a win, 0.5 a draw, 0 a loss.
"""
import argparse
import csv
import math
import re
import sys
from pathlib import Path

import numpy as np

ROOT = Path(__file__).resolve().parent.parent
HEADER = ["game", "rule", "ply", "side", "depth", "last", "before", "result"]
# Score bands of the calibration table, from the side to move.
BAND_EDGES = [-1500, -800, -400, -150, 150, 400, 800, 1500]
COST_PERCENTILES = [50, 90, 95, 99, 99.5]
# The review's inaccuracy, mistake and blunder: above this much of the
# engine's own moves.
THRESHOLD_PERCENTILES = [("inaccuracy", 95), ("mistake", 99), ("blunder", 99.7)]
# 1/K is searched within these bounds: K from 10 to a million.
SLOPE_BOUNDS = (1e-6, 0.1)


def die(message):
    sys.exit(f"fit_expected_result: {message}")


def score_constants():
    """DecisiveScore and ScoreLimit from manager/score.h, their one home."""
    text = (ROOT / "manager" / "score.h").read_text()
    found = {}
    for name in ("DecisiveScore", "ScoreLimit"):
        match = re.search(rf"constexpr int {name}\s*=\s*(\d+);", text)
        if not match:
            die(f"no {name} in manager/score.h")
        found[name] = int(match.group(1))
    return found["DecisiveScore"], found["ScoreLimit"]


DECISIVE_SCORE, SCORE_LIMIT = score_constants()


def decided(score):
    return DECISIVE_SCORE <= abs(score) < SCORE_LIMIT


def position_score(last, before):
    if before is None or decided(last) or decided(before):
        return last
    return math.floor((last + before) / 2 + 0.5)  # rounded as the page rounds


def read_positions(stream):
    """Rows as dicts with the score s; dies on anything malformed."""
    rows = csv.reader(stream)
    header = next(rows, None)
    if header is None:
        die("no data: the input is empty")
    if header != HEADER:
        die(f"the first line must be {','.join(HEADER)}, not {header}")
    positions, seen = [], set()
    for number, row in enumerate(rows, start=2):
        try:
            if len(row) != len(HEADER):
                raise ValueError(f"{len(row)} fields")
            game, rule, ply, side, depth, last = (int(v) for v in row[:6])
            before = int(row[6]) if row[6] != "" else None
            result = {"1": 1.0, "0.5": 0.5, "0": 0.0}[row[7]]
            if rule not in (0, 1) or side not in (0, 1) or ply < 0 or depth < 1:
                raise ValueError("rule, side, ply or depth out of range")
            if any(v is not None and abs(v) >= SCORE_LIMIT for v in (last, before)):
                raise ValueError("a score with no score")
        except (ValueError, KeyError) as error:
            die(f"line {number} is malformed ({error}): {','.join(row)}")
        # Runs merged without new game numbers would pair the wrong positions.
        if (game, ply) in seen:
            die(f"line {number} repeats game {game} ply {ply}: number the games apart")
        seen.add((game, ply))
        s = position_score(last, before)
        positions.append(dict(game=game, ply=ply, side=side, s=s, result=result,
                              decided=decided(s)))
    if not positions:
        die("no positions in the data")
    return positions


def expected(s, k):
    return 1 / (1 + np.exp(-np.asarray(s, dtype=float) / k))


def log_loss(p, y):
    p = np.clip(p, 1e-12, 1 - 1e-12)
    return float(-np.mean(y * np.log(p) + (1 - y) * np.log(1 - p)))


def fit_k(s, y):
    """The K of least log loss: a golden-section search on log(1/K), where the
    loss has one minimum (logistic regression with one slope)."""
    def loss(log_slope):
        return log_loss(expected(s, 1 / math.exp(log_slope)), y)

    low, high = (math.log(b) for b in SLOPE_BOUNDS)
    ratio = (math.sqrt(5) - 1) / 2
    for _ in range(100):
        a, b = high - ratio * (high - low), low + ratio * (high - low)
        if loss(a) < loss(b):
            high = b
        else:
            low = a
    slope = math.exp((low + high) / 2)
    at_bound = min(abs(slope / bound - 1) for bound in SLOPE_BOUNDS) < 1e-3
    return 1 / slope, at_bound


def band_name(low, high):
    if low == -math.inf:
        return f"< {high}"
    if high == math.inf:
        return f"> {low}"
    return f"{low}..{high}"


def calibration(s, y, k):
    edges = [-math.inf] + BAND_EDGES + [math.inf]
    print("calibration by score band (s from the side to move):")
    print(f"  {'band':<12}{'count':>7}{'predicted':>11}{'observed':>10}")
    for low, high in zip(edges, edges[1:]):
        inside = (s >= low) & (s < high)
        count = int(inside.sum())
        if count == 0:
            print(f"  {band_name(low, high):<12}{0:>7}{'-':>11}{'-':>10}")
            continue
        predicted = float(expected(s[inside], k).mean())
        print(f"  {band_name(low, high):<12}{count:>7}{predicted:>11.3f}"
              f"{float(y[inside].mean()):>10.3f}")


def move_costs(positions, k):
    """For each move from an open position whose next position was searched:
    the drop of the mover's expected result, the next position's read from
    the other side. A decided position is a certain 1 or 0."""
    def value(p):
        return (1.0 if p["s"] > 0 else 0.0) if p["decided"] else float(expected(p["s"], k))

    at = {(p["game"], p["ply"]): p for p in positions}
    costs = []
    for p in positions:
        after = at.get((p["game"], p["ply"] + 1))
        if p["decided"] or after is None or after["side"] == p["side"]:
            continue
        costs.append(value(p) - (1 - value(after)))
    return np.array(costs)


def report_costs(costs):
    if costs.size == 0:
        print("no move from an open position to a searched one: no cost distribution")
        return
    print(f"cost of the engine's own moves (the mover's expected result lost), "
          f"{costs.size} moves from open positions:")
    print("  " + "  ".join(f"p{q:g} {np.percentile(costs, q):.4f}" for q in COST_PERCENTILES)
          + f"  mean {costs.mean():.4f}  max {costs.max():.4f}")
    print("suggested thresholds: " + ", ".join(
        f"{name} {np.percentile(costs, q):.2f} (p{q:g})" for name, q in THRESHOLD_PERCENTILES))


def draw_curve(s, y, k, path, quick):
    import matplotlib
    matplotlib.use("Agg")
    import matplotlib.pyplot as plt

    span = max(1500.0, float(np.percentile(np.abs(s), 99)))
    edges = np.linspace(-span, span, 13 if quick else 31)
    figure, axes = plt.subplots(figsize=(9, 5.5))
    grid = np.linspace(-span, span, 400)
    axes.plot(grid, expected(grid, k), color="tab:blue", label=f"1 / (1 + exp(-s / {k:.0f}))")
    for low, high in zip(edges, edges[1:]):
        inside = (s >= low) & (s < high)
        count = int(inside.sum())
        if count == 0:
            continue
        middle, rate = (low + high) / 2, float(y[inside].mean())
        axes.scatter(middle, rate, s=8 + 4 * math.sqrt(count), color="tab:orange",
                     alpha=0.8, zorder=3)
        axes.annotate(str(count), (middle, rate), textcoords="offset points", xytext=(0, 7),
                      ha="center", fontsize=7)
    axes.scatter([], [], color="tab:orange", label="observed result in a score bin (count)")
    axes.set_xlim(-span, span)
    axes.set_ylim(-0.05, 1.05)
    axes.axhline(0.5, color="grey", linewidth=0.5)
    axes.axvline(0, color="grey", linewidth=0.5)
    axes.set_xlabel("score s of the side to move (mean of the last two depths)")
    axes.set_ylabel("expected result of the side to move")
    axes.set_title(f"Expected result from the engine's score: K = {k:.0f}, {s.size} positions")
    axes.legend(loc="upper left")
    path.parent.mkdir(parents=True, exist_ok=True)
    figure.savefig(path, dpi=60 if quick else 110, bbox_inches="tight")
    plt.close(figure)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("csv", nargs="?", help="the data; stdin when left out")
    parser.add_argument("--png", type=Path, default=ROOT / "docs" / "expected-result.png",
                        help="where the picture goes (default docs/expected-result.png)")
    parser.add_argument("--quick", action="store_true",
                        help="a small, coarse picture, for a check on a few games")
    args = parser.parse_args()

    if args.csv:
        with open(args.csv, newline="") as stream:
            positions = read_positions(stream)
    else:
        positions = read_positions(sys.stdin)
    games = len({p["game"] for p in positions})
    open_positions = [p for p in positions if not p["decided"]]
    if not open_positions:
        die("every position is decided: nothing to fit")
    s = np.array([p["s"] for p in open_positions], dtype=float)
    y = np.array([p["result"] for p in open_positions])

    k, at_bound = fit_k(s, y)
    print(f"positions {len(positions)} in {games} games; fitted on {s.size}, "
          f"{len(positions) - s.size} decided left out")
    print(f"K = {k:.1f}")
    if at_bound:
        print("  (K at the bound of its search: too little data to place it)")
    print(f"log loss per position {log_loss(expected(s, k), y):.4f} "
          f"(0.5 for every position: {math.log(2):.4f})")
    calibration(s, y, k)
    report_costs(move_costs(positions, k))
    draw_curve(s, y, k, args.png, args.quick)
    print(f"picture: {args.png}")


if __name__ == "__main__":
    main()
