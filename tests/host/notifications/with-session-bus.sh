#!/usr/bin/env bash
# Runs a command inside a private D-Bus session bus, or with no session bus at all.
#   with-session-bus.sh --session-bus COMMAND...
#   with-session-bus.sh --no-bus COMMAND...
set -euo pipefail

mode="${1:?--session-bus or --no-bus}"
shift

runtime="$(mktemp -d)"
trap 'rm -rf "$runtime"' EXIT
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
# No X display: nothing may auto-launch a bus through it, and no bus of the desktop is reached.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS

case "$mode" in
--session-bus)
    dbus-run-session -- "$@"
    ;;
--no-bus)
    "$@"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
