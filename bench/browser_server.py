#!/usr/bin/env python3
"""Browser-mode server benchmark: answers per second to one kept-alive client.

Starts `pelmora serve` with a temporary HOME, reads the address and token it
prints, and times N calls of a cheap command (format_size) over one kept-alive
connection with Python's http.client, the way one browser tab calls. Then the
same again while 64 slow peers (each sending one header line a second, and
reconnecting when the server cuts it off) and 64 open event streams hold
connections to the server. Every answer is checked (status 200, "ok": true).

Usage: bench/browser_server.py [--calls N] [--runs N] [--slow N] [--streams N]
Environment: PELMORA_BINARY (default build/pelmora).
"""
import argparse
import http.client
import json
import os
import re
import socket
import statistics
import subprocess
import sys
import tempfile
import threading
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BINARY = os.environ.get("PELMORA_BINARY", os.path.join(ROOT, "build", "pelmora"))
BODY = json.dumps({"bytes": 1500})


def start_server(home):
    env = dict(os.environ, HOME=home, XDG_CONFIG_HOME=os.path.join(home, ".config"),
               XDG_DATA_HOME=os.path.join(home, ".local/share"))
    proc = subprocess.Popen([BINARY, "serve"], env=env, stdout=subprocess.PIPE,
                            stderr=subprocess.DEVNULL, text=True)
    deadline = time.monotonic() + 30
    while time.monotonic() < deadline:
        line = proc.stdout.readline()
        if not line:
            break
        m = re.search(r"http://127\.0\.0\.1:(\d+)/#token=([0-9a-f]+)", line)
        if m:
            return proc, int(m.group(1)), m.group(2)
    proc.kill()
    sys.exit("pelmora serve did not print its address")


def answers_per_second(port, token, calls):
    conn = http.client.HTTPConnection("127.0.0.1", port, timeout=60)
    headers = {"X-Pelmora-Token": token, "Content-Type": "application/json"}
    start = time.perf_counter()
    for _ in range(calls):
        conn.request("POST", "/api/invoke/format_size", body=BODY, headers=headers)
        r = conn.getresponse()
        data = r.read()
        if r.status != 200 or not json.loads(data)["ok"]:
            sys.exit(f"unexpected answer {r.status}: {data[:200]!r}")
    elapsed = time.perf_counter() - start
    conn.close()
    return calls / elapsed


def raw_answers_per_second(port, token, calls):
    """The same calls from a minimal client (one prepared request, answers read by their
    Content-Length): http.client's own cost per call is several times the server's."""
    body = BODY.encode()
    request = (f"POST /api/invoke/format_size HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n"
               f"X-Pelmora-Token: {token}\r\nContent-Type: application/json\r\n"
               f"Content-Length: {len(body)}\r\n\r\n").encode() + body
    s = socket.create_connection(("127.0.0.1", port), timeout=60)
    s.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
    start = time.perf_counter()
    for _ in range(calls):
        s.sendall(request)
        got = b""
        while True:
            chunk = s.recv(65536)
            if not chunk:
                sys.exit("the server closed a kept-alive connection")
            got += chunk
            end = got.find(b"\r\n\r\n")
            if end < 0:
                continue
            head = got[:end].lower()
            length = int(head.split(b"content-length: ")[1].split(b"\r\n")[0])
            if len(got) >= end + 4 + length:
                break
        if not got.startswith(b"HTTP/1.1 200 ") or b'"ok":true' not in got:
            sys.exit(f"unexpected answer: {got[:200]!r}")
    elapsed = time.perf_counter() - start
    s.close()
    return calls / elapsed


class SlowPeers:
    """Connections that send a request head one header line a second; a peer the
    server has cut off is replaced, so `count` of them are always connecting."""

    def __init__(self, port, count):
        self.port, self.count = port, count
        self.socks = [self._open() for _ in range(count)]
        self.replaced = 0
        self.stop = threading.Event()
        self.thread = threading.Thread(target=self._drip, daemon=True)
        self.thread.start()

    def _open(self):
        s = socket.create_connection(("127.0.0.1", self.port))
        s.sendall(f"POST /api/invoke/format_size HTTP/1.1\r\nHost: 127.0.0.1:{self.port}\r\n".encode())
        return s

    def _drip(self):
        while not self.stop.wait(1.0):
            for i, s in enumerate(self.socks):
                try:
                    s.sendall(b"X-Slow: 1\r\n")
                except OSError:
                    s.close()
                    self.socks[i] = self._open()
                    self.replaced += 1

    def close(self):
        self.stop.set()
        self.thread.join()
        for s in self.socks:
            s.close()


def open_streams(port, token, count):
    streams, refused = [], 0
    for _ in range(count):
        s = socket.create_connection(("127.0.0.1", port), timeout=30)
        s.sendall(f"GET /api/events?token={token} HTTP/1.1\r\nHost: 127.0.0.1:{port}\r\n\r\n".encode())
        got = b""
        while b": connected" not in got and b"\r\n\r\n{" not in got:
            chunk = s.recv(4096)
            if not chunk:
                break
            got += chunk
        if b" 200 " in got.split(b"\r\n", 1)[0]:
            streams.append(s)
        else:
            refused += 1
            s.close()
    return streams, refused


def measure(client, port, token, calls, runs):
    rates = [client(port, token, calls) for _ in range(runs)]
    return statistics.median(rates), min(rates), max(rates)


def report(label, figures, runs, calls):
    print(f"  {label}: {figures[0]:,.0f} answers/s (min {figures[1]:,.0f}, max {figures[2]:,.0f}; "
          f"{runs} runs of {calls} calls)")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--calls", type=int, default=3000)
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--slow", type=int, default=64)
    ap.add_argument("--streams", type=int, default=64)
    args = ap.parse_args()
    if not os.access(BINARY, os.X_OK):
        sys.exit(f"no binary at {BINARY}; build first (scripts/build)")

    with tempfile.TemporaryDirectory(prefix="pelmora-bench-home-") as home:
        proc, port, token = start_server(home)
        try:
            answers_per_second(port, token, 200)  # warm-up
            print("one kept-alive client alone:")
            report("http.client", measure(answers_per_second, port, token, args.calls, args.runs),
                   args.runs, args.calls)
            report("minimal client", measure(raw_answers_per_second, port, token, args.calls, args.runs),
                   args.runs, args.calls)

            slow = SlowPeers(port, args.slow)
            streams, refused = open_streams(port, token, args.streams)
            try:
                print(f"while {args.slow} slow peers and {len(streams)} event streams are open "
                      f"({refused} streams refused):")
                report("http.client", measure(answers_per_second, port, token, args.calls, args.runs),
                       args.runs, args.calls)
                report("minimal client", measure(raw_answers_per_second, port, token, args.calls, args.runs),
                       args.runs, args.calls)
                print(f"  slow peers cut off by the head deadline and replaced: {slow.replaced}")
            finally:
                slow.close()
                for s in streams:
                    s.close()
        finally:
            proc.terminate()
            try:
                proc.wait(timeout=10)
            except subprocess.TimeoutExpired:
                proc.kill()


if __name__ == "__main__":
    main()
