"""The window scenarios of test_shell.py: the window and webview plugins in
the real window, checked against what X11 itself reports (read here with
xtool and xdotool, never through the shell), with and without a window
manager; the window's events; holding and letting go a close.

test_shell.py hands over its helpers in a `Driver` (check, Shell,
servers_and_shell, xtool, wait_window, close_and_wait, args, display, home).
"""

import os
import shutil
import signal
import subprocess
import time

import environment
from server import TestServers

WINDOW_TITLE = "Orvinel"


def error_text(answer):
    return answer.get("error") if isinstance(answer, dict) else None


def xdotool(display, *command):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run(["xdotool", *command], env=env, capture_output=True, text=True, timeout=20)


class WindowManager:
    """openbox on the test's display, ended by its pid."""

    def __init__(self, d):
        env = dict(os.environ, DISPLAY=d.display, HOME=d.home)
        self.process = subprocess.Popen(["openbox", "--sm-disable"], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + 30
        self.ready = False
        while time.monotonic() < deadline and not self.ready:
            probe = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                   capture_output=True, text=True, timeout=20)
            self.ready = "window id" in probe.stdout
            if not self.ready:
                time.sleep(0.2)

    def stop(self):
        if self.process.poll() is None:
            os.kill(self.process.pid, signal.SIGTERM)
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                os.kill(self.process.pid, signal.SIGKILL)
                self.process.wait(10)


def x_geometry(d):
    """(inner, outer) of the shell's window as X11 has them: Position, Size."""
    found = d.xtool("geometry", WINDOW_TITLE)
    values = [int(v) for v in found.stdout.split()]
    if len(values) != 8:
        return None, None
    ix, iy, iw, ih, ox, oy, ow, oh = values
    return ({"x": ix, "y": iy, "width": iw, "height": ih}, {"x": ox, "y": oy, "width": ow, "height": oh})


def x_monitors(d):
    """The Monitor objects a page should get, from RandR and _NET_WORKAREA."""
    lines = d.xtool("monitors", "-").stdout.splitlines()
    work = [int(v) for v in lines[-1].split()[1:]]
    monitors = []
    for line in lines[:-1]:
        name, x, y, width, height, primary = line.split()
        x, y, width, height = int(x), int(y), int(width), int(height)
        # The work area is the desktop's, cut to the monitor.
        wx, wy = max(x, work[0]), max(y, work[1])
        wr, wb = min(x + width, work[0] + work[2]), min(y + height, work[1] + work[3])
        monitors.append(({
            "name": name, "size": {"width": width, "height": height}, "position": {"x": x, "y": y},
            "workArea": {"position": {"x": wx, "y": wy}, "size": {"width": wr - wx, "height": wb - wy}},
        }, primary == "1"))
    return monitors


def with_scale(monitor, scale):
    return dict(monitor, scaleFactor=scale)


def size_of(rect):
    return {"width": rect["width"], "height": rect["height"]}


def position_of(rect):
    return {"x": rect["x"], "y": rect["y"]}


