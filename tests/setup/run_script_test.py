"""scripts/run, with the build and the shell replaced by stand-ins:
a signal ends the shell and the demo shop and removes the demo folder, and
a shop that already answers on :3000 is said so and used with the user's
own data folder.

    run_script_test.py SOURCE_DIR

Runs in a network namespace of its own, so port 3000 is this test's.
"""

import os
import signal
import socket
import stat
import subprocess
import sys
import tempfile
import time

SOURCE = os.path.abspath(sys.argv[1])
sys.path.insert(0, os.path.join(SOURCE, "tests", "e2e"))
import environment  # noqa: E402

PATIENCE = 120
failures = []

# The shell's stand-in says where it keeps its data, then runs until ended.
STAND_IN_SHELL = """#!/bin/sh
echo "$$ ${XDG_DATA_HOME:-unset}" > "$ORV_TEST_REPORT.tmp"
mv "$ORV_TEST_REPORT.tmp" "$ORV_TEST_REPORT"
exec sleep 1000
"""


def check(condition, what, detail=None):
    print(("ok   " if condition else "FAIL ") + what + ("" if condition or detail is None else ": %r" % (detail,)))
    if not condition:
        failures.append(what)


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        f.write(text)
    os.chmod(path, stat.S_IRWXU)


def make_tree(top):
    """A copy of scripts/run beside stand-ins for what it calls."""
    with open(os.path.join(SOURCE, "scripts", "run")) as f:
        write(os.path.join(top, "scripts", "run"), f.read())
    write(os.path.join(top, "scripts", "install-deps"), '#!/bin/sh\necho "$*" > "$ORV_TEST_INSTALL"\n')
    write(os.path.join(top, "bin", "cmake"), "#!/bin/sh\nexit 0\n")
    write(os.path.join(top, "build", "orvinel-desktop"), STAND_IN_SHELL)
    os.makedirs(os.path.join(top, "tests"))
    os.symlink(os.path.join(SOURCE, "tests", "e2e"), os.path.join(top, "tests", "e2e"))


def wait_for(condition):
    deadline = time.monotonic() + PATIENCE
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(0.05)
    return False


def alive(pid):
    try:
        os.kill(pid, 0)
    except ProcessLookupError:
        return False
    return True


def answers():
    try:
        socket.create_connection(("127.0.0.1", 3000), timeout=5).close()
        return True
    except OSError:
        return False


def start(top, env_extra):
    env = dict(os.environ, PATH=os.path.join(top, "bin") + ":" + os.environ["PATH"],
               ORV_TEST_REPORT=os.path.join(top, "shell-report"), ORV_TEST_INSTALL=os.path.join(top, "installed"),
               **env_extra)
    out = open(os.path.join(top, "run.out"), "w+")
    process = subprocess.Popen([os.path.join(top, "scripts", "run")], env=env, stdout=out, stderr=subprocess.STDOUT,
                               start_new_session=True)
    return process, out


def shell_report(top):
    path = os.path.join(top, "shell-report")
    if not wait_for(lambda: os.path.exists(path)):
        return None, None
    with open(path) as f:
        pid, data_home = f.read().split()
    return int(pid), data_home


def case_signal(name, signum, to_group):
    with tempfile.TemporaryDirectory(prefix="orvinel-run-") as top:
        make_tree(top)
        process, out = start(top, {})
        shell_pid = None
        try:
            shell_pid, data_home = shell_report(top)
            check(shell_pid is not None, name + ": the shell starts")
            if shell_pid is None:
                return
            demo = os.path.dirname(data_home)
            check(os.path.isdir(demo) and answers(), name + ": the demo shop is served, its folder made", demo)
            if to_group:
                os.killpg(process.pid, signum)
            else:
                os.kill(process.pid, signum)
            try:
                code = process.wait(PATIENCE)
            except subprocess.TimeoutExpired:
                code = None
            check(code == 128 + signum, name + ": scripts/run ends with the signal's status", code)
            check(wait_for(lambda: not alive(shell_pid)), name + ": the shell is ended")
            check(not os.path.exists(demo), name + ": the demo folder is removed", demo)
            check(wait_for(lambda: not answers()), name + ": the demo shop is ended")
        finally:
            if process.poll() is None:
                os.killpg(process.pid, signal.SIGKILL)
                process.wait()
            if shell_pid is not None and alive(shell_pid):
                os.kill(shell_pid, signal.SIGKILL)
            out.close()


def case_shop_answers():
    name = "a shop already answers"
    with tempfile.TemporaryDirectory(prefix="orvinel-run-") as top:
        make_tree(top)
        shop = socket.create_server(("127.0.0.1", 3000))
        real_data = os.path.join(top, "real-data")
        process, out = start(top, {"XDG_DATA_HOME": real_data})
        try:
            shell_pid, data_home = shell_report(top)
            check(data_home == real_data, name + ": the shell keeps the user's data folder", data_home)
            out.seek(0)
            said = out.read().splitlines()
            check(len(said) == 1 and "already answers on http://127.0.0.1:3000" in said[0]
                  and real_data + "/Orvinel" in said[0], name + ": scripts/run says so in one line", said)
            with open(os.path.join(top, "installed")) as f:
                check(f.read().split() == ["run"], name + ": only the packages for running are installed")
        finally:
            os.killpg(process.pid, signal.SIGKILL)
            process.wait()
            out.close()
            shop.close()


def main():
    environment.private_network()
    for name, signum, to_group in [("SIGTERM", signal.SIGTERM, False), ("SIGHUP", signal.SIGHUP, False),
                                   ("Ctrl-C", signal.SIGINT, True)]:
        case_signal(name, signum, to_group)
    case_shop_answers()
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
