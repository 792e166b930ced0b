#!/usr/bin/env bash
# Whole-process figures of the client: time from launch to its first mapped window, and its
# resident memory 5 s later at idle. Each run gets a fresh HOME and runtime folder, under a
# private X server. Usage: bench/host/startup.sh [path/to/corvane] [runs]
# Targets on a 2-core machine: median start-up at most 400 ms, idle RSS at most 70 MB.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
client=${1:-"$root/build/host/corvane"}
runs=${2:-7}
idle_seconds=${CORVANE_BENCH_IDLE_SECONDS:-5}
[ -x "$client" ] || { echo "startup: no client at $client (build the corvane target)" >&2; exit 1; }
for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || { echo "startup: $tool is missing" >&2; exit 1; }
done

display_num=$(for n in $(seq 140 200); do [ -e /tmp/.X11-unix/X$n ] || { echo $n; break; }; done)
Xvfb ":$display_num" -screen 0 1920x1080x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
scratch=$(mktemp -d)
client_pid=
cleanup() {
    [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null && wait "$client_pid" 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT INT TERM
export DISPLAY=":$display_num"
for _ in $(seq 1 100); do [ -e "/tmp/.X11-unix/X$display_num" ] && break; sleep 0.05; done

now_ns() { date +%s%N; }
startups=()
rss_values=()
for run in $(seq 1 "$runs"); do
    home="$scratch/home-$run"
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
    start=$(now_ns)
    HOME="$home" XDG_RUNTIME_DIR="$home/runtime" "$client" >"$scratch/log-$run" 2>&1 &
    client_pid=$!
    mapped=
    for _ in $(seq 1 4000); do
        if xdotool search --onlyvisible --pid "$client_pid" >/dev/null 2>&1; then
            mapped=$(now_ns)
            break
        fi
        kill -0 "$client_pid" 2>/dev/null || break
    done
    if [ -z "$mapped" ]; then
        echo "startup: run $run: no window appeared; log:" >&2
        cat "$scratch/log-$run" >&2
        exit 1
    fi
    startup_ms=$(((mapped - start) / 1000000))
    sleep "$idle_seconds"
    rss_kb=$(awk '/^Rss:/ { print $2 }' "/proc/$client_pid/smaps_rollup")
    kill "$client_pid"
    wait "$client_pid" 2>/dev/null || true
    client_pid=
    startups+=("$startup_ms")
    rss_values+=("$rss_kb")
    printf 'run %d: window after %d ms, idle RSS %.1f MB\n' "$run" "$startup_ms" "$(echo "$rss_kb / 1024" | bc -l)"
done

median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
startup_median=$(median "${startups[@]}")
rss_median_kb=$(median "${rss_values[@]}")
rss_max_kb=$(printf '%s\n' "${rss_values[@]}" | sort -n | tail -1)
printf 'median start-up to first mapped window: %s ms (target 400 ms)\n' "$startup_median"
printf 'idle RSS after %s s: median %.1f MB, max %.1f MB (target 70 MB)\n' "$idle_seconds" \
    "$(echo "$rss_median_kb / 1024" | bc -l)" "$(echo "$rss_max_kb / 1024" | bc -l)"
