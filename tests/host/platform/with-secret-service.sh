#!/usr/bin/env bash
# Runs a command with a throw-away HOME (and XDG folders), and either inside a private D-Bus
# session with an unlocked Secret Service (gnome-keyring), or with no session bus at all.
#   with-secret-service.sh --secret-service COMMAND...
#   with-secret-service.sh --no-bus COMMAND...
set -euo pipefail

mode="${1:?--secret-service or --no-bus}"
shift

if [ "$mode" = "--inside" ]; then
    # Fed an empty password line on stdin, the daemon creates and unlocks the login keyring
    # without asking anyone.
    echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec "$@"
fi

home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT
export HOME="$home"
export XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
export XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state"
export XDG_RUNTIME_DIR="$home/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# No X display: nothing may auto-launch a bus through it.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL

case "$mode" in
--secret-service)
    dbus-run-session -- "$0" --inside "$@"
    ;;
--no-bus)
    "$@"
    ;;
*)
    echo "unknown mode $mode" >&2
    exit 2
    ;;
esac
