#!/usr/bin/env bash
# Builds the release preset and starts vorlane-play: a game against the engine
# when standard input is a terminal, else the engine against itself. Options
# go to vorlane-play (--help lists them). With --web first it starts the web
# board vorlane-web instead, and the other options go to it.
set -euo pipefail
# File options (--save, --review) name files from where the script was started.
here=$PWD
cd "$(dirname "$0")/.."
root=$PWD

scripts/install-missing.sh cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev \
    libcpp-httplib-dev libboost-dev nlohmann-json3-dev
cmake --preset release >/dev/null
if [ "${1:-}" = --web ]; then
    shift
    cmake --build --preset release --target vorlane-web
    cd "$here"
    exec "$root/build/release/vorlane-web" "$@"
fi
cmake --build --preset release --target vorlane-play
cd "$here"
exec "$root/build/release/vorlane-play" "$@"
