#!/usr/bin/env bash
# Runs every test: the C++ format check (clang-format 14, the root
# .clang-format), then release, then AddressSanitizer + UndefinedBehaviorSanitizer,
# then ThreadSanitizer builds, then 45 seconds of each of the two libFuzzer
# targets, then the Windows build with its bench signature and the protocol
# tests under Wine, then the WASI build with its bench signature and the
# protocol tests under node, then the release archives of the release and
# Windows builds, unpacked and run (scripts/release.sh --from-builds). CI
# (.ci/run) runs exactly this.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-missing.sh cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev clang \
    libclang-rt-14-dev g++-mingw-w64-x86-64-posix wine64 unzip binutils binutils-mingw-w64-x86-64 \
    libcpp-httplib-dev libboost-dev nlohmann-json3-dev nodejs chromium chromium-driver python3-selenium \
    python3-numpy python3-matplotlib clang-format \
    lld-14 llvm-14 wasi-libc libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 binaryen
find . -path ./build -prune -o \( -name '*.cpp' -o -name '*.h' \) -print0 | xargs -0 clang-format --dry-run -Werror
cmake --workflow --preset release && cmake --workflow --preset asan && cmake --workflow --preset tsan && cmake --workflow --preset fuzz && cmake --workflow --preset windows && ctest --preset wine && cmake --workflow --preset wasm && ctest --preset wasm-protocol && scripts/release.sh --from-builds
