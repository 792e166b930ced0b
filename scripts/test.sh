#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless: once in a normal tree and once
# with AddressSanitizer and UndefinedBehaviorSanitizer, then every fuzz target with clang for
# CORVANE_FUZZ_SECONDS each (60 by default). `--quick` skips the sanitizer and fuzz trees.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

# The hub's independent peer (pinned JavaScript client) goes into each build tree that runs it.
if [ "${1:-}" = "--quick" ]; then
    bash scripts/setup.sh --hub-peer build
else
    bash scripts/setup.sh --hub-peer build --hub-peer build-sanitize
fi

export QT_QPA_PLATFORM=offscreen
export QT_QUICK_BACKEND=software
jobs=$(nproc)

bash scripts/build.sh build
(cd build && ctest --output-on-failure --parallel "$jobs" --timeout 300)

if [ "${1:-}" != "--quick" ]; then
    export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1
    export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
    # Unoptimised with line tables only: the sanitizers find the same faults, and this tree
    # compiles in a third of the time an optimised one with full debug information takes.
    bash scripts/build.sh build-sanitize -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_BENCH=OFF \
        -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O0 -g1"
    (cd build-sanitize && ctest --output-on-failure --parallel "$jobs" --timeout 600)
fi

# libFuzzer targets for the parsers of outside input, each given a real run. Without clang this
# stage fails rather than passing with nothing run.
if [ "${1:-}" != "--quick" ]; then
    bash scripts/fuzz.sh --ci "${CORVANE_FUZZ_SECONDS:-60}"
fi
