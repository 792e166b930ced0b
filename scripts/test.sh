#!/usr/bin/env bash
# Sets up, builds, checks the format, the structure and the QML views, and runs the whole test
# suite headless.
#
#   scripts/test.sh           (CI) the program as shipped is built in the normal tree (GCC,
#                             optimised, warnings as errors); the suite runs in the checking
#                             tree (clang, AddressSanitizer with leak detection,
#                             UndefinedBehaviorSanitizer), then every fuzz target for
#                             CORVANE_FUZZ_SECONDS each (20 by default)
#   scripts/test.sh --quick   the suite in the normal tree only: the quick loop while working
#
# The suite runs once in CI: in the checking tree every test is also checked for memory
# faults, leaks and undefined behaviour, and a second run in the normal tree would double the
# build for little more.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

quick=false
[ "${1:-}" = "--quick" ] && quick=true

# The hub's independent peer (pinned JavaScript client) goes into the tree that runs the suite.
if $quick; then
    bash scripts/setup.sh --hub-peer build
else
    bash scripts/setup.sh --hub-peer build-sanitize
fi
bash scripts/check-format.sh

export QT_QPA_PLATFORM=offscreen
export QT_QUICK_BACKEND=software
jobs=$(nproc)

# Optimised with line tables: enough for every stack trace, and a third of the link time that
# full debug information costs across the test programs.
normal_flags="-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -g1 -DNDEBUG"
if $quick; then
    bash scripts/build.sh build "$normal_flags"
else
    # The program, the local service and the views' modules (for qmllint), not the tests.
    bash scripts/build.sh build "$normal_flags" --target corvane corvane-service
fi
# The static checks come before the tests: a failing one stops the run.
python3 scripts/check-structure.py build
bash scripts/qmllint.sh build
if $quick; then
    (cd build && ctest --no-tests=error --output-on-failure --parallel "$jobs" --timeout 300)
    exit 0
fi

# Leak detection is on; the suppressions may name only system libraries that keep what
# they allocate once for the whole process. Each test carries these options itself
# (corvane_add_test), with full unwinding for its suppressions; the fuzz runs and the
# service's own tests take them from here.
# Full unwinding on allocation: Qt is built without frame pointers, and a cut stack would
# miss the suppressions; ten frames reach them.
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:fast_unwind_on_malloc=0:malloc_context_size=10
export LSAN_OPTIONS="suppressions=$root/tests/lsan-suppressions.txt:print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# Unoptimised with line tables only: the sanitizers find the same faults, and the tree
# compiles in a fraction of the time an optimised one with full debug information takes.
bash scripts/sanitize-tree.sh
(cd build-sanitize && ctest --no-tests=error --output-on-failure --parallel "$jobs" \
    --timeout 600 -LE '^fuzz$')
# The libFuzzer targets for the parsers of outside input, each given a real run.
bash scripts/fuzz.sh --ci "${CORVANE_FUZZ_SECONDS:-20}"
