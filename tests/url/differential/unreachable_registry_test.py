"""The differential test skips, saying why and where npm's log is, when the
registry does not answer, instead of waiting out npm's retries.

    unreachable_registry_test.py RUN_SH

Runs in a network namespace of its own, against a registry address that
refuses connections and one that accepts them but never answers.
"""

import os
import re
import shutil
import socket
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "e2e"))
import environment  # noqa: E402


def main():
    run_sh = sys.argv[1]
    if not shutil.which("npm") or not shutil.which("node"):
        print("skipped: node or npm is not installed")
        return 77
    environment.private_network()
    silent = socket.socket()
    silent.bind(("127.0.0.1", 0))
    silent.listen(16)  # never accepted: the connection opens, no answer comes
    registries = [("refusing", "http://127.0.0.1:9/"),
                  ("silent", "http://127.0.0.1:%d/" % silent.getsockname()[1])]
    failures = 0
    for name, registry in registries:
        with tempfile.TemporaryDirectory(prefix="orvinel-npm-") as prefix:
            env = dict(os.environ, npm_config_registry=registry, npm_config_cache=os.path.join(prefix, "cache"))
            done = subprocess.run(["bash", run_sh, "/bin/false", os.path.join(prefix, "npm")], env=env,
                                  capture_output=True, text=True, timeout=120)
            said = done.stdout.strip()
            logs = re.search(r"npm's log: (\S+),", said)
            ok = (done.returncode == 77 and said.startswith("skipped: " + registry + " is not reachable (")
                  and logs is not None and os.path.isdir(logs.group(1)) and os.listdir(logs.group(1)))
            print(("ok   " if ok else "FAIL ") + name + " registry: exit %d, %r" % (done.returncode, said))
            failures += not ok
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
