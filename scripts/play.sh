#!/usr/bin/env bash
# Builds the release preset and starts vorlane-play: a game against the engine
# when standard input is a terminal, else the engine against itself. Options
# go to vorlane-play (--help lists them).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-missing.sh cmake ninja-build g++ libgtest-dev libbenchmark-dev
cmake --preset release >/dev/null
cmake --build --preset release --target vorlane-play
exec build/release/vorlane-play "$@"
