#!/usr/bin/env python3
"""Checks that every C++ source of the tree is formatted by the project's .clang-format.

    tools/check_format.py [ROOT] [--clang-format PROGRAM]

Prints the files clang-format would change and exits 1 when there is any; `clang-format -i FILE`
formats one. The project's formatter is Debian's clang-format-14: another version may format
differently, so the check runs that one.
"""

import os
import subprocess
import sys

FOLDERS = ["engine", "sdk", "game", "backend", "app", "tests", "bench"]
SUFFIXES = (".h", ".hpp", ".cpp", ".cc")


def sources(root):
    for folder in FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, folder)):
            dirs.sort()
            for name in sorted(files):
                if name.endswith(SUFFIXES):
                    yield os.path.join(base, name)


def main():
    args = sys.argv[1:]
    program = "clang-format-14"
    if "--clang-format" in args:
        i = args.index("--clang-format")
        program = args[i + 1]
        del args[i : i + 2]
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(__file__), ".."))
    unformatted = []
    files = list(sources(root))
    for start in range(0, len(files), 100):
        batch = files[start : start + 100]
        # One file per report line: --dry-run names each file it would change.
        out = subprocess.run([program, "--dry-run", "--style=file"] + batch, cwd=root, capture_output=True, text=True)
        if out.returncode != 0:
            print(out.stderr, end="")
            return 2
        for line in out.stderr.splitlines():
            if "warning:" in line:
                path = line.split(":", 1)[0]
                if path not in unformatted:
                    unformatted.append(path)
    for path in unformatted:
        print(f"{os.path.relpath(path, root)}: not formatted (clang-format-14 -i {os.path.relpath(path, root)})")
    return 1 if unformatted else 0


if __name__ == "__main__":
    sys.exit(main())
