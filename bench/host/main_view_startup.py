#!/usr/bin/env python3
"""Whole-process figures of the signed-in client: time from launch to the first frame that
shows the user's servers (the session restored from the credential store, the server list and
the hub loaded from the local service), and resident memory idle in the main view afterwards.

Run it through main_view_startup.sh, which gives it a private X server, a session bus with an
unlocked Secret Service, a fresh HOME and the local service with the demo data. One priming run
signs in through a hand-off link (as the service's web site hands over a session); every
measured run then starts like a daily launch, from the stored session.
"""
import json
import os
import statistics
import subprocess
import sys
import time
import urllib.request

MARK = b"servers shown"


def api(origin, method, path, body=None, token=None):
    request = urllib.request.Request(origin + "/api" + path, method=method,
                                     data=json.dumps(body).encode() if body is not None else None)
    request.add_header("Content-Type", "application/json")
    if token:
        request.add_header("Authorization", "Bearer " + token)
    with urllib.request.urlopen(request, timeout=10) as reply:
        return json.loads(reply.read() or b"null")


def launch(client, args, log_path):
    log = open(log_path, "wb")
    env = dict(os.environ, QT_LOGGING_RULES="corvane.host.startup.debug=true")
    started = time.monotonic()
    process = subprocess.Popen([client, *args], stdout=log, stderr=subprocess.STDOUT, env=env)
    return process, started


def wait_for_mark(process, log_path, timeout_s):
    deadline = time.monotonic() + timeout_s
    while time.monotonic() < deadline:
        with open(log_path, "rb") as log:
            if MARK in log.read():
                return time.monotonic()
        if process.poll() is not None:
            return None
        time.sleep(0.002)
    return None


def rss_mb(pid):
    with open(f"/proc/{pid}/smaps_rollup") as rollup:
        for line in rollup:
            if line.startswith("Rss:"):
                return int(line.split()[1]) / 1024
    return 0.0


def stop(process):
    process.terminate()
    try:
        process.wait(5)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()


def main():
    client, origin, scratch = sys.argv[1], sys.argv[2], sys.argv[3]
    runs = int(sys.argv[4]) if len(sys.argv) > 4 else 7
    idle_s = float(os.environ.get("CORVANE_BENCH_IDLE_SECONDS", "5"))

    session = api(origin, "POST", "/auth/login", {"identifier": "ada", "password": "ada-demo-pass"})
    handoff = api(origin, "POST", "/auth/handoff", {}, session["accessToken"])
    priming_log = os.path.join(scratch, "priming.log")
    process, _ = launch(client, [f"corvane://auth?code={handoff['code']}"], priming_log)
    if wait_for_mark(process, priming_log, 60) is None:
        stop(process)
        sys.exit("main-view start-up: the priming sign-in never showed the servers; log:\n"
                 + open(priming_log, errors="replace").read())
    time.sleep(1)  # let the credential store finish writing
    stop(process)

    startups, memories = [], []
    for run in range(1, runs + 1):
        log_path = os.path.join(scratch, f"run-{run}.log")
        process, started = launch(client, [], log_path)
        shown = wait_for_mark(process, log_path, 30)
        if shown is None:
            stop(process)
            sys.exit(f"main-view start-up: run {run} never showed the servers; log:\n"
                     + open(log_path, errors="replace").read())
        time.sleep(idle_s)
        memory = rss_mb(process.pid)
        stop(process)
        startups.append((shown - started) * 1000)
        memories.append(memory)
        print(f"run {run}: servers shown after {startups[-1]:.0f} ms, idle RSS {memory:.1f} MB")

    print(f"median launch to servers shown: {statistics.median(startups):.0f} ms "
          f"(min {min(startups):.0f}, max {max(startups):.0f}; target 800 ms)")
    print(f"idle RSS in the main view after {idle_s:g} s: median {statistics.median(memories):.1f} MB, "
          f"max {max(memories):.1f} MB (target 90 MB)")


if __name__ == "__main__":
    main()
