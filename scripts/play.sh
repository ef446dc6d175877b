#!/usr/bin/env bash
# Builds the release preset and starts vorlane-play: a game against the engine
# when standard input is a terminal, else the engine against itself. Options
# go to vorlane-play (--help lists them). With --web first it starts the web
# board vorlane-web instead, and the other options go to it. With --static
# [--port N] it builds the in-browser site (the engine in WebAssembly) and
# serves its files on this machine, as any static host would.
set -euo pipefail
# File options (--save, --review) name files from where the script was started.
here=$PWD
cd "$(dirname "$0")/.."
root=$PWD

if [ "${1:-}" = --static ]; then
    shift
    port=8000
    if [ $# -gt 0 ]; then
        if [ $# -ne 2 ] || [ "$1" != --port ] || ! [[ $2 =~ ^[0-9]+$ ]] || [ "$2" -gt 65535 ]; then
            echo "usage: scripts/play.sh --static [--port N]" >&2
            exit 2
        fi
        port=$2
    fi
    scripts/install-missing.sh cmake ninja-build clang-14 lld-14 llvm-14 wasi-libc libc++-14-dev-wasm32 \
        libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 binaryen nlohmann-json3-dev python3
    cmake --preset wasm >/dev/null
    cmake --build --preset wasm --target site
    echo "Open http://127.0.0.1:$port/ (the site is build/wasm/site; Ctrl-C ends the server)"
    exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$root/build/wasm/site"
fi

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
