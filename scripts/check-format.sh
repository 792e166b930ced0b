#!/usr/bin/env bash
# Fails when a C++ file of the repository differs from what clang-format makes of it with the
# repository's .clang-format. `--fix` rewrites the files instead.
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--fix" ]; then
    clang-format -i "${files[@]}"
    exit 0
fi
if ! clang-format --dry-run --Werror "${files[@]}" 2>/tmp/corvane-format.$$; then
    grep -E '^[^ ].*: (error|warning):' /tmp/corvane-format.$$ | cut -d: -f1 | sort -u |
        sed 's/^/format: not clang-formatted: /'
    rm -f /tmp/corvane-format.$$
    echo "format: run scripts/check-format.sh --fix"
    exit 1
fi
rm -f /tmp/corvane-format.$$
echo "format: all files clang-formatted"
