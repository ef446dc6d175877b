#!/usr/bin/env python3
"""Compares the search speed of two builds of vorlane-bench, side by side.

    bench/compare.py [--depth D] [--runs N] [--windows] A B

A and B are each a vorlane-bench binary (a .exe runs under Wine), a quoted
command line (e.g. "wine build/windows/bench/vorlane-bench.exe"), or a git
commit, which is built with the release preset (the windows preset with
--windows) in a copy under /tmp/vorlane-compare that later runs reuse.

The two run alternately (A B B A A B ...), so that the load of a shared
machine falls on both alike. Prints min/median/max nodes/s of each, the
ratio of the medians (B/A) and the median of the rounds' ratios; exits 1 if
any run's signature line differs from the others', 2 if a build or run fails.
"""

import argparse
import os
import re
import shlex
import shutil
import statistics
import subprocess
import sys

CACHE = "/tmp/vorlane-compare"
REPO = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def fail(message):
    print(f"compare: {message}", file=sys.stderr)
    sys.exit(2)


def wine():
    for name in (os.environ.get("WINE"), "wine", "wine64", "/usr/lib/wine/wine64"):
        if name and shutil.which(name):
            return shutil.which(name)
    fail("no wine found (set WINE)")


def run_quiet(args, log, cwd):
    with open(log, "w") as out:
        if subprocess.run(args, stdout=out, stderr=subprocess.STDOUT, cwd=cwd).returncode != 0:
            fail(f"'{' '.join(args)}' failed, see {log}")


def build_commit(rev, windows, jobs):
    """Builds a commit's vorlane-bench outside the work tree; returns its path."""
    sha = subprocess.run(["git", "-C", REPO, "rev-parse", "--verify", "--quiet", rev + "^{commit}"],
                         capture_output=True, text=True).stdout.strip()
    if not sha:
        fail(f"'{rev}' is neither a file nor a commit")
    preset = "windows" if windows else "release"
    source = os.path.join(CACHE, sha)
    binary = os.path.join(source, "build", preset, "bench",
                          "vorlane-bench.exe" if windows else "vorlane-bench")
    if os.path.exists(binary):
        return binary
    if not os.path.isdir(source):
        # A plain export: no worktree entry left behind in the repository.
        os.makedirs(source + ".part", exist_ok=True)
        archive = subprocess.Popen(["git", "-C", REPO, "archive", sha], stdout=subprocess.PIPE)
        subprocess.run(["tar", "-x", "-C", source + ".part"], stdin=archive.stdout, check=True)
        if archive.wait() != 0:
            fail(f"git archive {sha} failed")
        os.rename(source + ".part", source)
    print(f"building {rev} ({sha[:10]}, {preset}) in {source}", file=sys.stderr)
    log = os.path.join(source, f"build-{preset}.log")
    run_quiet(["cmake", "--preset", preset], log, source)
    run_quiet(["cmake", "--build", "--preset", preset, f"-j{jobs}", "--target", "vorlane-bench"],
              log + ".build", source)
    return binary


def command_of(build, windows, jobs):
    if os.path.isfile(build):
        path = os.path.abspath(build)
    elif " " in build:
        words = shlex.split(build)
        if words[0] == "wine":
            words[0] = wine()
        return words
    else:
        path = build_commit(build, windows, jobs)
    return [wine(), path] if path.endswith(".exe") else [path]


def run_bench(command, depth):
    env = dict(os.environ, WINEDEBUG="-all")
    done = subprocess.run(command + [str(depth)], capture_output=True, text=True, env=env)
    if done.returncode != 0:
        fail(f"'{' '.join(command)} {depth}' exited with {done.returncode}:\n{done.stderr}")
    total = re.search(r"^total nodes (\d+)\s+time ([\d.]+) ms", done.stdout, re.M)
    signature = re.search(r"^signature .*$", done.stdout, re.M)
    if not total or not signature:
        fail(f"no totals or signature in the output of '{' '.join(command)}'")
    nodes, ms = int(total.group(1)), float(total.group(2))
    return nodes * 1000.0 / ms, signature.group(0).strip()


def main():
    parser = argparse.ArgumentParser(
        description="Runs two vorlane-bench builds alternately and compares their nodes/s.")
    parser.add_argument("a", help="binary, command line or git commit (the base)")
    parser.add_argument("b", help="binary, command line or git commit (the candidate)")
    parser.add_argument("--depth", type=int, default=8, help="bench depth (default 8)")
    parser.add_argument("--runs", type=int, default=5, help="runs of each (default 5)")
    parser.add_argument("--windows", action="store_true",
                        help="build commits with the windows preset and run them under Wine")
    parser.add_argument("--jobs", type=int, default=2, help="build jobs (default 2)")
    args = parser.parse_args()
    if args.runs < 1:
        fail("--runs must be at least 1")

    builds = [(build, command_of(build, args.windows, args.jobs)) for build in (args.a, args.b)]
    rates = [[], []]
    signatures = [set(), set()]
    for run in range(args.runs):
        order = (0, 1) if run % 2 == 0 else (1, 0)
        for i in order:
            rate, signature = run_bench(builds[i][1], args.depth)
            rates[i].append(rate)
            signatures[i].add(signature)
            print(f"run {run + 1}/{args.runs} {'AB'[i]}  nodes/s {rate:10.0f}  {signature}",
                  file=sys.stderr, flush=True)

    for i, (build, _) in enumerate(builds):
        r = rates[i]
        print(f"{'AB'[i]} {build}\n  nodes/s  min {min(r):10.0f}"
              f"  median {statistics.median(r):10.0f}  max {max(r):10.0f}"
              f"  ({len(r)} runs, depth {args.depth})")
    ratio = statistics.median(rates[1]) / statistics.median(rates[0])
    # Each round's two runs share the load of their moment: a second view.
    paired = statistics.median(b / a for a, b in zip(*rates))
    print(f"ratio of medians B/A: {ratio:.3f}  (median of the rounds' ratios: {paired:.3f})")
    every = signatures[0] | signatures[1]
    if len(every) != 1:
        print("SIGNATURES DIFFER:")
        for i in (0, 1):
            for s in sorted(signatures[i]):
                print(f"  {'AB'[i]}: {s}")
        sys.exit(1)
    print(f"same {every.pop()}")


if __name__ == "__main__":
    main()
