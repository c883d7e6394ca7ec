"""Benchmarks of the command bridge, measured by a page in the real window:
  - round trip of local_data_dir (median and p99 over 2000 calls), beside a
    bench-only echo of an empty text on the same bridge;
  - save_shop_db then load_shop_db of a 64 MiB snapshot (median of 5 rounds
    after one to warm up), against an echo of the same base64 text answered
    as load_shop_db answers (the faster median of its rounds before and
    after the saves), and one answered as a JSON value; the resident
    memory of both processes before, at the peak and 2 s after;
  - a page's emit that comes back to its own listener, against the
    local_data_dir round trip of the same run, and a burst of 10,000 emits
    heard complete and in order;
  - process start to the first script of a page, the shell against a bare
    WebKitGTK window loading the same page: medians of START_RUNS starts of
    each in turns, after one start of each that is not counted.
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
import threading
import time

BENCH_SHELL = "@BENCH_SHELL@"
BARE_WEBVIEW = "@BARE_WEBVIEW@"
sys.path.insert(0, "@E2E_DIR@")
import environment  # noqa: E402
from server import TestServers  # noqa: E402

START_RUNS = 10


def status_kib(pid, field):
    """A field of /proc/PID/status in KiB (VmRSS, VmHWM), or None."""
    try:
        with open("/proc/%d/status" % pid) as status:
            for line in status:
                if line.startswith(field + ":"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def web_process_of(pid):
    """The web process that the shell PID started, or None."""
    pending, seen = [pid], set()
    while pending:
        parent = pending.pop()
        seen.add(parent)
        try:
            with open("/proc/%d/task/%d/children" % (parent, parent)) as children:
                kids = [int(k) for k in children.read().split()]
        except OSError:
            continue
        for kid in kids:
            try:
                with open("/proc/%d/comm" % kid) as comm:
                    if comm.read().startswith("WebKitWebProces"):
                        return kid
            except OSError:
                continue
            if kid not in seen:
                pending.append(kid)
    return None


def memory_probe(state, pid, out):
    """Resident memory of the shell and its web process (MB) before the large
    calls, at their peak, and 2 s after the last one settled."""
    if state.wait_report("large-before", 600) is None:
        return
    web = web_process_of(pid)
    procs = {"ui": pid, "web": web}
    out["before"] = {k: (status_kib(v, "VmRSS") or 0) / 1024 for k, v in procs.items() if v}
    peak = {k: 0.0 for k in procs}
    while state.wait_report("large-done", 0.05) is None:
        for k, v in procs.items():
            if v:
                peak[k] = max(peak[k], (status_kib(v, "VmRSS") or 0) / 1024)
    done = time.monotonic()
    time.sleep(max(0.0, done + 2.0 - time.monotonic()))
    out["peak"] = peak
    out["after 2 s"] = {k: (status_kib(v, "VmRSS") or 0) / 1024 for k, v in procs.items() if v}


def run_page(env, command, page, report, timeout, memory=None):
    servers = TestServers(page, foreign=False)
    process = subprocess.Popen(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    probe = None
    if memory is not None:
        probe = threading.Thread(target=memory_probe, args=(servers.state, process.pid, memory), daemon=True)
        probe.start()
    try:
        result = servers.state.wait_report(report, timeout)
        if probe is not None:
            probe.join(30)
        return result
    finally:
        if process.poll() is None:
            os.kill(process.pid, signal.SIGKILL)
        process.wait(10)
        servers.stop()


def start_time(env, command, page):
    servers = TestServers(page, foreign=False)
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


def small_call_rows(r):
    """Sequential awaited calls: what a call takes at the median and the
    99th percentile, against the fastest call of the same run, which is
    what the bridge costs when nothing waits to be woken."""
    rows = []
    for key, name, median_target in (("localDataDir", "local_data_dir", 0.4), ("echoSmall", "echo_empty", None)):
        calls = r[key]
        rows += [
            ("BM_Bridge/%s fastest" % name, calls["min"], "ms", None),
            ("BM_Bridge/%s median" % name, calls["median"], "ms", median_target),
            ("BM_Bridge/%s median : fastest" % name, calls["median"] / calls["min"], "x", 1.5),
            ("BM_Bridge/%s p99" % name, calls["p99"], "ms", 1.5),
        ]
    return rows


def start_times(env, page):
    """Process start to the page's first script, in ms: the shell (through its
    start page, which sends it on to the page) and a bare window (straight to
    the page), in turns, each order as often. One start of each comes first and
    is not counted: it pays for what a cold disk cache and a first run cost."""
    shell = [BENCH_SHELL]
    bare = [BARE_WEBVIEW, "http://127.0.0.1:3000/" + page]
    start_time(env, shell, page)
    start_time(env, bare, page)
    shell_starts, bare_starts = [], []
    for run in range(START_RUNS):
        order = ((shell, shell_starts), (bare, bare_starts))
        for command, times in order if run % 2 == 0 else reversed(order):
            times.append(start_time(env, command, page))
    return shell_starts, bare_starts


def median_of(times):
    measured = [t for t in times if t is not None]
    return statistics.median(measured) if measured else float("nan")


def start_rows(starts):
    """The start-up rows: the plain page is the target, the cross-origin
    isolated one, which makes both start a second web process, is shown
    beside it."""
    rows = []
    for key, label, target in (("plain", "", 1.03), ("isolated", " isolated", None)):
        shell_starts, bare_starts = starts[key]
        shell, bare = median_of(shell_starts), median_of(bare_starts)
        rows += [
            ("BM_Bridge/start shell%s" % label, shell, "ms", None),
            ("BM_Bridge/start bare webview%s" % label, bare, "ms", None),
            ("BM_Bridge/start shell : bare%s" % label, shell / bare, "x", target),
        ]
    return rows


def native_delivery_rows(ev, base):
    """An event emitted by native code reaching the page's listener, timed
    from the shell's wall clock to the page's; the rows are left out when
    the page found that the two clocks disagree."""
    delivery, clock = ev["nativeDelivery"], ev["nativeClock"]
    agree = delivery["negative"] == 0 and clock["outside"] == 0
    print("native delivery clocks: %s (the shell's clock outside the page's bracket in %d of %d calls, by at "
          "most %.3f ms; %d negative deliveries, the least %.3f ms)"
          % ("agree" if agree else "DISAGREE", clock["outside"], clock["calls"], clock["worstMs"],
             delivery["negative"], delivery["min"]))
    print("native delivery beside a command's answer from the shell to the page, on the same clocks: "
          "median %.3f ms, p99 %.3f ms" % (ev["answerOneWay"]["median"], ev["answerOneWay"]["p99"]))
    if not agree:
        return []
    return [
        ("BM_Events/native delivery median", delivery["median"], "ms", None),
        ("BM_Events/native delivery p99", delivery["p99"], "ms", None),
        ("BM_Events/native delivery : call", delivery["median"] / base, "x", 1),
    ]


def large_rows(large):
    """The rows of the 64 MiB rounds, the warm-up left out."""
    measured = [x for x in large if not x.get("warmUp")]
    save_load = statistics.median(x["save"] + x["load"] for x in measured)
    echo_before = statistics.median(x["echoBefore"] for x in measured)
    echo_after = statistics.median(x["echoAfter"] for x in measured)
    echo = min(echo_before, echo_after)
    echo_json = statistics.median(x["echoJson"] for x in measured)
    return [
        ("BM_Bridge/save+load 64MiB", save_load, "ms", 1000),
        ("BM_Bridge/save 64MiB", statistics.median(x["save"] for x in measured), "ms", None),
        ("BM_Bridge/load 64MiB", statistics.median(x["load"] for x in measured), "ms", None),
        ("BM_Bridge/echo same text, before", echo_before, "ms", None),
        ("BM_Bridge/echo same text, after", echo_after, "ms", None),
        ("BM_Bridge/echo same text", echo, "ms", None),
        ("BM_Bridge/echo same text as JSON", echo_json, "ms", None),
        ("BM_Bridge/save+load : echo", save_load / echo, "x", 1.6),
        ("BM_Bridge/save+load : JSON echo", save_load / echo_json, "x", None),
    ]


def memory_lines(memory):
    """Resident memory of both processes around the large calls; the UI
    process must be back within 50 MB of before 2 s after them."""
    lines = []
    for when in ("before", "peak", "after 2 s"):
        for who in ("ui", "web"):
            value = memory.get(when, {}).get(who)
            note = ""
            if when == "after 2 s" and value is not None and who in memory.get("before", {}):
                gained = value - memory["before"][who]
                note = "%+.0f MB on before" % gained
                if who == "ui":
                    note += "; target <= +50 MB"
                    if gained > 50:
                        note = "MISSED " + note
            lines.append("%-36s %10.1f MB  %s" % ("BM_Bridge/RSS %s %s" % (who, when), value or 0, note))
    return lines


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
            memory = {}
            r = run_page(env, [BENCH_SHELL], "bench.html", "bench", 600, memory)
            ev = run_page(env, [BENCH_SHELL], "bench_events.html", "bench-events", 600)
            if r is None:
                print("bridge benchmark: the page did not report")
                return 1
            starts = {"plain": start_times(env, "bench_start.html"),
                      "isolated": start_times(env, "bench_start_isolated.html")}
    finally:
        os.kill(xvfb.pid, signal.SIGTERM)
        xvfb.wait(10)

    large = r["large"]
    # name, value, unit, the most it may be (None: no target)
    rows = small_call_rows(r) + large_rows(large)
    rows += start_rows(starts)
    if ev is None:
        print("event benchmark: the page did not report")
        return 1
    base = ev["localDataDir"]["median"]
    rows += [
        ("BM_Events/local_data_dir median", base, "ms", None),
        ("BM_Events/emit round trip median", ev["emitRoundTrip"]["median"], "ms", None),
        ("BM_Events/emit round trip p99", ev["emitRoundTrip"]["p99"], "ms", None),
        ("BM_Events/emit round trip : call", ev["emitRoundTrip"]["median"] / base, "x", 1.5),
        ("BM_Events/burst 10000", ev["burst"]["ms"], "ms", 2000),
    ]
    rows += native_delivery_rows(ev, base)
    print("event burst: %d of 10000 heard, in order: %s" % (ev["burst"]["heard"], ev["burst"]["inOrder"]))
    print("crossOriginIsolated clock: %s; round trips intact: %s"
          % (r["crossOriginIsolated"], all(x["same"] for x in large)))
    for name, value, unit, target in rows:
        note = ""
        if target is not None:
            note = "target <= %g %s" % (target, unit) if unit != "x" else "target <= %g" % target
            # The page's clock ticks in steps of 20 µs, so a ratio of two
            # readings that is exactly on its target must not miss it by
            # the last bit of a float.
            if value > target * (1 + 1e-9):
                note = "MISSED " + note
        print("%-36s %10.3f %-2s  %s" % (name, value, unit, note))
    for line in memory_lines(memory):
        print(line)
    print(json.dumps({"large": large, "starts": starts}))
    return 0


if __name__ == "__main__":
    sys.exit(main())
