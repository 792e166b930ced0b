#!/usr/bin/env bash
# Configures (once) and builds one tree.
#   scripts/build.sh BUILD_DIR [cmake configure arguments] [--target TARGET ...]
# Without --target it builds everything.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
shift || true
configure=()
targets=()
while [ $# -gt 0 ]; do
    if [ "$1" = "--target" ]; then
        shift
        targets=("$@")
        break
    fi
    configure+=("$1")
    shift
done
if [ ! -f "$dir/build.ninja" ]; then
    cmake -S "$root" -B "$dir" -G Ninja "${configure[@]}"
fi
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$dir" --parallel "$(nproc)" --target "${targets[@]}"
else
    cmake --build "$dir" --parallel "$(nproc)"
fi
