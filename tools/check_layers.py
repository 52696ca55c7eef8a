#!/usr/bin/env python3
"""Checks the include rule of the source tree.

    tools/check_layers.py [ROOT]    prints every include that points up or sideways; exit 1 if any

Layers, each including only itself and what is listed after it:
    app -> game, sdk, engine, backend;  game -> sdk, engine;  sdk -> engine;  engine -> itself;
    backend -> itself.
Inside game/, the folders are ordered from the bottom up (GAME_FOLDERS); a folder includes only
itself and the folders before it. A folder that is not in the list is an error, so a new folder
is placed in the order on purpose (docs/wiring.md explains the order).
"""

import os
import re
import sys

LAYERS = {
    "engine": {"engine"},
    "sdk": {"sdk", "engine"},
    "game": {"game", "sdk", "engine"},
    "backend": {"backend"},
    "app": {"app", "game", "sdk", "engine", "backend"},
}

GAME_FOLDERS = [
    "foundation",
    "core",
    "services",
    "ads",
    "board",
    "ui",
    "play",
    "champions",
    "tutorial",
    "session",
]

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")


def game_folder(path):
    """The game/ folder of a path below game/, or None for a file directly in game/."""
    parts = path.split("/")
    return parts[1] if len(parts) > 2 else None


def problems_of(path, text):
    """The broken include lines of one file given by its path from the root."""
    layer = path.split("/")[0]
    allowed = LAYERS.get(layer)
    if allowed is None:
        return []
    out = []
    own = game_folder(path) if layer == "game" else None
    if layer == "game" and own not in GAME_FOLDERS:
        out.append(f"{path}: game/{own or ''} is not in the folder order of tools/check_layers.py")
        return out
    for match in INCLUDE.finditer(text):
        target = match.group(1)
        target_layer = target.split("/")[0]
        if "/" not in target or target_layer not in LAYERS:
            continue  # a header of a library or a neighbour by bare name
        line = text.count("\n", 0, match.start()) + 1
        if target_layer not in allowed:
            out.append(f"{path}:{line}: {layer}/ includes {target}, from the {target_layer} layer")
            continue
        if layer == "game" and target_layer == "game":
            theirs = game_folder(target)
            if theirs not in GAME_FOLDERS:
                out.append(f"{path}:{line}: includes {target}, outside the game/ folder order")
            elif GAME_FOLDERS.index(theirs) > GAME_FOLDERS.index(own):
                out.append(f"{path}:{line}: game/{own} includes {target}, from the higher folder game/{theirs}")
    return out


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), ".."))
    problems = []
    for layer in sorted(LAYERS):
        base = os.path.join(root, layer)
        for folder, dirs, files in os.walk(base):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                full = os.path.join(folder, name)
                rel = os.path.relpath(full, root).replace(os.sep, "/")
                with open(full, encoding="utf-8", errors="replace") as f:
                    problems.extend(problems_of(rel, f.read()))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
