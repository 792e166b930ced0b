#!/usr/bin/env bash
# Configures one tree and builds only the named targets.
# Usage: scripts/build-targets.sh BUILD_DIR "TARGET ..." [extra cmake arguments]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=$1
targets=$2
shift 2
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "$@"
fi
# shellcheck disable=SC2086 # the target list is meant to split into words
cmake --build "$dir" --parallel "$(nproc)" --target $targets
