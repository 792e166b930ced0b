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
    bash scripts/build.sh build-sanitize -DCORVANE_SANITIZE=ON -DCORVANE_BUILD_BENCH=OFF
    (cd build-sanitize && ctest --output-on-failure --parallel "$jobs" --timeout 600)
fi