def check_queries(d, q, inner, outer, monitors, scale, wm, label):
    check = d.check
    tag = " (" + label + ")"
    check(q["get_all_windows"] == {"ok": ["main"]}, "get_all_windows lists main" + tag, q["get_all_windows"])
    check(q["scale_factor"] == {"ok": scale}, "scale_factor is the window's scale" + tag, q["scale_factor"])
    check(q["inner_position"] == {"ok": position_of(inner)}, "inner_position is X11's" + tag, [q["inner_position"], inner])
    check(q["inner_size"] == {"ok": size_of(inner)}, "inner_size is X11's" + tag, [q["inner_size"], inner])
    check(q["outer_position"] == {"ok": position_of(outer)}, "outer_position is the frame's" + tag, [q["outer_position"], outer])
    check(q["outer_size"] == {"ok": size_of(outer)}, "outer_size is the frame's" + tag, [q["outer_size"], outer])
    state = d.xtool("state", WINDOW_TITLE).stdout.split()
    check(q["is_fullscreen"] == {"ok": "_NET_WM_STATE_FULLSCREEN" in state}, "is_fullscreen" + tag, [q["is_fullscreen"], state])
    check(q["is_minimized"] == {"ok": "_NET_WM_STATE_HIDDEN" in state}, "is_minimized" + tag, q["is_minimized"])
    check(q["is_maximized"] == {"ok": "_NET_WM_STATE_MAXIMIZED_VERT" in state}, "is_maximized" + tag, q["is_maximized"])
    check(q["is_always_on_top"] == {"ok": "_NET_WM_STATE_ABOVE" in state}, "is_always_on_top" + tag, q["is_always_on_top"])
    focused = d.xtool("focused", WINDOW_TITLE).stdout.strip() == "1"
    if wm:
        check(q["is_focused"] == {"ok": focused}, "is_focused is where X11 has the focus" + tag, [q["is_focused"], focused])
    for name in ("is_decorated", "is_resizable", "is_maximizable", "is_minimizable", "is_closable", "is_visible", "is_enabled"):
        check(q[name] == {"ok": True}, name + " of the configured window" + tag, q[name])
    check(q["title"] == {"ok": WINDOW_TITLE}, "title" + tag, q["title"])
    check(q["theme"] == {"ok": "light"}, "theme without settings is light" + tag, q["theme"])

    expected = [with_scale(m, scale) for m, _ in monitors]
    check(q["available_monitors"] == {"ok": expected}, "available_monitors are RandR's" + tag, [q["available_monitors"], expected])
    # The one RandR marks, else the first (GDK's choice, as the desktop's).
    primary = [with_scale(m, scale) for m, is_primary in monitors if is_primary] + expected[:1]
    check(q["primary_monitor"] == {"ok": primary[0]}, "primary_monitor" + tag, [q["primary_monitor"], primary])
    check(q["current_monitor"] == {"ok": expected[0]}, "current_monitor holds the window" + tag, q["current_monitor"])


