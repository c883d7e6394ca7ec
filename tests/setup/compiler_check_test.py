"""Configuring with a compiler that lacks C++23 std::expected stops at once
with one message that names the requirement.

    compiler_check_test.py SOURCE_DIR CMAKE
"""

import shutil
import subprocess
import sys
import tempfile

SOURCE, CMAKE = sys.argv[1], sys.argv[2]
REQUIREMENT = "Orvinel needs a C++23 compiler and standard library with std::expected, such as GCC 12 or newer"

# name, compiler, extra flags
CASES = [
    ("Clang 14, whose concepts libstdc++'s <expected> does not accept", "clang++-14", ""),
    ("GCC without its C++ library headers", "g++", "-nostdinc++"),
]


def main():
    failures = 0
    tried = 0
    for name, compiler, flags in CASES:
        if not shutil.which(compiler):
            print("not tried: %s (%s is not installed)" % (name, compiler))
            continue
        tried += 1
        with tempfile.TemporaryDirectory(prefix="orvinel-cc-") as build:
            done = subprocess.run([CMAKE, "-S", SOURCE, "-B", build, "-DCMAKE_CXX_COMPILER=" + compiler,
                                   "-DCMAKE_CXX_FLAGS=" + flags], capture_output=True, text=True, timeout=300)
        errors = done.stderr.count("CMake Error")
        ok = done.returncode != 0 and REQUIREMENT in " ".join(done.stderr.split()) and errors == 1
        print(("ok   " if ok else "FAIL ") + name + ("" if ok else ": exit %d\n%s" % (done.returncode, done.stderr)))
        failures += not ok
    if not tried:
        print("skipped: none of the compilers is installed")
        return 77
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
