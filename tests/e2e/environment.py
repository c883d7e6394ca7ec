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
Each test and benchmark also runs in a network namespace of its own
(private_network), so the shop it serves on 127.0.0.1:3000 is never the
machine's, nor another test's.
"""

import ctypes
import fcntl
import os
import socket
import struct
import subprocess
import tempfile

CLONE_NEWUSER = 0x10000000
CLONE_NEWNET = 0x40000000
SIOCGIFFLAGS = 0x8913
SIOCSIFFLAGS = 0x8914
IFF_UP = 0x1
IFREQ = "16sh22x"  # struct ifreq: the name, then the flags of its union
# Taken when no namespace can be made: tests on the machine's loopback then
# take turns with port 3000.
SHARED_PORT_LOCK = os.path.join(tempfile.gettempdir(), "orvinel-e2e-loopback-3000.lock")
_shared_port_lock = None


def _unshare(libc, flags):
    if libc.unshare(flags) == 0:
        return None
    return os.strerror(ctypes.get_errno())


def _map_own_ids():
    # A new user namespace starts with no ids mapped; map ours onto
    # themselves so that files and processes keep their owner.
    with open("/proc/self/setgroups", "w") as f:
        f.write("deny")
    with open("/proc/self/uid_map", "w") as f:
        f.write("%d %d 1" % (os.getuid(), os.getuid()))
    with open("/proc/self/gid_map", "w") as f:
        f.write("%d %d 1" % (os.getgid(), os.getgid()))


def _bring_loopback_up():
    # In this process, before any exec: the capabilities that a new user
    # namespace gives end at exec, and the ip tool may not be installed.
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        flags = struct.unpack(IFREQ, fcntl.ioctl(s, SIOCGIFFLAGS, struct.pack(IFREQ, b"lo", 0)))[1]
        fcntl.ioctl(s, SIOCSIFFLAGS, struct.pack(IFREQ, b"lo", flags | IFF_UP))


def _enter_namespace():
    """Gives None when this process is in a new network namespace, or why not."""
    libc = ctypes.CDLL(None, use_errno=True)
    refused = _unshare(libc, CLONE_NEWNET)
    if refused and os.getuid() != 0:
        refused = _unshare(libc, CLONE_NEWUSER | CLONE_NEWNET)
        if not refused:
            _map_own_ids()
    if refused:
        return "unshare: " + refused
    try:
        _bring_loopback_up()
    except OSError as e:
        # There is no way back to the machine's network from here.
        raise RuntimeError("the new network namespace's loopback cannot be brought up: " + e.strerror)
    return None


def private_network():
    """Moves this process, and all it starts later, into a network namespace
    of its own with loopback up. Call it first, while the process has one
    thread. When no namespace can be made it says so in one line and waits
    its turn for the machine's port 3000."""
    global _shared_port_lock
    refused = _enter_namespace()
    if refused is None:
        return
    print("no private network namespace (%s): using the machine's loopback, "
          "where port 3000 must be free" % refused, flush=True)
    _shared_port_lock = open(SHARED_PORT_LOCK, "a")
    fcntl.flock(_shared_port_lock, fcntl.LOCK_EX)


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