def scenario_window(d, wm, scale):
    """Every answered window and webview command, checked against X11."""
    check = d.check
    manager = WindowManager(d) if wm else None
    if manager:
        check(manager.ready, "openbox runs on the display")
        # With the primary output marked here, and left unmarked without one.
        check(d.xtool("primary", "-").returncode == 0, "the test marks the primary output")
    env = environment.shell_environment(d.display, d.home)
    if scale != 1:
        env["GDK_SCALE"] = str(scale)
    servers = TestServers("window.html", foreign=False)
    name = "window-" + ("wm" if wm else "nowm")
    shell = d.Shell(d.args.shell, env, d.args.out, name)
    try:
        check(d.wait_window() is not None, "the window opens")
        xdotool(d.display, "mousemove", "321", "123")
        check(d.xtool("pointer", "-").stdout.split() == ["321", "123"], "the test put the pointer at 321, 123")
        servers.state.release("window-go")
        r = servers.state.wait_report("window", 120)
        check(r is not None, "the window page reported")
        if r is None:
            return
        inner, outer = x_geometry(d)
        check(inner is not None, "X11 tells the window's geometry")
        if wm:
            check(outer["width"] > inner["width"] or outer["height"] > inner["height"],
                  "openbox framed the window", [inner, outer])
        else:
            check(outer == inner, "without a window manager the window has no frame", [inner, outer])
        monitors = x_monitors(d)
        check(len(monitors) >= 1, "RandR lists the screen", monitors)
        check_queries(d, r["queries"], inner, outer, monitors, scale, wm, "calling window")
        check_queries(d, r["byLabel"], inner, outer, monitors, scale, wm, "label main")
        check(r["queries"]["cursor_position"] == {"ok": {"x": 321, "y": 123}},
              "cursor_position is the pointer on the screen", r["queries"]["cursor_position"])
        check(r["nullLabel"] == {"ok": size_of(inner)}, "a null label is the calling window", r["nullLabel"])
        check(r["pointOnFirst"] == {"ok": with_scale(monitors[0][0], scale)}, "monitor_from_point finds the monitor",
              r["pointOnFirst"])
        check(r["pointOff"] == {"ok": None}, "monitor_from_point off every monitor is null", r["pointOff"])
        check(r["webviews"] == {"ok": [{"label": "main", "windowLabel": "main"}]}, "get_all_webviews", r["webviews"])
        check(r["webviewPosition"] == {"ok": {"x": 0, "y": 0}}, "the webview fills the window from its corner",
              r["webviewPosition"])
        check(r["webviewSize"] == {"ok": size_of(inner)}, "webview_size is the content area", r["webviewSize"])
        for command, answer in r["notFound"].items():
            check(error_text(answer) == "Command " + command + " not found", "still not found: " + command, answer)

        def argument_error(key, command, reason):
            return "invalid args `%s` for command `%s`: %s" % (key, command, reason)
        expected = {
            "window label number": argument_error("label", "inner_size", "invalid type: integer `5`, expected a string"),
            "webview label number": argument_error("label", "webview_size", "invalid type: integer `5`, expected a string"),
            "window label boolean": argument_error("label", "inner_size", "invalid type: boolean `true`, expected a string"),
            "webview label boolean": argument_error("label", "webview_size", "invalid type: boolean `true`, expected a string"),
            "window label object": argument_error("label", "inner_size", "invalid type: map, expected a string"),
            "webview label object": argument_error("label", "webview_size", "invalid type: map, expected a string"),
            "window label array": argument_error("label", "inner_size", "invalid type: sequence, expected a string"),
            "webview label array": argument_error("label", "webview_size", "invalid type: sequence, expected a string"),
            "unknown window": "window `nope` not found",
            "unknown window, toggle": "window `nope` not found",
            "unknown webview": "webview `nope` not found",
            "a label with a blank is another label": "window `main ` not found",
            "point without x": argument_error("x", "monitor_from_point", "command monitor_from_point missing required key x"),
            "point without y": argument_error("y", "monitor_from_point", "command monitor_from_point missing required key y"),
            "point x text": argument_error("x", "monitor_from_point", "invalid type: string \"1\", expected f64"),
            "point y null": argument_error("y", "monitor_from_point", "invalid type: null, expected f64"),
            "point without arguments": argument_error("x", "monitor_from_point", "command monitor_from_point missing required key x"),
            "bytes for a label": argument_error("label", "title",
                                                "command title expected a value for key label but the IPC call used a bytes payload"),
            "close answer without id": argument_error("requestId", "answer", "command answer missing required key requestId"),
            "close answer never asked": "no close request `1` is pending for window `main`",
        }
        for case, text in expected.items():
            check(error_text(r["wrong"].get(case)) == text, "wrong arguments refused: " + case, r["wrong"].get(case))
        check(r["alive"] == {"ok": WINDOW_TITLE}, "the shell answers after the wrong arguments", r["alive"])

        servers.state.release("wm" if wm else "no-wm")
        m = servers.state.wait_report("maximized", 60)
        check(m is not None and m["toggled"] == {"ok": None}, "internal_toggle_maximize answers null", m)
        if wm and m:
            state = d.xtool("state", WINDOW_TITLE).stdout.split()
            check(m["maximized"] == {"ok": True}, "the window is maximised", m)
            check("_NET_WM_STATE_MAXIMIZED_VERT" in state and "_NET_WM_STATE_MAXIMIZED_HORZ" in state,
                  "X11 has the window maximised", state)
            inner, outer = x_geometry(d)
            check(m["size"] == {"ok": size_of(inner)}, "inner_size follows the maximised window", [m["size"], inner])
            servers.state.release("restore")
            back = servers.state.wait_report("restored", 60)
            check(back is not None and back["maximized"] == {"ok": False}, "a second toggle restores the window", back)
        elif m:
            check(m["alive"] == {"ok": WINDOW_TITLE}, "without a window manager the toggle changes nothing", m)
        d.close_and_wait(shell)
    finally:
        shell.stop()
        servers.stop()
        if manager:
            manager.stop()


