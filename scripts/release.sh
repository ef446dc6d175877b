#!/usr/bin/env bash
# Writes the release archives to dist/: vorlane-VERSION-windows-x64.zip,
# vorlane-VERSION-linux-x86_64.tar.gz, vorlane-VERSION-web.zip (the
# in-browser site, its files at the top) and their SHA256SUMS, then checks
# them (scripts/check-release.sh). It first builds and tests the release,
# windows and wasm presets from scratch; --from-builds packs those builds as
# they are (brought up to date), as scripts/test.sh does after testing them.
set -euo pipefail
cd "$(dirname "$0")/.."

case "${1:-}" in
"") from_builds=false ;;
--from-builds) from_builds=true ;;
*)
    echo "usage: scripts/release.sh [--from-builds]" >&2
    exit 2
    ;;
esac

if ! $from_builds; then
    scripts/install-missing.sh cmake ninja-build g++ pkg-config libgtest-dev libbenchmark-dev \
        libcpp-httplib-dev libboost-dev nlohmann-json3-dev \
        g++-mingw-w64-x86-64-posix wine64 unzip nodejs clang-14 lld-14 llvm-14 wasi-libc \
        libc++-14-dev-wasm32 libc++abi-14-dev-wasm32 libclang-rt-14-dev-wasm32 binaryen
    [ -z "$(git status --porcelain 2>/dev/null)" ] ||
        echo "release.sh: uncommitted changes; the version will say -dirty" >&2
    for preset in release windows wasm; do
        cmake --preset $preset --fresh
        cmake --build --preset $preset --clean-first
        ctest --preset $preset
    done
    ctest --preset wine
fi

rm -rf dist
mkdir dist
staging=$(mktemp -d)
trap 'rm -rf "$staging"' EXIT
for preset in release windows; do
    # Up to date, with the version of this commit, before packing.
    cmake --build --preset $preset >/dev/null
    (cd build/$preset && cpack -B "$staging/$preset" >/dev/null)
    mv "$staging/$preset"/vorlane-* dist/
done
# The site as a static host serves it: its files at the top of the zip.
cmake --build --preset wasm --target site vorlane_version_files >/dev/null
version=$(cat build/wasm/version/version.txt)
(cd build/wasm/site && cmake -E tar cf "$OLDPWD/dist/vorlane-$version-web.zip" --format=zip -- *)
(cd dist && sha256sum vorlane-* >SHA256SUMS)

scripts/check-release.sh dist build/release/release-programs.txt
ls -l dist
