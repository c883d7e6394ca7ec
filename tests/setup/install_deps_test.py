"""scripts/install-deps against stand-ins for dpkg-query, id, sudo and
apt-get: what it installs from which list, and what it says when it cannot.

    install_deps_test.py SOURCE_DIR
"""

import os
import shutil
import stat
import subprocess
import sys
import tempfile

SOURCE = os.path.abspath(sys.argv[1])
failures = []

STAND_INS = {
    # Every package is installed but those in $ORV_TEST_MISSING.
    "dpkg-query": '''#!/bin/bash
pkg=${@: -1}
for m in $ORV_TEST_MISSING; do [ "$m" = "$pkg" ] && exit 1; done
printf 'install ok installed'
''',
    "id": '#!/bin/bash\necho "$ORV_TEST_UID"\n',
    "apt-get": '#!/bin/bash\necho "apt-get $*" >> "$ORV_TEST_LOG"\n',
    "sudo": '#!/bin/bash\necho "sudo" >> "$ORV_TEST_LOG"\n[ -z "$ORV_TEST_SUDO_FAILS" ] || exit 1\nexec "$@"\n',
}


def check(condition, what, detail=None):
    print(("ok   " if condition else "FAIL ") + what + ("" if condition or detail is None else ": %r" % (detail,)))
    if not condition:
        failures.append(what)


def run(top, lists, missing, uid, sudo, sudo_fails=False):
    bin_dir = os.path.join(top, "bin-%d" % len(os.listdir(top)))
    os.makedirs(bin_dir)
    for tool in ("dirname", "grep"):
        os.symlink(shutil.which(tool), os.path.join(bin_dir, tool))
    for name, text in STAND_INS.items():
        if name == "sudo" and not sudo:
            continue
        path = os.path.join(bin_dir, name)
        with open(path, "w") as f:
            f.write(text)
        os.chmod(path, stat.S_IRWXU)
    log = os.path.join(bin_dir, "calls")
    open(log, "w").close()
    env = {"PATH": bin_dir, "ORV_TEST_MISSING": " ".join(missing), "ORV_TEST_UID": str(uid), "ORV_TEST_LOG": log}
    if sudo_fails:
        env["ORV_TEST_SUDO_FAILS"] = "1"
    done = subprocess.run([shutil.which("bash"), os.path.join(SOURCE, "scripts", "install-deps"), *lists], env=env,
                          capture_output=True, text=True, timeout=60)
    with open(log) as f:
        calls = f.read().splitlines()
    return done, calls


def installs(calls):
    return [[w for w in c.split()[2:] if not w.startswith("-")] for c in calls if c.startswith("apt-get install")]


# name, lists, missing, uid, sudo there, sudo fails,
#   exit 0, packages apt-get installs, what standard error must hold
CASES = [
    ("nothing missing, no root, no sudo", ["run", "test"], [], 1000, False, False, True, [], []),
    ("missing, root", ["run"], ["cmake"], 0, False, False, True, [["cmake"]], []),
    ("missing, through sudo", ["run", "test"], ["cmake", "xvfb"], 1000, True, False, True, [["cmake", "xvfb"]], []),
    ("missing, no root, no sudo", ["run", "test"], ["cmake", "xvfb"], 1000, False, False, False, [],
     ["missing Debian packages: cmake xvfb", "apt-get install cmake xvfb"]),
    ("missing, sudo refuses", ["run"], ["cmake"], 1000, True, True, False, [],
     ["missing Debian packages: cmake", "apt-get install cmake"]),
    ("a test package is not asked for by run", ["run"], ["xvfb"], 0, False, False, True, [], []),
    ("an unknown list", ["nope"], [], 0, False, False, False, [], ["no package list"]),
]


def main():
    with tempfile.TemporaryDirectory(prefix="orvinel-deps-") as top:
        for name, lists, missing, uid, sudo, sudo_fails, succeeds, installed, said in CASES:
            done, calls = run(top, lists, missing, uid, sudo, sudo_fails)
            check((done.returncode == 0) == succeeds, name + ": exit status", (done.returncode, done.stderr))
            check(installs(calls) == installed, name + ": packages installed", calls)
            for text in said:
                check(text in done.stderr, name + ": says " + repr(text), done.stderr)
            if not missing:
                check("sudo" not in calls, name + ": no sudo", calls)
    if failures:
        print("%d check(s) failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
