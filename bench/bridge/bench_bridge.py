"""Benchmarks of the command bridge, measured by a page in the real window:
  - round trip of local_data_dir (median and p99 over 2000 calls), beside a
    bench-only echo of an empty text on the same bridge;
  - save_shop_db then load_shop_db of a 64 MiB snapshot, against an echo of
    the same base64 text on the same bridge;
  - process start to the first script of a page, the shell against a bare
    WebKitGTK window loading the same page.
Arguments meant for Google Benchmark binaries are accepted; a
--benchmark_filter that does not match BM_Bridge skips the run.
"""

import json
import os
import re
import signal
import statistics
import subprocess
import sys
import tempfile
import time

BENCH_SHELL = "@BENCH_SHELL@"
BARE_WEBVIEW = "@BARE_WEBVIEW@"
sys.path.insert(0, "@E2E_DIR@")
import environment  # noqa: E402
from server import TestServers  # noqa: E402

START_RUNS = 10


def run_page(env, command, page, report, timeout):
    servers = TestServers(page, foreign=False)
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        return servers.state.wait_report(report, timeout)
    finally:
        if process.poll() is None:
            os.kill(process.pid, signal.SIGKILL)
        process.wait(10)
        servers.stop()


def start_time(env, command):
    servers = TestServers("bench_start.html", foreign=False)
    began = time.monotonic()
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        mark = servers.state.wait_report("first-script", 60)
        return None if mark is None else (mark - began) * 1000
    finally:
        if process.poll() is None:
            os.kill(process.pid, signal.SIGKILL)
        process.wait(10)
        servers.stop()


def main():
    for arg in sys.argv[1:]:
        if arg.startswith("--benchmark_filter="):
            if not re.search(arg.split("=", 1)[1], "BM_Bridge"):
                return 0
    environment.private_network()
    xvfb, display = environment.start_xvfb()
    try:
        with tempfile.TemporaryDirectory(prefix="orvinel-bench-") as home:
            env = environment.shell_environment(display, home)
            r = run_page(env, [BENCH_SHELL], "bench.html", "bench", 600)
            if r is None:
                print("bridge benchmark: the page did not report")
                return 1
            shell_starts, bare_starts = [], []
            for _ in range(START_RUNS):
                shell_starts.append(start_time(env, [BENCH_SHELL]))
                bare_starts.append(start_time(env, [BARE_WEBVIEW, "http://127.0.0.1:3000/bench_start.html"]))
    finally:
        os.kill(xvfb.pid, signal.SIGTERM)
        xvfb.wait(10)

    large = r["large"]
    save_load = statistics.median(x["save"] + x["load"] for x in large)
    echo = statistics.median(x["echo"] for x in large)
    shell_start = statistics.median(t for t in shell_starts if t is not None)
    bare_start = statistics.median(t for t in bare_starts if t is not None)
    # name, value, unit, the most it may be (None: no target)
    rows = [
        ("BM_Bridge/local_data_dir median", r["localDataDir"]["median"], "ms", 0.4),
        ("BM_Bridge/local_data_dir p99", r["localDataDir"]["p99"], "ms", 1.5),
        ("BM_Bridge/echo_empty median", r["echoSmall"]["median"], "ms", None),
        ("BM_Bridge/echo_empty p99", r["echoSmall"]["p99"], "ms", None),
        ("BM_Bridge/save+load 64MiB", save_load, "ms", 1500),
        ("BM_Bridge/echo same text", echo, "ms", None),
        ("BM_Bridge/save+load : echo", save_load / echo, "x", 1.3),
        ("BM_Bridge/start shell", shell_start, "ms", None),
        ("BM_Bridge/start bare webview", bare_start, "ms", None),
        ("BM_Bridge/start shell : bare", shell_start / bare_start, "x", 1.2),
    ]
    print("crossOriginIsolated clock: %s; round trips intact: %s"
          % (r["crossOriginIsolated"], all(x["same"] for x in large)))
    for name, value, unit, target in rows:
        note = ""
        if target is not None:
            note = "target <= %g %s" % (target, unit) if unit != "x" else "target <= %g" % target
            if value > target:
                note = "MISSED " + note
        print("%-36s %10.3f %-2s  %s" % (name, value, unit, note))
    print(json.dumps({"large": large, "shell_starts": shell_starts, "bare_starts": bare_starts}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
