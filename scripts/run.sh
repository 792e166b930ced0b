#!/usr/bin/env bash
# Sets up and builds Corvane, starts the local reference service with demo data, and opens the
# client. Without a display the client runs under a private X server and a screenshot of its
# window is saved. `--screenshot-only` exits after the screenshot instead of staying open.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

bash scripts/setup.sh
# The program and the local service; the tests and benchmarks are not needed to run it.
bash scripts/build.sh build --target corvane corvane-service

pids=()
# Stop in reverse order of start, so the client goes before its X server and the service.
cleanup() {
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap cleanup EXIT INT TERM

service=build/service/corvane-service
if [ -x "$service" ]; then
    data_dir=${CORVANE_DEMO_DATA:-"${XDG_DATA_HOME:-$HOME/.local/share}/corvane-service-demo"}
    mkdir -p "$data_dir"
    "$service" --data-dir "$data_dir" --seed demo &
    pids+=($!)
    for _ in $(seq 1 50); do
        (exec 3<>/dev/tcp/127.0.0.1/8787) 2>/dev/null && break
        sleep 0.2
    done
else
    echo "run: the local service is not built yet; starting the client alone"
fi

client=build/host/corvane
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ "${1:-}" != "--screenshot-only" ]; then
    "$client"
    exit $?
fi

# No display: a private X server with a session bus, then a screenshot of the window.
display_num=$(for n in $(seq 90 130); do [ -e /tmp/.X11-unix/X$n ] || { echo $n; break; }; done)
Xvfb ":$display_num" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
pids+=($!)
export DISPLAY=":$display_num"
for _ in $(seq 1 50); do [ -e "/tmp/.X11-unix/X$display_num" ] && break; sleep 0.1; done
if [ -z "${DBUS_SESSION_BUS_ADDRESS:-}" ]; then
    eval "$(dbus-launch --sh-syntax)"
    pids+=("$DBUS_SESSION_BUS_PID")
    # A Secret Service for the session's tokens, unlocked without asking (an empty password
    # line), as a desktop login would have it.
    if command -v gnome-keyring-daemon >/dev/null; then
        echo | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
    fi
fi

"$client" &
client_pid=$!
pids+=("$client_pid")
xdotool search --sync --onlyvisible --pid "$client_pid" >/dev/null
sleep 2
shot_dir=${CORVANE_SCREENSHOT_DIR:-"$root/build/screenshots"}
mkdir -p "$shot_dir"
shot="$shot_dir/corvane-$(date +%Y%m%d-%H%M%S).png"
import -display "$DISPLAY" -window root "$shot"
echo "run: no display here, so Corvane runs under Xvfb on $DISPLAY."
echo "run: screenshot of the window saved to $shot"
if [ "${1:-}" = "--screenshot-only" ]; then
    exit 0
fi
echo "run: Corvane keeps running; press Ctrl-C to stop it."
wait "$client_pid"
