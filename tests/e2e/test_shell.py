"""End-to-end tests of the shell in a real window under Xvfb.

    test_shell.py --shell PATH --xtool PATH --out DIR [--skip REASON] SCENARIO

Each scenario starts its own Xvfb, the test shop's servers and the shell
with a temporary home, checks what the pages reported and what is on disk,
and ends every process it started by its pid. Exit status 0 when all checks
hold.
"""

import argparse
import contextlib
import json
import os
import shutil
import signal
import struct
import subprocess
import sys
import time
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import environment  # noqa: E402
import window_scenarios  # noqa: E402
from server import TestServers  # noqa: E402

WINDOW_TITLE = "Orvinel"
# How long one step may take on a small, busy machine (seconds). Every wait
# is for a condition, so a passing run never waits this out.
PATIENCE = 240
failures = []


def check(condition, what, detail=None):
    if condition:
        print("ok   " + what)
    else:
        failures.append(what)
        print("FAIL " + what + ("" if detail is None else ": " + json.dumps(detail)[:2000]))


class Shell:
    """One shell process; always ended by its pid."""

    def __init__(self, path, env, log_dir, name):
        self.stdout = open(os.path.join(log_dir, name + ".stdout"), "w+")
        self.stderr = open(os.path.join(log_dir, name + ".stderr"), "w+")
        self.process = subprocess.Popen([path], env=env, stdout=self.stdout, stderr=self.stderr)

    def wait(self, timeout):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            return None

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGKILL)
            self.process.wait(10)

    def error_text(self):
        self.stderr.flush()
        self.stderr.seek(0)
        return self.stderr.read()

    def wait_error_text(self, text, timeout):
        """Waits until standard error holds `text`; gives whether it did."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if text in self.error_text():
                return True
            if self.process.poll() is not None:
                break
            time.sleep(0.2)
        return text in self.error_text()


def xtool(args, display, *command):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run([args.xtool, *command], env=env, capture_output=True, text=True, timeout=PATIENCE)


def wait_window(args, display, timeout=PATIENCE):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        found = xtool(args, display, "window", WINDOW_TITLE)
        if found.returncode == 0:
            return [int(v) for v in found.stdout.split()]
        time.sleep(0.2)
    return None


def close_and_wait(args, display, shell, timeout=PATIENCE):
    """Closes the window as a window manager does. Without one, a request
    that arrives before the toolkit handles the window's protocols is
    dropped, so xtool sends it only once the window answers a ping, and it
    is sent again until the process ends or the deadline passes."""
    deadline = time.monotonic() + timeout
    asked, refusal, code = 0, None, None
    while code is None and time.monotonic() < deadline:
        closed = xtool(args, display, "close", WINDOW_TITLE)
        if closed.returncode == 0:
            asked += 1
        else:
            refusal = closed.stderr
        code = shell.wait(5)
    check(asked > 0, "the window can be asked to close (asked %d time(s))" % asked, refusal)
    check(code == 0, "closing the window ends the process with exit code 0", code)


def error_text(answer):
    return answer.get("error") if isinstance(answer, dict) else None


@contextlib.contextmanager
def servers_and_shell(args, env, name, page, shell_path=None, **server_options):
    """The test servers with PAGE, then the shell (args.shell unless
    SHELL_PATH is given) against them; on leaving, however the scenario
    ends, the shell is stopped and then the servers."""
    servers = TestServers(page, **server_options)
    try:
        shell = Shell(shell_path or args.shell, env, args.out, name)
        try:
            yield servers, shell
        finally:
            shell.stop()
    finally:
        servers.stop()


def scenario_shop(args, display, home):
    env = environment.shell_environment(display, home)
    data = env["XDG_DATA_HOME"]
    store = os.path.join(data, "Orvinel")
    with servers_and_shell(args, env, "shop", "shop.html") as (servers, shell):
        size = wait_window(args, display)
        check(size is not None, "a window titled Orvinel opens")
        if size:
            check(size[:2] == [1280, 800], "the window opens at 1280 x 800", size)
            check(size[2:] == [1024, 680], "the window cannot be made smaller than 1024 x 680", size)
            icon = xtool(args, display, "icon", WINDOW_TITLE).stdout.split()
            check(icon == ["16", "16", "0d9488ff"], "the window shows the teal 16 x 16 icon", icon)

        r = servers.state.wait_report("shop", PATIENCE)
        check(r is not None, "the start page's script sent the view on to the shop, whose script reported")
        if r is None:
            return
        check(r["shellAtStart"] == "object", "the shop page finds window.__SHELL__ before its own scripts run")
        check(r["dataDir"] == {"ok": store}, "local_data_dir answers the store root", r["dataDir"])
        check(r["orgsBefore"] == {"ok": []}, "list_shop_orgs answers [] before anything is saved", r["orgsBefore"])
        snapshot = os.path.join(store, "acme", "shop.db")
        check(r["save"] == {"ok": {"path": snapshot}}, "save_shop_db answers the snapshot's path", r["save"])
        check(r["loadMatches"], "load_shop_db gives back the 3 MiB snapshot that was saved", r["loadedLength"])
        check(r["orgsAfter"] == {"ok": ["acme"]}, "list_shop_orgs lists the saved organisation", r["orgsAfter"])
        check(r["persist"] == {"ok": {"path": snapshot}}, "persist_shop_db answers the path", r["persist"])
        check(r["loadMissing"] == {"ok": None}, "load_shop_db answers null for an organisation without one")
        with open(snapshot, "rb") as f:
            head = f.read(64)
        check(head.startswith(b"OVENC1\n"), "the snapshot on disk is protected", head[:8].decode("latin1"))

        e = r["argErrors"]
        expected = {
            "number": "invalid args `orgId` for command `load_shop_db`: invalid type: integer `5`, expected a string",
            "empty": "invalid args `orgId` for command `persist_shop_db`: command persist_shop_db missing required key orgId",
            "array": "invalid args `orgId` for command `persist_shop_db`: command persist_shop_db missing required key orgId",
            "nullArgs": "invalid args `orgId` for command `persist_shop_db`: command persist_shop_db missing required key orgId",
            "lowerCase": "invalid args `orgId` for command `load_shop_db`: command load_shop_db missing required key orgId",
            "noData": "invalid args `dataBase64` for command `save_shop_db`: command save_shop_db missing required key dataBase64",
            "bytesPayload": "invalid args `orgId` for command `load_shop_db`: command load_shop_db expected a value for key orgId but the IPC call used a bytes payload",
            "badBase64": "Invalid base64",
            "longEscaped": "Invalid base64",
        }
        for key, text in expected.items():
            check(error_text(e[key]) == text, "argument error through the bridge: " + key, e[key])
        check(e["bytesForList"] == {"ok": ["acme"]}, "list_shop_orgs runs with a raw byte payload", e["bytesForList"])
        check(not os.path.exists(os.path.join(store, "half")), "a save refused for its arguments creates no folder")

        for name, answer in r["refusedIds"].items():
            check(error_text(answer) is not None and "ok" not in answer, "identifier refused: " + name, answer)
        # Loading and saving create the organisation's folder; nothing else may.
        entries = sorted(os.listdir(store))
        check(set(entries) <= {"acme", "nobody", "bad64"},
              "refused identifiers and hostile calls created nothing in the store", entries)

        for name, answer in r["acl"].items():
            check(error_text(answer) == "Command " + name + " not allowed by ACL", "refused by the ACL: " + repr(name), answer)
        check(error_text(r["tray"]) == "plugin tray not found", "a granted tray command finds no plugin", r["tray"])
        check(error_text(r["activityName"]) == "Command activity_name not found",
              "a granted command no plugin takes is not found", r["activityName"])
        check(r["burstAllEqual"], "a burst of a thousand calls is answered, each rightly")
        check(error_text(r["hugeId"]) is not None, "a 64 MiB argument is refused with an error", r["hugeId"])

        check(r["forgedAnswer"] == r["dataDir"], "answers forged on the document settle no call", r["forgedAnswer"])
        check(r["wireEventsSeen"] == [], "a call puts no event on the document or the window", r["wireEventsSeen"])
        check(r["bridgeGlobal"] == "undefined false", "the page finds no bridge object on its window", r["bridgeGlobal"])
        for key, value in r["hostile"].items():
            check(value == "no answer", "a call forged on the document gets no answer: " + key, value)
        check(not os.path.exists(os.path.join(store, "forgedcall")), "a forged call reached no command")
        for key, value in r["urls"].items():
            check(value == "failed", "the bridge has no URL a request could reach: " + key, value)
        check(r["stillWorks"].get("ok") == ["acme"], "the shell still answers after the hostile calls", r["stillWorks"])

        frames = {k: v for report in r["frames"] for k, v in report.items()}
        check(frames.get("frameShell") == "undefined", "a cross-origin frame finds no __SHELL__", frames)
        check(frames.get("frameHandlers") == "undefined", "a cross-origin frame finds no bridge handler", frames)
        check(frames.get("frameBridge") == "undefined", "a cross-origin frame finds no bridge object", frames)
        check(frames.get("parentShell") == "blocked", "a cross-origin frame cannot reach its parent's __SHELL__", frames)
        check(frames.get("parentDocument") == "blocked", "a cross-origin frame cannot post calls to its parent", frames)
        check(frames.get("sandboxedShell") == "undefined", "a sandboxed frame finds no __SHELL__", frames)

        shot = os.path.join(args.out, "e2e-shop-window.png")
        taken = xtool(args, display, "screenshot", shot)
        check(taken.returncode == 0 and os.path.getsize(shot) > 0, "a screenshot of the shop page is saved: " + shot)
        servers.state.release("shop")

        # A page of another address never becomes the top-level document, so
        # no call can come from one; the unit tests hold the ACL's refusals.
        check(shell.wait_error_text(refusal("http://127.0.0.2:3001/foreign.html"), 60),
              "the window refuses to go to a page of another loopback address", shell.error_text())
        check(servers.state.wait_report("foreign", 0) is None, "the page of another address never ran in the window")
        servers.state.release("foreignRefused")
        s = servers.state.wait_report("sandboxed", PATIENCE)
        check(s is not None, "the sandboxed page reported")
        if s:
            check(s["origin"] == "null", "the sandboxed page's origin is opaque", s["origin"])
            check(error_text(s["persist"]) == "Command persist_shop_db not allowed by ACL",
                  "a call from an opaque origin is refused by the ACL", s["persist"])
        last = servers.state.wait_report("last", PATIENCE)
        check(last is not None and last["stored"] == "kept", "the page's storage stays within the run", last)
        check(not os.path.exists(os.path.join(store, "foreign")) and not os.path.exists(os.path.join(store, "sandboxed")),
              "refused calls created nothing")
        check(os.path.isdir(os.path.join(data, "orvinel-desktop", "webview")),
              "the webview keeps its data in a folder of its own under the data home")

        close_and_wait(args, display, shell)


def refusal(url):
    return "navigation of the window to " + url + " refused"


def scenario_navigation(args, display, home):
    env = environment.shell_environment(display, home)
    with servers_and_shell(args, env, "navigation", "navigation.html", other_port=True) as (servers, shell):
        state = servers.state
        start = state.wait_report("navigationStart", 120)
        check(start is not None and start["shellAtStart"] == "object",
              "the start page sends the window on to the shop", start)
        if start is None:
            return
        frame_target = "http://127.0.0.1:4000/landed.html?by=frame"
        check(shell.wait_error_text(refusal(frame_target), 60),
              "a cross-origin frame cannot move the window without a click, even to an allowed origin",
              shell.error_text())
        state.release("frame")
        after = state.wait_report("afterFrame", 60)
        check(after is not None and after["href"] == start["href"], "the window stays on the shop", after)

        check(shell.wait_error_text(refusal("http://127.0.0.2:3001/foreign.html?by=top"), 60),
              "the shop's own script cannot send the window to a foreign origin", shell.error_text())
        state.release("foreign")
        check(state.wait_report("afterForeign", 60) is not None, "the shop still runs after the refusal")

        check(shell.wait_error_text(refusal("http://127.0.0.2:3001/foreign.html?by=redirect"), 60),
              "a redirect cannot take the window to a foreign origin", shell.error_text())
        state.release("redirect")
        check(state.wait_report("afterRedirect", 60) is not None, "the shop still runs after the refused redirect")
        check(state.wait_report("foreign", 0) is None, "no foreign page ran in the window")

        landed = state.wait_report("landed-top", 60)
        check(landed is not None, "the shop can send the window to another port of its own address",
              state.wait_report("landed-frame", 0))
        if landed:
            check(landed["orgs"] == {"ok": []}, "the page there gets the commands the table grants it", landed)

        # The page there holds a foreign frame that moves the window when
        # clicked; the click may come before the frame takes input, so again.
        check(state.wait_report("clickFrameReady", 60) is not None, "the frame to click is loaded")
        clicked = None
        deadline = time.monotonic() + 60
        while clicked is None and time.monotonic() < deadline:
            xtool(args, display, "click", WINDOW_TITLE, "200", "150")
            clicked = state.wait_report("landed-click", 2)
        check(clicked is not None and clicked["origin"] == "http://127.0.0.1:3000",
              "with the user's click a cross-origin frame may send the window to an allowed origin", clicked)
        close_and_wait(args, display, shell)


def web_processes(parent):
    """The pids of the web processes the shell `parent` started."""
    found = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        ppid = int(stat[stat.rindex(")") + 2:].split()[1])
        if ppid == parent and name.startswith("WebKitWebProces"):
            found.append(int(entry))
    return found


def inspected_titles(port):
    """The titles of the pages the inspector server lists."""
    import html
    import re
    import urllib.request
    try:
        with urllib.request.urlopen("http://127.0.0.1:%d/" % port, timeout=10) as answer:
            page = answer.read().decode("utf-8", "replace")
    except OSError:
        return []
    return [html.unescape(t) for t in re.findall(r'<div class="targetname">(.*?)</div>', page)]


def read_png(path, colour_types=(2, 6)):
    """(width, height, rows of (r, g, b) tuples) of an 8-bit PNG whose colour
    type is one of `colour_types` (2 RGB, 6 RGBA)."""
    with open(path, "rb") as f:
        data = f.read()
    at = 8
    idat = b""
    width = height = channels = 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        body = data[at + 8:at + 8 + length]
        if kind == b"IHDR":
            width, height, depth, colour = struct.unpack(">IIBB", body[:10])
            if depth != 8 or colour not in colour_types:
                raise ValueError("not an 8-bit PNG of colour type %s: %s" % (colour_types, (depth, colour)))
            channels = 3 if colour == 2 else 4
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
    raw = zlib.decompress(idat)
    stride = width * channels
    rows = []
    previous = bytearray(stride)
    for y in range(height):
        line = raw[y * (stride + 1):(y + 1) * (stride + 1)]
        kind, line = line[0], bytearray(line[1:])
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind == 1:
                line[x] = (line[x] + a) & 255
            elif kind == 2:
                line[x] = (line[x] + b) & 255
            elif kind == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append([tuple(line[x * channels:x * channels + 3]) for x in range(width)])
        previous = line
    return width, height, rows


def count_pixels(png_file, rgb):
    """How many pixels of an 8-bit RGB PNG (as xtool saves them) have the colour `rgb`."""
    _, _, rows = read_png(png_file, colour_types=(2,))
    target = tuple(rgb)
    return sum(row.count(target) for row in rows)


def scenario_crash(args, display, home):
    env = environment.shell_environment(display, home)
    # The inspector's target list is how the test reads the shown page's title.
    inspector = 9222
    env["WEBKIT_INSPECTOR_HTTP_SERVER"] = "127.0.0.1:%d" % inspector
    with servers_and_shell(args, env, "crash", "crash.html", foreign=False) as (servers, shell):
        state = servers.state
        check(state.wait_count("crashShop", 1, 120) == 1, "the shop loads")
        for end in (1, 2, 3):
            killed = web_processes(shell.process.pid)
            check(killed, "end %d: the shell has a web process to end" % end)
            for pid in killed:
                os.kill(pid, signal.SIGKILL)
            if end < 3:
                check(state.wait_count("crashShop", end + 1, 120) == end + 1,
                      "end %d: the window loads the start page again, and so the shop" % end)
                shop = state.wait_report("crashShop", 0)
                check(shop["orgs"] == {"ok": []}, "end %d: the shop that came back can call the shell" % end, shop)
        check(shell.wait_error_text("the view stopped", 60), "the third end within a minute stops the view",
              shell.error_text())
        deadline = time.monotonic() + 60
        titles = []
        while time.monotonic() < deadline and "The view stopped" not in titles:
            titles = inspected_titles(inspector)
            time.sleep(0.5)
        check("The view stopped" in titles, "the window shows the page that says the view stopped", titles)
        # The page is painted some time after it loaded: its teal heading shows when.
        shot = os.path.join(args.out, "e2e-view-stopped.png")
        painted = 0
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline and painted < 100:
            if xtool(args, display, "screenshot", shot).returncode == 0:
                painted = count_pixels(shot, (0x0d, 0x94, 0x88))
            time.sleep(0.5)
        check(painted >= 100, "a screenshot of that page, with its heading painted, is saved: " + shot, painted)
        check(state.wait_count("crashShop", 4, 5) == 3, "the shop is not loaded a fourth time")
        close_and_wait(args, display, shell)


def scenario_service_worker(args, display, home):
    env = environment.shell_environment(display, home)
    for run, page in (("seed", "worker_seed.html"), ("check", "worker_check.html")):
        servers = TestServers(page, foreign=False)
        if run == "check":
            servers.state.gone.add("worker.js")
        shell = Shell(args.shell, env, args.out, "worker-" + run)
        try:
            if run == "seed":
                seed = servers.state.wait_report("workerSeed", 60)
                check(seed is not None, "seed: the page reported", seed)
                print("     the worker's registration in the first run: " + json.dumps(seed))
            else:
                got = servers.state.wait_report("workerCheck", 60)
                check(got is not None and not got["controlled"],
                      "the next run's page comes from the server, no worker controls it", got)
                check(servers.state.wait_report("workerAnswered", 0) is None,
                      "no worker of an earlier run answers the start page's navigation",
                      servers.state.wait_report("workerAnswered", 0))
            if wait_window(args, display):
                close_and_wait(args, display, shell)
        finally:
            shell.stop()
            servers.stop()


def scenario_persist(args, display, home):
    env = environment.shell_environment(display, home)
    for run, page in (("seed", "persist_seed.html"), ("persist", "persist.html")):
        with servers_and_shell(args, env, "persist-" + run, page, foreign=False) as (servers, shell):
            got = servers.state.wait_report(run, PATIENCE)
            check(got is not None, run + ": the page reported")
            if got and run == "persist":
                check(got["stored"] == "kept", "local storage outlives the run", got)
                check("shop-cookie=kept" in got["cookie"], "cookies outlive the run", got)
                check(got["orgs"] == {"ok": ["acme"]}, "the saved organisation is there in the next run", got)
                check(got["loadedLength"] == 8, "the snapshot loads in the next run", got)
            if wait_window(args, display):
                close_and_wait(args, display, shell)


def scenario_client(args, display, home):
    env = environment.shell_environment(display, home)
    store = os.path.join(env["XDG_DATA_HOME"], "Orvinel")
    with servers_and_shell(args, env, "client", "client.html", foreign=False) as (servers, shell):
        r = servers.state.wait_report("client", 120)
        check(r is not None, "the client test page reported")
        if r is None:
            return
        expected = {
            "trailing": "Command load_shop_db\ufffd not allowed by ACL",
            "leading": "Command \ufffdload_shop_db not allowed by ACL",
            "plugin": "Command plugin:window|title\ufffd not allowed by ACL",
        }
        for key, text in expected.items():
            check(error_text(r["names"][key]) == text, "a name with a lone surrogate is refused whole: " + key,
                  r["names"][key])

        check(r["touched"] == {}, "the client uses none of the built-ins replaced after load", r["touched"])
        c = r["clientApi"]
        check(c["heard"] == {"n": 1} and c["emitted"] == {"ok": None} and c["unlisten"] == {"ok": None},
              "with the built-ins replaced, an emit reaches the page's listener and unlisten works", c)
        check(c["longEmitted"] == [{"ok": None}, {"ok": None}] and c["longSame"],
              "with the built-ins replaced, long texts that need escapes or more than one byte come back as sent",
              c["longEmitted"])
        check(c["savedFirst"] == {"ok": {"path": os.path.join(store, "hostile-order", "shop.db")}},
              "with the built-ins replaced, a key after a long text is read", c["savedFirst"])
        check(c["resizedUnlisten"] == {"ok": None} and c["focusUnlisten"] == {"ok": None},
              "with the built-ins replaced, the window's event listeners come and go", c)
        check(c["join"] == {"ok": "a/b"} and c["name"] == {"ok": "Orvinel"}
              and c["appData"] == {"ok": os.path.join(env["XDG_DATA_HOME"], "com.orvinel.shop")},
              "with the built-ins replaced, the path and app wrappers answer", c)
        snapshot = os.path.join(store, "hostile", "shop.db")
        check(r["saved"] == {"ok": {"path": snapshot}}, "with the built-ins replaced, a save goes where it was sent",
              r["saved"])
        check(r["loadMatches"], "with the built-ins replaced, the long snapshot loads back as saved", r["loadedLength"])
        check(r["loadedSmall"] == {"ok": "c2hvcA=="}, "with the built-ins replaced, a short snapshot loads back",
              r["loadedSmall"])
        check(r["bytes"].get("ok") is not None, "with the built-ins replaced, bytes still go as bytes", r["bytes"])
        small_path = os.path.join(store, "hostile-small", "shop.db")
        check(r["persisted"] == {"ok": {"path": small_path}}, "with the built-ins replaced, JSON still goes as JSON",
              r["persisted"])
        check(r["nested"] == {"ok": {"path": small_path}}, "with the built-ins replaced, nested arguments still go",
              r["nested"])
        check(r["concurrent"] == [{"ok": "c2hvcA=="}, {"ok": store}], "two calls at once get their own answers",
              r["concurrent"])
        check(not os.path.exists(os.path.join(store, "hijacked")), "no replaced built-in redirected a save")

        o = servers.state.wait_report("opened", 60)
        check(o is not None, "the document that document.open() made reported")
        if o:
            check(o["shell"] == "object", "__SHELL__ stays after document.open()", o)
            check(o["inFlight"] == {"ok": store}, "a call on the way during document.open() settles", o["inFlight"])
            check(o["call"] == {"ok": store}, "the bridge works for the document that document.open() made", o["call"])
            check(o["save"] == {"ok": {"path": os.path.join(store, "opened", "shop.db")}},
                  "a save from the opened document goes through", o["save"])
        if wait_window(args, display):
            close_and_wait(args, display, shell)


def scenario_plugins(args, display, home):
    """The event, path, app and resources plugins in the real window."""
    env = environment.shell_environment(display, home)
    env["TMPDIR"] = os.path.join(home, "tmp")
    os.makedirs(env["TMPDIR"])
    user_dirs = {"MUSIC": "Music", "DOCUMENTS": "Docs", "DOWNLOAD": "Down", "PICTURES": "Pics",
                 "PUBLICSHARE": "Pub", "VIDEOS": "Vids", "DESKTOP": "Desk"}
    with open(os.path.join(env["XDG_CONFIG_HOME"], "user-dirs.dirs"), "w") as f:
        for key, folder in user_dirs.items():
            f.write('XDG_%s_DIR="$HOME/%s"\n' % (key, folder))
    with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "orvinel.conf.json")) as f:
        conf = json.load(f)
    ident = conf["identifier"]
    with servers_and_shell(args, env, "plugins", "plugins.html", foreign=False) as (servers, shell):
        r = servers.state.wait_report("plugins", 180)
        failed = servers.state.reports.get("plugins-failed")
        check(r is not None, "the plugins test page reported", failed)
        if r is None:
            return
        app = {"version": conf["version"], "name": conf["productName"], "identifier": ident,
               "toolkit": "0.1.0", "bundle": None, "multiple": True}
        for key, value in app.items():
            check(r["app"][key] == {"ok": value}, "app command answers: " + key, r["app"][key])
            check(r["appClient"][key] == {"ok": value}, "app wrapper answers: " + key, r["appClient"][key])

        data, cache, config = env["XDG_DATA_HOME"], env["XDG_CACHE_HOME"], env["XDG_CONFIG_HOME"]
        expected = {
            "Audio": "Music", "Document": "Docs", "Download": "Down", "Picture": "Pics", "Public": "Pub",
            "Video": "Vids", "Desktop": "Desk",
        }
        expected = {name: os.path.join(home, folder) for name, folder in expected.items()}
        expected.update({
            "Cache": cache, "Config": config, "Data": data, "LocalData": data, "Temp": env["TMPDIR"],
            "AppConfig": os.path.join(config, ident), "AppData": os.path.join(data, ident),
            "AppLocalData": os.path.join(data, ident), "AppCache": os.path.join(cache, ident),
            "AppLog": os.path.join(data, ident, "logs"), "Font": os.path.join(data, "fonts"), "Home": home,
            "Runtime": env["XDG_RUNTIME_DIR"],
            "Executable": os.path.dirname(os.path.realpath(args.shell)),
        })
        for name, value in expected.items():
            check(r["dirs"][name] == {"ok": value}, "resolve_directory follows the environment: " + name,
                  [r["dirs"][name], value])
        check(r["dirs"]["Template"] == {"error": "the base directory Template has no value on this machine"},
              "a user directory left unset is an error", r["dirs"]["Template"])
        check(isinstance(r["dirs"]["Resource"].get("ok"), str) and r["dirs"]["Resource"]["ok"].startswith("/"),
              "Resource is an absolute path", r["dirs"]["Resource"])
        for name in os.listdir(home):
            check(name in ("data", "cache", "config", "runtime", "tmp"), "no directory was created", name)
        dc = r["dirClient"]
        check(dc["appData"] == {"ok": expected["AppData"]} and dc["home"] == {"ok": home}
              and dc["appLog"] == {"ok": expected["AppLog"]} and dc["runtime"] == {"ok": env["XDG_RUNTIME_DIR"]},
              "the directory helpers answer as the command", dc)
        check(dc["joined"] == {"ok": os.path.join(expected["AppData"], "a", "b.txt")},
              "a relative path is joined to the directory", dc["joined"])

        t = r["pathText"]
        texts = {"resolve": "/x/z", "normalize": "/a/b/d/", "join": "a/c", "dirname": "/a/b",
                 "extname": "gz", "basename": "b", "basenamePlain": "b.txt", "absolute": True, "relativeIs": False}
        for key, value in texts.items():
            check(t[key] == {"ok": value}, "path text operation: " + key, t[key])
        cwd = r["pathText"]["relative"].get("ok", "")
        check(cwd.startswith("/") and cwd.endswith("/q"), "a relative path resolves against the working directory",
              t["relative"])
        for key in ("dirnameRoot", "extnameNone", "relativeOnly"):
            check("error" in t[key] and t[key]["error"], "an impossible path operation is an error: " + key, t[key])
        check(error_text(r["resources"]) and "987654" in error_text(r["resources"]),
              "closing a resource that was never given is an error naming it", r["resources"])

        for row in r["wrong"]:
            text = error_text(row["answer"]) or ""
            command = row["cmd"].split("|")[1]
            clear = text.startswith("invalid args `") and ("for command `%s`" % command) in text
            if row["cmd"] == "plugin:event|unlisten" and row["args"].get("eventId") == 424242:
                clear = "424242" in text
            check(clear, "wrong arguments get a clear error: %s %s" % (row["cmd"], json.dumps(row["args"])), text)
        for row in r["badNames"]:
            for how in ("emit", "listen"):
                text = error_text(row[how]) or ""
                check("letters" in text and "-" in text, "event name %r refused by %s, saying what is allowed"
                      % (row["name"], how), text)

        check(r["emit"] == {"ok": None}, "emit answers null", r["emit"])
        check(r["emitHeard"] == ["any", "app", "other", "webview", "window"], "emit reaches every listener",
              r["emitHeard"])
        shape = r["emitShape"] or {}
        check(r["emitShapeKeys"] == ["event", "id", "payload"] and shape.get("event") == "t:shape_1"
              and shape.get("payload") == [1, "two"] and isinstance(shape.get("id"), int),
              "a handler gets {event, id, payload}", shape)
        targets = {"main": ["any", "webview", "window"], "window": ["any", "window"], "webview": ["any", "webview"],
                   "app": ["any", "app"], "other": ["any", "other"]}
        for name, tags in targets.items():
            got = r["emitTo"][name]
            check(got["answer"] == {"ok": None} and got["tags"] == tags, "emitTo reaches its target's listeners: "
                  + name, got)
        u = r["unlisten"]
        check(u["answer"] == {"ok": None} and "any" not in u["tags"] and len(u["tags"]) == 4,
              "an unlistened handler hears no more", u)
        check("error" in u["again"], "a listener unlistened twice is an error the second time", u["again"])
        check(r["onceCount"] == 1, "once hears one event", r["onceCount"])
        check(r["bigEmit"] == {"ok": None} and r["bigWhole"], "a 16 MiB payload comes back whole", r["bigLength"])
        check(r["alive"].get("ok") == conf["productName"], "the shell answers after the wrong calls", r["alive"])

        again = servers.state.wait_report("plugins-reloaded", 120)
        check(again is not None, "the reloaded document reported")
        if again:
            check("error" in again["unlistenEarlier"] and str(again["earlier"]) in again["unlistenEarlier"]["error"],
                  "the earlier document's listener went with it", again)
            check(again["heard"] == 1 and again["unlistenOwn"] == {"ok": None},
                  "the reloaded document's own listener works", again)
        if wait_window(args, display):
            close_and_wait(args, display, shell)


def scenario_push(args, display, home):
    env = environment.shell_environment(display, home)
    with servers_and_shell(args, env, "push", "push.html", foreign=False) as (servers, shell):
        r = servers.state.wait_report("push", 180)
        check(r is not None, "the push test page reported")
        if r is None:
            return
        check(r["inOrder"], "500 pushes reach their callback, in push order", r["seenCount"])
        check(r["large"] == [16 * 1024 * 1024] * 2, "two pushes of 16 MiB arrive whole", r["large"])
        check(r["onceCount"] == 1, "a callback registered for once is called once", r["onceCount"])
        check(r["unregisteredCount"] == 0, "an unregistered callback is not called", r["unregisteredCount"])
        check(r["notAFunction"] == "refused", "transformCallback refuses what is not a function")
        first = r["document"].get("ok")
        second = r["secondDocument"].get("ok")
        check(isinstance(first, int) and first > 0 and r["kept"].get("ok") == first,
              "a call knows its document's id", [r["document"], r["kept"]])
        check(isinstance(second, int) and second != first, "a reloaded page is a new document", [first, second])
        check(r["secondFirstCallback"] == 1, "(the new document registered the kept callback's number)",
              r["secondFirstCallback"])
        check(r["latePushes"] == [], "a push to a document that has gone reaches no one", r["latePushes"])
        check(first in r["gone"].get("ok", []), "the framework is told that the reloaded document has gone", r["gone"])
        check(second not in r["gone"].get("ok", []), "the current document is not reported gone", r["gone"])
        if wait_window(args, display):
            close_and_wait(args, display, shell)


CHANNEL_SIZES = [8, 200000, 3, 16 * 1024 * 1024, 0, 70000, 64 * 1024 - 64, 5]


def scenario_channel(args, display, home):
    """Native code streams through a page's channel; the client's Channel
    hands the messages on whole and in order, taking the parked ones."""
    env = environment.shell_environment(display, home)
    with servers_and_shell(args, env, "channel", "channel.html", foreign=False) as (servers, shell):
        r = servers.state.wait_report("channel", 300)
        check(r is not None, "the channel test page reported")
        if r is None:
            return
        first, second = r["first"], r["second"]
        whole = [{"n": n, "length": size, "whole": True} for n, size in enumerate(CHANNEL_SIZES)]
        check(first["channel"]["heard"] == whole,
              "small and large messages (up to 16 MiB) reach the Channel's onmessage whole and in order",
              first["channel"])
        check(first["rawShape"] == [{"index": 0, "keys": ["index", "message"]}, {"index": 1, "keys": ["fetch", "index"]},
                                    {"index": 2, "keys": ["fetch", "index"]}],
              "a small message comes inline and a large one is parked, counted from 0", first["rawShape"])
        check(first["taken"] == {"n": 1, "whole": True}, "the fetch command gives a parked message whole", first["taken"])
        not_found = "channel message %s not found"
        taken_again = first["takenAgain"]
        check(taken_again["answer"] == {"error": not_found % taken_again["id"]},
              "a parked message is taken once", taken_again)
        check(first["neverParked"] == {"error": not_found % 987654321}, "an id never parked is refused",
              first["neverParked"])
        check(first["wrongType"] == {"error": 'invalid args `id` for command `fetch`: invalid type: string "%s", '
                                              'expected u64' % first["left"]},
              "a fetch with an id of the wrong type is refused", first["wrongType"])
        check(first["parkedBefore"] == {"ok": 1}, "(the message left untaken is parked)", first["parkedBefore"])
        check(second["parkedAfter"] == {"ok": 0}, "a document that goes away drops its parked messages",
              second["parkedAfter"])
        check(second["left"] == {"error": not_found % first["left"]},
              "the new document cannot take the earlier document's message", second["left"])
        elsewhere = second["elsewhere"]
        check(len(elsewhere) == 2 and all(e["answer"] == {"error": not_found % e["id"]} for e in elsewhere),
              "a message parked for another webview or another document is refused", elsewhere)
        check(second["channel"]["heard"] == [{"n": 0, "length": 200000, "whole": True},
                                             {"n": 1, "length": 8, "whole": True}],
              "the reloaded document's channel works", second["channel"])
        check(second["channel"]["sent"].get("ok") != first["document"].get("ok"), "(the reload made a new document)",
              [first["document"], second["channel"]["sent"]])
        if wait_window(args, display):
            close_and_wait(args, display, shell)


def scenario_no_extension(args, display, home):
    """A shell whose web extension is missing or unloadable does not start."""
    env = environment.shell_environment(display, home)
    cases = [
        ("missing", None, "the command bridge's web extension orvinel-bridge.so is missing: looked in "),
        ("not a library", b"not a shared object", "the command bridge's web extension cannot be loaded: "),
    ]
    for name, content, expected in cases:
        folder = os.path.join(home, "alone-" + name.replace(" ", "-"))
        os.makedirs(folder)
        shell_copy = os.path.join(folder, "orvinel-desktop")
        shutil.copy2(args.shell, shell_copy)
        if content is not None:
            os.makedirs(os.path.join(folder, "webext"))
            with open(os.path.join(folder, "webext", "orvinel-bridge.so"), "wb") as f:
                f.write(content)
        shell = Shell(shell_copy, env, args.out, "no-extension-" + name.replace(" ", "-"))
        try:
            code = shell.wait(60)
            check(code == 101, name + ": a shell without its web extension ends with exit code 101", code)
            text = shell.error_text()
            check("thread 'main' panicked at " in text and expected in text, name + ": it says why", text)
            check(wait_window(args, display, timeout=1) is None, name + ": no window was opened")
        finally:
            shell.stop()


def scenario_installed(args, display, home):
    """cmake --install puts the shell and its extension where they belong,
    and the installed shell finds its extension there."""
    prefix = os.path.join(home, "prefix")
    installed = subprocess.run(["cmake", "--install", args.build, "--prefix", prefix, "--component", "shell"],
                               capture_output=True, text=True, timeout=120)
    check(installed.returncode == 0, "cmake --install of the shell succeeds", installed.stderr)
    files = sorted(os.path.relpath(os.path.join(d, f), prefix) for d, _, names in os.walk(prefix) for f in names)
    shell_path = os.path.join(prefix, "bin", "orvinel-desktop")
    check("bin/orvinel-desktop" in files, "the shell is installed in bin/", files)
    check(any(f.startswith("lib") and f.endswith("/orvinel-desktop/orvinel-bridge.so") for f in files),
          "its web extension is installed in the library folder", files)
    if not os.path.exists(shell_path):
        return
    env = environment.shell_environment(display, home)
    with servers_and_shell(args, env, "installed", "installed.html", shell_path=shell_path,
                           foreign=False) as (servers, shell):
        r = servers.state.wait_report("installed", 120)
        store = os.path.join(env["XDG_DATA_HOME"], "Orvinel")
        check(r is not None and r["dataDir"] == {"ok": store}, "a call through the installed shell is answered", r)
        if wait_window(args, display):
            close_and_wait(args, display, shell)


def scenario_failed_start(args, display, home, expect_lines, name, env_changes=()):
    env = environment.shell_environment(display, home)
    for key, value in env_changes:
        if value is None:
            env.pop(key, None)
        else:
            env[key] = value
    shell = Shell(args.shell, env, args.out, name)
    try:
        code = shell.wait(PATIENCE)
        check(code == 101, name + ": start-up failure ends with exit code 101", code)
        text = shell.error_text()
        for line in expect_lines:
            check(line in text, name + ": standard error holds " + repr(line), text)
    finally:
        shell.stop()


def scenario_no_display(args, home):
    """The start-up failure names the backends and displays that were tried."""
    dead = ":" + str(990000 + os.getpid() % 1000)
    cases = [
        ("no-display-x11", dead, [], 'tried X11 display "%s" (GDK_BACKEND=x11)' % dead),
        ("no-display-wayland", dead, [("GDK_BACKEND", "wayland"), ("WAYLAND_DISPLAY", "orvinel-no-compositor")],
         'tried Wayland display "orvinel-no-compositor" (GDK_BACKEND=wayland)'),
        ("no-display-unset", dead, [("GDK_BACKEND", None), ("DISPLAY", None), ("WAYLAND_DISPLAY", None)],
         'tried Wayland display "wayland-0" (the default: WAYLAND_DISPLAY is not set); X11 (DISPLAY is not set)\n'),
    ]
    for name, display, changes, tried in cases:
        scenario_failed_start(args, display, home, [
            "thread 'main' panicked at src/lib.cpp:",
            "error while running the application: cannot open the display: " + tried], name, changes)


class Driver:
    """What the scenarios of other files use of this one."""

    def __init__(self, args, display, home):
        self.args, self.display, self.home = args, display, home
        self.check = check
        self.Shell = Shell

    def xtool(self, *command):
        return xtool(self.args, self.display, *command)

    def servers_and_shell(self, env, name, page, **server_options):
        return servers_and_shell(self.args, env, name, page, **server_options)

    def wait_window(self, timeout=PATIENCE):
        return wait_window(self.args, self.display, timeout)

    def close_and_wait(self, shell):
        close_and_wait(self.args, self.display, shell)

    def web_processes(self, shell):
        return web_processes(shell.process.pid)


WINDOW_SCENARIOS = {
    "window-wm": lambda d: window_scenarios.scenario_window(d, wm=True, scale=1),
    "window-nowm": lambda d: window_scenarios.scenario_window(d, wm=False, scale=2),
    "drop": window_scenarios.scenario_drop,
    "window-events": window_scenarios.scenario_events,
    "close": window_scenarios.scenario_close,
}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shell", required=True)
    parser.add_argument("--xtool", required=True)
    parser.add_argument("--drag-source", dest="drag_source")
    parser.add_argument("--out", required=True)
    parser.add_argument("--skip", metavar="REASON", help="skip the scenario (exit 77), saying why")
    parser.add_argument("--build", help="the build tree, for the install scenario")
    parser.add_argument("scenario", choices=["shop", "persist", "navigation", "crash", "service-worker", "no-display",
                                             "client", "push", "channel", "no-extension", "installed", "plugins",
                                             *WINDOW_SCENARIOS])
    args = parser.parse_args()
    if args.skip:
        print("skipped: " + args.skip)
        return 77
    environment.private_network()
    os.makedirs(args.out, exist_ok=True)

    xvfb, display = environment.start_xvfb()
    try:
        with environment.temporary_home() as home:
            if args.scenario in WINDOW_SCENARIOS:
                WINDOW_SCENARIOS[args.scenario](Driver(args, display, home))
            elif args.scenario == "shop":
                scenario_shop(args, display, home)
            elif args.scenario == "persist":
                scenario_persist(args, display, home)
            elif args.scenario == "client":
                scenario_client(args, display, home)
            elif args.scenario == "plugins":
                scenario_plugins(args, display, home)
            elif args.scenario == "push":
                scenario_push(args, display, home)
            elif args.scenario == "channel":
                scenario_channel(args, display, home)
            elif args.scenario == "no-extension":
                scenario_no_extension(args, display, home)
            elif args.scenario == "installed":
                scenario_installed(args, display, home)
            elif args.scenario == "navigation":
                scenario_navigation(args, display, home)
            elif args.scenario == "crash":
                scenario_crash(args, display, home)
            elif args.scenario == "service-worker":
                scenario_service_worker(args, display, home)
            else:
                scenario_no_display(args, home)
    finally:
        os.kill(xvfb.pid, signal.SIGTERM)
        xvfb.wait(10)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
