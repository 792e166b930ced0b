#!/usr/bin/env bash
# Launch to the signed-in main view with its servers shown, and idle memory there, against the
# local service with the demo data. Usage: bench/host/main_view_startup.sh [client] [runs]
# Targets on a 2-core machine: at most 800 ms to the servers, at most 90 MB idle.
# The client is built for the service at 127.0.0.1:8787, so that port must be free.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)

if [ "${1:-}" = "--inside" ]; then
    shift
    # An empty password line creates and unlocks the login keyring without asking anyone.
    echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null
    exec python3 "$root/bench/host/main_view_startup.py" "$@"
fi

client=${1:-"$root/build/host/corvane"}
runs=${2:-7}
service="$root/build/service/corvane-service"
for program in "$client" "$service"; do
    [ -x "$program" ] || { echo "main-view start-up: missing $program (build it first)" >&2; exit 1; }
done
for tool in Xvfb dbus-run-session gnome-keyring-daemon python3; do
    command -v "$tool" >/dev/null || { echo "main-view start-up: $tool is missing" >&2; exit 1; }
done

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM

display_num=$(for n in $(seq 140 200); do [ -e /tmp/.X11-unix/X$n ] || { echo $n; break; }; done)
Xvfb ":$display_num" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display_num"
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$display_num" ] && break; sleep 0.05; done

"$service" --data-dir "$scratch/service" --seed demo >"$scratch/service.log" 2>&1 &
pids+=($!)
for _ in $(seq 1 100); do grep -q "listening" "$scratch/service.log" && break; sleep 0.1; done
grep -q "listening" "$scratch/service.log" || { cat "$scratch/service.log" >&2; exit 1; }

export HOME="$scratch/home"
export XDG_DATA_HOME="$HOME/.local/share" XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache" XDG_RUNTIME_DIR="$HOME/runtime"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
unset DBUS_SESSION_BUS_ADDRESS GNOME_KEYRING_CONTROL
dbus-run-session -- "$0" --inside "$client" "http://127.0.0.1:8787" "$scratch" "$runs"
