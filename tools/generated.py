"""Writes or checks the files a generator makes: the one module every tools/gen_*.py uses.

    write_or_check({path: data, ...}, "tools/gen_x.py")

Without --check on the command line it writes every file (making folders as needed); with --check
it writes nothing and reports the files whose content on disk differs from what would be written
(a missing file differs). Data is bytes or text (written as UTF-8). Returns the exit status: 0, or 1
when a checked file is out of date.
"""

import os
import sys


def write_or_check(files, tool, check=None):
    if check is None:
        check = "--check" in sys.argv[1:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    stale = []
    for path, data in files.items():
        raw = data.encode("utf-8") if isinstance(data, str) else data
        if check:
            try:
                with open(path, "rb") as f:
                    same = f.read() == raw
            except OSError:
                same = False
            if not same:
                stale.append(os.path.relpath(os.path.abspath(path), root))
            continue
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "wb") as f:
            f.write(raw)
    if stale:
        print("out of date: " + ", ".join(stale) + f" (run {tool})", file=sys.stderr)
        return 1
    return 0
