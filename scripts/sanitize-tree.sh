#!/usr/bin/env bash
# Configures (once) and builds the checking tree, build-sanitize: clang, AddressSanitizer and
# UndefinedBehaviorSanitizer, unoptimised with line tables, and the libFuzzer targets, which
# need clang. One tree serves the sanitizer run of the test suite and the fuzz runs, so CI
# compiles the project twice (normal and checked), not three times.
#
#   scripts/sanitize-tree.sh [TARGET ...]   builds the given targets, or everything
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# Without clang there are neither fuzz targets nor this tree, and a run that quietly did
# nothing would pass.
if ! command -v clang >/dev/null || ! command -v clang++ >/dev/null; then
    echo "sanitize-tree: clang and clang++ are needed (scripts/setup.sh installs them)" >&2
    exit 1
fi

build=build-sanitize
if [ ! -f "$build/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$build" -G Ninja -DCORVANE_SANITIZE=ON \
        -DCORVANE_BUILD_FUZZERS=ON -DCORVANE_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug \
        "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1"
fi
if ! grep -q '^CMAKE_CXX_COMPILER:FILEPATH=.*clang' "$build/CMakeCache.txt"; then
    echo "sanitize-tree: $build was configured without clang; remove it and run again" >&2
    exit 1
fi
if [ $# -gt 0 ]; then
    cmake --build "$build" --parallel "$(nproc)" --target "$@"
else
    cmake --build "$build" --parallel "$(nproc)"
fi
