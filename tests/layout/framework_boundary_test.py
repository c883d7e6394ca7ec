#!/usr/bin/env python3
"""The framework knows nothing of the application: no file under framework/
includes a header from src/."""

import os
import re
import sys

ROOT = sys.argv[1]
INCLUDE = re.compile(rb'^[ \t]*#[ \t]*include[ \t]*[<"]src/[^\n]*', re.MULTILINE)


def main():
    found = []
    for folder, _, files in os.walk(os.path.join(ROOT, "framework")):
        for name in files:
            if not name.endswith((".cpp", ".hpp", ".h", ".c")):
                continue
            path = os.path.join(folder, name)
            with open(path, "rb") as f:
                for match in INCLUDE.finditer(f.read()):
                    line = match.group(0).decode(errors="replace").strip()
                    found.append(f"{os.path.relpath(path, ROOT)}: {line}")
    for item in found:
        print(item)
    if found:
        print(f"{len(found)} include(s) of the application from framework/")
        return 1
    print("framework/ includes nothing from src/")
    return 0


if __name__ == "__main__":
    sys.exit(main())
