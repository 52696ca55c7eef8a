#!/usr/bin/env python3
"""Names C++ library parts the web build's library (emscripten's libc++ 13) lacks.

    tools/check_portable.py [ROOT]    prints each use in engine/, sdk/ and game/; exit 1 if any

The desktop build (GCC's library) has all of these, so without this check a use only shows when the
web build compiles. The web build is the final word: it also refuses what no pattern here can see,
such as std::to_chars or std::from_chars on a float or double (libc++ 13 has the integer ones only)
and defaulted <=> over library types.
"""

import os
import re
import sys

FOLDERS = ("engine", "sdk", "game")
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")

# (pattern, what to write instead)
MISSING = [
    (r"\bstd::format\b|#\s*include\s*<format>", "snprintf or string appends"),
    (r"\bstd::(ranges|views)::|#\s*include\s*<ranges>", "plain loops or the <algorithm> iterator forms"),
    (r"\bsource_location\b", "__FILE__ and __LINE__"),
    (r"\bbit_cast\b", "std::memcpy into the other type"),
    (r"\bco_(await|yield|return)\b|#\s*include\s*<coroutine>", "callbacks or the engine's waits"),
    (r"\bjthread\b|\bstop_token\b|#\s*include\s*<stop_token>", "std::thread and a flag"),
    (r"#\s*include\s*<(syncstream|expected|print|stacktrace|generator|flat_map|mdspan)>", "nothing: C++23 or not in libc++ 13"),
    (r"\b(zoned_time|current_zone|locate_zone)\b|\bstd::chrono::parse\b", "the engine's wall clock in UTC"),
]
PATTERNS = [(re.compile(p), instead) for p, instead in MISSING]
COMMENT = re.compile(r"//.*$")


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..")
    found = 0
    for folder in FOLDERS:
        for dirpath, _, files in os.walk(os.path.join(root, folder)):
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                path = os.path.join(dirpath, name)
                with open(path, encoding="utf-8", errors="replace") as f:
                    for number, line in enumerate(f, 1):
                        code = COMMENT.sub("", line)
                        for pattern, instead in PATTERNS:
                            if pattern.search(code):
                                rel = os.path.relpath(path, root)
                                print(f"{rel}:{number}: not in the web build's libc++ 13; use {instead}: {line.strip()}")
                                found += 1
    if found:
        print(f"{found} use(s) of library parts the web build lacks")
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
