#!/usr/bin/env python3
"""REST message post throughput of corvane-service on loopback.

Starts the built service in memory on a free port, signs in a user, and posts messages to
one text channel from N keep-alive client connections (threads), then reports posts per
second and latency percentiles. Usage:
    bench/service/post_throughput.py [build/service/corvane-service] [--messages 2000] [--clients 4]
"""
import argparse
import http.client
import json
import re
import subprocess
import sys
import threading
import time


def request(conn, method, path, body=None, token=None):
    headers = {"Content-Type": "application/json"}
    if token:
        headers["Authorization"] = "Bearer " + token
    conn.request(method, "/api" + path, body=json.dumps(body) if body is not None else None, headers=headers)
    reply = conn.getresponse()
    data = reply.read()
    return reply.status, (json.loads(data) if data else None)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("binary", nargs="?", default="build/service/corvane-service")
    parser.add_argument("--messages", type=int, default=2000)
    parser.add_argument("--clients", type=int, default=4)
    args = parser.parse_args()

    service = subprocess.Popen([args.binary, "--memory", "--port", "0"], stdout=subprocess.PIPE, text=True)
    try:
        line = service.stdout.readline()
        port = int(re.search(r":(\d+)\s*$", line).group(1))
        conn = http.client.HTTPConnection("127.0.0.1", port)
        legal = [{"slug": d["slug"], "version": d["version"]} for d in request(conn, "GET", "/legal/catalog")[1]["documents"]]
        status, session = request(conn, "POST", "/auth/register", {
            "username": "bench", "email": "bench@example.test", "password": "bench password", "acceptedLegalDocuments": legal})
        assert status == 200, session
        token = session["accessToken"]
        server = request(conn, "POST", "/servers", {"name": "Bench"}, token)[1]
        channel = next(c for c in request(conn, "GET", "/servers/%s/channels" % server["id"], token=token)[1] if c["type"] == "text")

        per_client = args.messages // args.clients
        latencies = []
        lock = threading.Lock()
        failures = []

        def worker(index):
            c = http.client.HTTPConnection("127.0.0.1", port)
            own = []
            for i in range(per_client):
                started = time.perf_counter()
                status, _ = request(c, "POST", "/channels/%s/messages" % channel["id"], {"content": "message %d-%d" % (index, i)}, token)
                own.append(time.perf_counter() - started)
                if status != 201:
                    failures.append(status)
            with lock:
                latencies.extend(own)

        threads = [threading.Thread(target=worker, args=(i,)) for i in range(args.clients)]
        started = time.perf_counter()
        for t in threads:
            t.start()
        for t in threads:
            t.join()
        elapsed = time.perf_counter() - started
        latencies.sort()
        total = len(latencies)
        print("posts: %d with %d clients in %.2f s: %.0f posts/s" % (total, args.clients, elapsed, total / elapsed))
        print("latency ms: p50 %.2f  p95 %.2f  p99 %.2f  max %.2f" % tuple(
            1000 * latencies[min(total - 1, int(q * total))] for q in (0.5, 0.95, 0.99, 1.0)))
        if failures:
            print("failed posts:", len(failures), "statuses", sorted(set(failures)))
            return 1
        return 0
    finally:
        service.terminate()
        service.wait()


if __name__ == "__main__":
    sys.exit(main())
