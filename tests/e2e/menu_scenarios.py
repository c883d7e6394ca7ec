"""End-to-end test of the page's menus in the real window under Xvfb.

    menu_scenarios.py --shell PATH --xtool PATH --out DIR

A page (pages/menus.html) builds a window menu and popup menus; the test
clicks and types at them with xdotool, under openbox, and reads what the
page saw. Screenshots are kept in DIR. Exit status 0 when all checks hold.
"""

import argparse
import json
import os
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import environment  # noqa: E402
from test_shell import check, failures, read_png, servers_and_shell, xtool  # noqa: E402

PAGE_COLOUR = (0x33, 0x66, 0xCC)


def xdotool(display, *command):
    env = dict(os.environ, DISPLAY=display)
    return subprocess.run(["xdotool", *command], env=env, capture_output=True, text=True, timeout=20)


def window_id(display):
    ids = xdotool(display, "search", "--name", "^Orvinel$").stdout.split()
    return ids[0] if ids else None


class Screen:
    def __init__(self, args, display):
        self.args = args
        self.display = display
        self.count = 0

    def shot(self, name):
        path = os.path.join(self.args.out, "e2e-menus-" + name + ".png")
        taken = xtool(self.args, self.display, "screenshot", path)
        if taken.returncode != 0:
            return None
        return read_png(path)


def is_page(pixel):
    return all(abs(a - b) <= 8 for a, b in zip(pixel, PAGE_COLOUR))


def region(rows, x, y, width, height):
    return [row[x:x + width] for row in rows[y:y + height]]


def wait_until(condition, timeout=20):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = condition()
        if value:
            return value
        time.sleep(0.2)
    return None


def click(display, x, y, hold=0.0):
    xdotool(display, "mousemove", str(x), str(y))
    time.sleep(0.1)  # the pointer's motion reaches the menu before the press
    xdotool(display, "mousedown", "1")
    time.sleep(hold)
    xdotool(display, "mouseup", "1")


