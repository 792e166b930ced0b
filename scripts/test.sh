#!/usr/bin/env bash
# Sets up, builds and runs the whole test suite headless: once in a normal tree and once
# with AddressSanitizer and UndefinedBehaviorSanitizer. `--quick` skips the sanitizer tree.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh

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
