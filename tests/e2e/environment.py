"""The environment the shell needs under Xvfb, as root, on a fresh machine.

This is the one place that says it. WebKitGTK needs nothing but DISPLAY
there: its web process sandbox is off by default in the 4.1 API, and
software rendering is chosen by itself when no GPU is present. The rest keeps
a test away from the machine's own state:
- XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME and HOME point into the
  test's temporary folder, so the store, the webview's profile and any cache
  never touch the user's real ones;
- NO_AT_BRIDGE=1 keeps GTK from looking for an accessibility bus that a bare
  Xvfb session does not have (it only costs start-up time and warnings);
- GDK_BACKEND=x11 because the only display is the X server.
"""

import os
import subprocess
import tempfile


def start_xvfb(screen="1600x1000x24"):
    """Starts Xvfb on a free display; gives (process, display)."""
    read_end, write_end = os.pipe()
    process = subprocess.Popen(
        ["Xvfb", "-displayfd", str(write_end), "-screen", "0", screen, "-nolisten", "tcp", "-noreset"],
        pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        process.kill()
        raise RuntimeError("Xvfb did not start")
    return process, ":" + number


def shell_environment(display, home):
    """The environment for one shell process; `home` is a temporary folder."""
    env = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "DISPLAY": display,
        "HOME": home,
        "XDG_DATA_HOME": os.path.join(home, "data"),
        "XDG_CACHE_HOME": os.path.join(home, "cache"),
        "XDG_CONFIG_HOME": os.path.join(home, "config"),
        "XDG_RUNTIME_DIR": os.path.join(home, "runtime"),
        "NO_AT_BRIDGE": "1",
        "GDK_BACKEND": "x11",
    }
    for key in ("XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"):
        os.makedirs(env[key], mode=0o700, exist_ok=True)
    return env


def temporary_home():
    return tempfile.TemporaryDirectory(prefix="orvinel-e2e-")