def scenario_menus(args, display, home):
    env = environment.shell_environment(display, home)
    with servers_and_shell(args, env, "menus", "menus.html", foreign=False) as (servers, shell):
        screen = Screen(args, display)
        check(wait_until(lambda: window_id(display)) is not None, "the window opens")
        b = servers.state.wait_report("built", 60)
        check(b is not None and "failed" not in b, "the page built its menus", b)
        if not b or "failed" in b:
            return
        check("ok" in b["menu"] and len(b["menu"]["ok"]) == 2, "menu|new answers [rid, id]", b["menu"])
        check(b["previous"] == {"ok": None}, "the first window menu has no previous one", b["previous"])
        check(b["again"] == {"ok": b["menu"]["ok"]}, "setting it again answers it as the previous one", b["again"])
        check(b["nsapp"] == {"error": "resource id %d is of kind Menu, not Submenu" % b["menu"]["ok"][0]},
              "set_as_help_menu_for_nsapp checks its submenu", b["nsapp"])
        check(b["wrongKind"] == {"error": "resource id %d is of kind Check, not Icon" % b["wrap"]["ok"][0]},
              "a rid of another kind is refused", b["wrongKind"])
        check("does not parse" in (b["badAccelerator"].get("error") or ""), "an accelerator that does not parse is refused",
              b["badAccelerator"])
        bar_height = b["before"]["inner"] - b["after"]["inner"]
        check(bar_height > 10, "the window menu takes room above the page", [b["before"], b["after"]])
        position_before, position_after = b["before"]["position"], b["after"]["position"]
        if "ok" in position_before:
            moved = position_after["ok"]["y"] - position_before["ok"]["y"]
            check(moved == bar_height, "webview_position moves down by the bar's height", [position_before, position_after])
        else:
            print("skip webview_position is not answered in this build: " + json.dumps(position_before))

        # Where the page starts on the screen, found in a screenshot (the
        # page is one colour): the window's content starts a bar higher.
        def page_corner():
            shot = screen.shot("bar")
            if not shot:
                return None
            width, height, rows = shot
            middle = width // 2
            top = next((y for y in range(height) if is_page(rows[y][middle])), None)
            if top is None or top + 60 >= height:
                return None
            left = next((x for x in range(width) if is_page(rows[top + 50][x])), None)
            return None if left is None else (left, top)

        corner = wait_until(page_corner)
        check(corner is not None, "the page shows on the screen")
        if corner is None:
            return
        ox, oy = corner[0], corner[1] - bar_height

        def bar_pixels(rows):
            return region(rows, ox, oy, 300, bar_height)

        def bar_shown():
            shot = screen.shot("bar")
            if not shot:
                return None
            rows = shot[2]
            bar = bar_pixels(rows)
            below = region(rows, ox, oy + bar_height + 4, 300, 4)
            if any(not is_page(p) for row in bar for p in row) and all(is_page(p) for row in below for p in row):
                return rows
            return None

        rows = wait_until(bar_shown)
        check(rows is not None, "the screenshot shows a menu bar above the page: " + os.path.join(args.out, "e2e-menus-bar.png"))
        bar_before_change = bar_pixels(rows) if rows else None

        print("     the content starts at %d, %d; the bar is %d high" % (ox, oy, bar_height))
        xdotool(display, "windowactivate", "--sync", window_id(display))
        # "Go", the bar's first item. The bar takes a release that comes
        # within half a second of the press that opened it as the end of
        # opening, not as a choice: the button is held as a user's would be.
        click(display, ox + 14, oy + bar_height // 2, hold=0.8)
        time.sleep(0.3)
        xdotool(display, "key", "ctrl+shift+s")
        servers.state.release("report1")
        r1 = servers.state.wait_report("r1", 30)
        check(b["handler"] != 0, "the page registers a channel for the items", b["handler"])
        check(r1 and r1["got"] == ["go", "save"], "a click on a bar item and the accelerator reach the page's channel", r1)
        check(r1 is not None and not any(k.lower() == "s" for k in r1["keys"]),
              "the page does not see the accelerator's key", r1)

        servers.state.release("popup1")
        p1 = servers.state.wait_report("popup1", 30)
        check(p1 == {"ok": None}, "popup at a place answers null", p1)
        shown = wait_until(lambda: (lambda s: s and not is_page(s[2][oy + 110][ox + 110]))(screen.shot("popup")))
        check(shown, "the popup menu shows at the place asked for")
        click(display, ox + 130, oy + 112)
        servers.state.release("report2")
        r2 = servers.state.wait_report("r2", 30)
        check(r2 and r2["wrap"] == {"ok": True}, "a click on a check item in the popup checks it", r2)

        xdotool(display, "mousemove", str(ox + 400), str(oy + 300))
        time.sleep(0.2)
        servers.state.release("popup2")
        p2 = servers.state.wait_report("popup2", 30)
        check(p2 == {"ok": None}, "popup at the pointer answers null", p2)
        shown = wait_until(lambda: (lambda s: s and not is_page(s[2][oy + 310][ox + 410]))(screen.shot("popup-pointer")))
        check(shown, "the popup menu shows at the pointer")
        click(display, ox + 430, oy + 312)
        servers.state.release("report3")
        r3 = servers.state.wait_report("r3", 30)
        check(r3 and r3["got"] == ["go", "save", "wrap", "pick"], "popup items reach the channel", r3)

        servers.state.release("change")
        c = servers.state.wait_report("changed", 30)
        check(c and c["removed"]["ok"][1] == "go", "remove_at answers the removed item", c)
        check(c and c["renamed"] == {"ok": None}, "set_text answers null", c)
        changed = wait_until(lambda: (lambda s: s and bar_pixels(s[2]) != bar_before_change)(screen.shot("changed")))
        check(changed, "the next screenshot shows the changed bar: " + os.path.join(args.out, "e2e-menus-changed.png"))

        servers.state.release("close")
        closed = servers.state.wait_report("closed", 30)
        check(closed and closed["closed"] == {"ok": None} and closed["inner"] == b["before"]["inner"],
              "closing the menu's rid takes the bar away and gives the page its room back", closed)
        # The window manager's close (openbox: Alt+F4), as a user's.
        xdotool(display, "windowactivate", "--sync", window_id(display))
        xdotool(display, "key", "alt+F4")
        code = shell.wait(30)
        check(code == 0, "closing the window ends the process with exit code 0", code)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--shell", required=True)
    parser.add_argument("--xtool", required=True)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)

    environment.private_network()
    xvfb, display = environment.start_xvfb()
    wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        with environment.temporary_home() as home:
            scenario_menus(args, display, home)
    finally:
        os.kill(wm.pid, signal.SIGTERM)
        wm.wait(10)
        os.kill(xvfb.pid, signal.SIGTERM)
        xvfb.wait(10)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
