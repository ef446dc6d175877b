#!/usr/bin/env bash
# Writes the release archives to dist/: vorlane-VERSION-windows-x64.zip,
# vorlane-VERSION-linux-x86_64.tar.gz and their SHA256SUMS, then checks them
# (scripts/check-release.sh). It first builds and tests the release and
# windows presets from scratch; --from-builds packs those builds as they
# are (brought up to date), as scripts/test.sh does after testing them.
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
        g++-mingw-w64-x86-64-posix wine64 unzip
    [ -z "$(git status --porcelain 2>/dev/null)" ] ||
        echo "release.sh: uncommitted changes; the version will say -dirty" >&2
    for preset in release windows; do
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
(cd dist && sha256sum vorlane-* >SHA256SUMS)

scripts/check-release.sh dist build/release/release-programs.txt
ls -l dist
