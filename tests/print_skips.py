"""Prints each skipped test of a CTest JUnit report with the reason it gave,
so that a skip is never silent.

    print_skips.py JUNIT_XML
"""

import sys
import xml.etree.ElementTree as ElementTree


def reason(output):
    lines = [line.strip() for line in output.splitlines() if line.strip()]
    # GoogleTest: "file:line: Skipped", the message, then "[  SKIPPED ] name".
    for i, line in enumerate(lines):
        if line.endswith(": Skipped"):
            said = []
            for rest in lines[i + 1:]:
                if rest.startswith("["):
                    break
                said.append(rest)
            return " ".join(said) or "(no reason given)"
    for line in lines:
        if line.lower().startswith("skipped:"):
            return line.split(":", 1)[1].strip()
    return lines[-1] if lines else "(no output)"


def main():
    skipped = []
    for case in ElementTree.parse(sys.argv[1]).getroot().iter("testcase"):
        if case.find("skipped") is not None:
            out = case.find("system-out")
            skipped.append((case.get("name"), reason(out.text if out is not None and out.text else "")))
    if skipped:
        print("\nskipped tests:")
        for name, why in skipped:
            print("  %s: %s" % (name, why))
    return 0


if __name__ == "__main__":
    sys.exit(main())