def scenario_drop(d):
    """A real file dragged from another program onto the window."""
    check = d.check
    dropped = os.path.join(d.home, "dropped file ü.txt")
    with open(dropped, "w") as f:
        f.write("dropped\n")
    env = environment.shell_environment(d.display, d.home)
    servers = TestServers("drop.html", foreign=False)
    shell = d.Shell(d.args.shell, env, d.args.out, "drop")
    source = None
    try:
        check(d.wait_window() is not None, "the window opens")
        ready = servers.state.wait_report("drop-ready", 90)
        check(ready is not None, "the drop page is ready")
        if ready is None:
            return
        source_env = dict(env)
        source = subprocess.Popen([d.args.drag_source, dropped, "1380", "100"], env=source_env,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        deadline = time.monotonic() + 20
        placed = None
        while time.monotonic() < deadline and placed is None:
            found = d.xtool("geometry", "drag source")
            values = [int(v) for v in found.stdout.split()] if found.returncode == 0 else []
            placed = values if len(values) == 8 else None
            if placed is None:
                time.sleep(0.2)
        check(placed is not None, "the drag source's window is shown")
        if placed is None:
            return
        inner, _ = x_geometry(d)
        sx, sy = placed[0] + 80, placed[1] + 80
        tx, ty = 640, 400
        # The pointer's path, in steps a drag threshold apart, as a hand moves.
        path = ["mousemove", str(sx), str(sy), "sleep", "0.2", "mousedown", "1"]
        for step in range(1, 21):
            x = sx + (tx - sx) * step // 20
            y = sy + (ty - sy) * step // 20
            path += ["sleep", "0.05", "mousemove", str(x), str(y)]
        path += ["sleep", "0.3", "mousemove", str(tx + 1), str(ty), "sleep", "0.3", "mouseup", "1"]
        moved = xdotool(d.display, *path)
        check(moved.returncode == 0, "xdotool drags from the source to the window", moved.stderr)
        try:
            line = source.stdout.readline().strip()
        except ValueError:
            line = ""
        check(line == "drag-end", "the drag source's drag is over and did not fail", line)
        servers.state.release("dropped")
        r = servers.state.wait_report("drop", 60)
        check(r is not None, "the drop page reported after the drop")
        if r is None:
            return
        check(r["url"] == r["startUrl"] == ready["startUrl"], "the page's URL is unchanged by the drop", r)
        check(r["pageEvents"] == {"dragenter": 0, "dragover": 0, "drop": 0},
              "the page itself gets no drag of files", r["pageEvents"])
        check(r["alive"] == {"ok": WINDOW_TITLE}, "the shell answers after the drop", r["alive"])
        if not ready["listening"]:
            print("skip the drop events: the page's client has no event.listen yet")
        else:
            heard = r["heard"]
            names = [e["event"] for e in heard]
            position = {"x": tx + 1 - inner["x"], "y": ty - inner["y"]}
            drops = [e["payload"] for e in heard if e["event"] == "shell://drag-drop"]
            check(drops == [{"paths": [dropped], "position": position}],
                  "one drop event with the file's path and the pointer's place in the window", heard)
            check(names[:1] == ["shell://drag-enter"] and heard[0]["payload"]["paths"] == [dropped],
                  "the drag enters first, with the path", names)
            check("shell://drag-over" in names, "the drag moves over the window", names)
            check(names[-1:] == ["shell://drag-drop"] and "shell://drag-leave" not in names,
                  "a drop ends the drag, with no leave", names)
        d.close_and_wait(shell)
    finally:
        if source is not None and source.poll() is None:
            os.kill(source.pid, signal.SIGKILL)
            source.wait(10)
        shell.stop()
        servers.stop()


def last_payload(heard, name):
    payloads = [e["payload"] for e in heard if e["event"] == name]
    return payloads[-1] if payloads else None


def scenario_events(d):
    """The window's events after the test changes the window from outside."""
    check = d.check
    manager = WindowManager(d)
    check(manager.ready, "openbox runs on the display")
    env = environment.shell_environment(d.display, d.home)
    settings = subprocess.Popen([d.args.xtool, "xsettings", "Net/ThemeName=Adwaita"], env=dict(os.environ, DISPLAY=d.display),
                                stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
    check(settings.stdout.readline().strip() == "set", "the test runs the display's settings manager")
    servers = TestServers("events.html", foreign=False)
    shell = d.Shell(d.args.shell, env, d.args.out, "events")
    other = None
    try:
        check(d.wait_window() is not None, "the window opens")
        ready = servers.state.wait_report("events-ready", 90)
        check(ready is not None, "the events page is ready")
        if ready is None:
            return
        check(ready["listening"] == [{"ok": "listening"}] * 6, "the page listens for the window's events", ready)
        check(ready["answers"]["theme"] == {"ok": "light"}, "theme Adwaita is light", ready["answers"])
        wid = d.xtool("id", WINDOW_TITLE).stdout.strip()

        def step(name):
            servers.state.release(name)
            got = servers.state.wait_report(name, 60)
            check(got is not None, "the page reported step " + name)
            return got or {"heard": [], "answers": {}}

        xdotool(d.display, "windowsize", wid, "1100", "720")
        r = step("resize")
        inner, outer = x_geometry(d)
        check(size_of(inner) == {"width": 1100, "height": 720}, "X11 has the window resized", inner)
        check(last_payload(r["heard"], "shell://resize") == size_of(inner), "a resize event carries the new size", r)
        check(r["answers"]["inner_size"] == {"ok": size_of(inner)}, "inner_size follows the resize", r["answers"])

        xdotool(d.display, "windowmove", wid, "120", "90")
        r = step("move")
        inner, outer = x_geometry(d)
        check(last_payload(r["heard"], "shell://move") == position_of(outer), "a move event carries the new position",
              [r, outer])
        check(r["answers"]["outer_position"] == {"ok": position_of(outer)}, "outer_position follows the move", r["answers"])

        other = subprocess.Popen([d.args.drag_source, "/", "1300", "700"], env=env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        other_id = ""
        deadline = time.monotonic() + 20
        while not other_id and time.monotonic() < deadline:
            other_id = d.xtool("id", "drag source").stdout.strip()
            if not other_id:
                time.sleep(0.2)
        xdotool(d.display, "windowactivate", "--sync", other_id)
        r = step("blur")
        check(d.xtool("focused", WINDOW_TITLE).stdout.strip() == "0", "X11 has the focus elsewhere")
        check([e["event"] for e in r["heard"]][-1:] == ["shell://blur"], "a blur event when another window is active", r)
        check(r["answers"]["is_focused"] == {"ok": False}, "is_focused is false", r["answers"])

        xdotool(d.display, "windowactivate", "--sync", wid)
        r = step("focus")
        check(d.xtool("focused", WINDOW_TITLE).stdout.strip() == "1", "X11 has the focus back in the window")
        check([e["event"] for e in r["heard"]][-1:] == ["shell://focus"], "a focus event when the window is active again", r)
        check(r["answers"]["is_focused"] == {"ok": True}, "is_focused is true", r["answers"])

        settings.stdin.write("Net/ThemeName=Adwaita-dark\n")
        settings.stdin.flush()
        check(settings.stdout.readline().strip() == "set", "the settings manager switched to Adwaita-dark")
        r = step("theme")
        check(last_payload(r["heard"], "shell://theme-changed") == "dark", "a theme event says dark", r)
        check(r["answers"]["theme"] == {"ok": "dark"}, "theme follows the settings while running", r["answers"])

        settings.stdin.write("Gdk/WindowScalingFactor=2\n")
        settings.stdin.flush()
        check(settings.stdout.readline().strip() == "set", "the settings manager switched the scale to 2")
        r = step("scale")
        inner, outer = x_geometry(d)
        scaled = last_payload(r["heard"], "shell://scale-change") or {}
        check(scaled.get("scaleFactor") == 2 and set(scaled.get("size", {})) == {"width", "height"},
              "a scale event carries the new factor and a size", r)
        # The window grows to its new physical size in configure events of
        # its own, after the scale has changed.
        check(last_payload(r["heard"], "shell://resize") == size_of(inner), "the last resize event is X11's size",
              [r, inner])
        check(r["answers"]["scale_factor"] == {"ok": 2}, "scale_factor follows the settings", r["answers"])
        check(r["answers"]["inner_size"] == {"ok": size_of(inner)}, "inner_size is physical at scale 2", [r["answers"], inner])
        d.close_and_wait(shell)
    finally:
        for process in (other, settings):
            if process is not None and process.poll() is None:
                os.kill(process.pid, signal.SIGKILL)
                process.wait(10)
        shell.stop()
        servers.stop()
        manager.stop()


def ask_until_told(d, state, name):
    """Asks the window to close until the page reports `name`. A close asked
    for on a loaded machine can be lost on its way to the toolkit; asking
    again within the page's 5 s is the same request, so it is never told
    twice. Gives the page's report, or None."""
    for _ in range(4):
        closed = d.xtool("close", WINDOW_TITLE)
        d.check(closed.returncode == 0, "the window can be asked to close", closed.stderr)
        told = state.wait_report(name, 4)
        if told is not None:
            return told
    return None


def scenario_close(d):
    """A page that listens for close requests holds the close, lets it go on,
    or stops answering and loses the next close."""
    check = d.check
    env = environment.shell_environment(d.display, d.home)

    def alive(shell, what):
        check(shell.wait(1) is None, what)

    def request_close():
        closed = d.xtool("close", WINDOW_TITLE)
        check(closed.returncode == 0, "the window can be asked to close", closed.stderr)

    with d.servers_and_shell(env, "close-kept", "close.html", foreign=False) as (servers, shell):
        check(d.wait_window() is not None, "the window opens")
        ready = servers.state.wait_report("close-ready", 90)
        check(ready is not None and ready["listening"] == {"ok": "listening"},
              "the page listens for close requests", ready)
        if ready is None:
            return
        first = ask_until_told(d, servers.state, "request-1")
        check(first is not None, "the page is told of the close request")
        alive(shell, "a page that listens keeps the window open")
        if first is None:
            return
        first_id = first["payload"].get("requestId", "")
        check(isinstance(first_id, str) and len(first_id) == 64, "the request carries an id that cannot be guessed", first)
        servers.state.release("1-keep")
        kept = servers.state.wait_report("answered-1", 30)
        check(kept is not None and kept["given"] == {"ok": None}, "the page keeps the window", kept)
        if kept:
            check(kept["again"] == {"error": "no close request `%s` is pending for window `main`" % first_id},
                  "the answer is bound to its one request: given again it is refused", kept)
        alive(shell, "the window stays open when the page keeps it")

        second = ask_until_told(d, servers.state, "request-2")
        asked = time.monotonic()
        check(second is not None and second["payload"]["requestId"] != first_id,
              "the next close is a new request", second)
        servers.state.release("2-hang")
        check(servers.state.wait_report("hung-2", 30) is not None, "the page stops answering")
        request_close()
        alive(shell, "a close while the page may still answer is held")
        # The page had its time: the next close closes.
        time.sleep(max(0.0, asked + 5.5 - time.monotonic()))
        request_close()
        code = shell.wait(30)
        check(code == 0, "the close after an unanswered request ends the process with exit code 0",
              {"code": code, "seconds since the request": round(time.monotonic() - asked, 1),
               "stderr": shell.error_text()[-1500:]})

    scenario_close_after_crash(d, env)

    with d.servers_and_shell(env, "close-go-on", "close.html", foreign=False) as (servers, shell):
        check(d.wait_window() is not None, "the window opens again")
        again = servers.state.wait_report("close-ready", 90)
        check(again is not None and again["listening"] == {"ok": "listening"}, "the page listens again", again)
        told = ask_until_told(d, servers.state, "request-1")
        check(told is not None, "the page is told of the close request")
        alive(shell, "the window waits for the page's answer")
        servers.state.release("1-goon")
        code = shell.wait(30)
        check(code == 0, "a page that lets the close go on closes the window: exit code 0", code)


def scenario_close_after_crash(d, env):
    """A page holds a close, then its web process is killed: the window
    loads the page again, which listens again, and still the first close
    after the end closes the window, without the page's 5 s running out."""
    check = d.check
    with d.servers_and_shell(env, "close-crash", "close.html", foreign=False) as (servers, shell):
        state = servers.state
        check(d.wait_window() is not None, "the window opens for the crash")
        ready = state.wait_report("close-ready", 90)
        check(ready is not None and ready["listening"] == {"ok": "listening"}, "the page listens", ready)
        # The shell's clock for the request starts after this: the page's 5 s
        # end no earlier than 5 s from here.
        asked = time.monotonic()
        told = ask_until_told(d, state, "request-1")
        check(told is not None, "the page is told of the close request and holds it")
        if told is None:
            return
        killed = d.web_processes(shell)
        check(killed, "the shell has a web process to end", killed)
        for pid in killed:
            os.kill(pid, signal.SIGKILL)
        check(state.wait_count("close-ready", 2, 120) == 2,
              "the window loads the page again in a new web process, and it listens again")
        back = time.monotonic() - asked
        if back < 4.5:
            # Requests go out only while the first one's 5 s are not up; the
            # process must end on them, not on one sent later.
            while time.monotonic() < asked + 4.5:
                d.xtool("close", WINDOW_TITLE)  # fails once the window has gone
                if shell.wait(0.5) is not None:
                    break
            code = shell.wait(60)
            check(code == 0, "the first close after the web process ended closes the window: exit code 0",
                  {"code": code, "page back after (s)": round(back, 1), "stderr": shell.error_text()[-1500:]})
        else:
            print("note: the page came back %.1f s after the request: too late to tell a close for the ended "
                  "process from one for the unanswered request" % back)
            d.close_and_wait(shell)
        check(state.counts.get("request-1") == 1, "the page that came back was not asked", state.counts)
