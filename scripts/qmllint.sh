#!/usr/bin/env bash
# Lints every QML module of the interface with qmllint (the targets qt_add_qml_module makes,
# gathered in all_qmllint). The levels come from client/.qmllint.ini: unqualified access,
# imports that do not resolve and unused imports are errors, so any of them fails this script.
# First, every text of the views must be shown as plain text (scripts/check-plain-text.py).
# Usage: scripts/qmllint.sh [BUILD_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
dir=${1:-"$root/build"}
python3 "$root/scripts/check-plain-text.py" "$root/client"
# -k 0: report every module's findings, not only the first failing one's.
cmake --build "$dir" --target all_qmllint -- -k 0
