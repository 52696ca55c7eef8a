#!/usr/bin/env python3
"""Generates the boot scene, assets/scenes/Boot.json: the launcher's object (kept for the whole run)
and the loading screen with the title, the loading bar and the line that shows while the game waits
for the network. The names written here are the names Launcher and PreLoading look up.

    tools/gen_boot_scene.py           # writes the file
    tools/gen_boot_scene.py --check   # fails when the file on disk differs from what it would write
"""

import json
import os
import sys

from generated import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PATH = os.path.join(ROOT, "assets", "scenes", "Boot.json")

BACKDROP = "#1b1f2e"
GLOW = "#262b3d"
BAR_BACK = "#3a4160"
BAR_FILL = "#ffd24a"
TITLE = "#ffffff"
DIM_TEXT = "#c9cedb"

BAR_WIDTH = 720
BAR_HEIGHT = 44


def rect(size, anchor=(0.5, 0.5), pivot=None):
    c = {"type": "RectTransform", "anchor": list(anchor), "sizeDelta": list(size)}
    if pivot is not None:
        c["pivot"] = list(pivot)
    return c


def stretch():
    return {"type": "RectTransform", "anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]}


def text(value, size, color, position, width=1000, height=120):
    return {"name": None, "position": position,
            "components": [rect([width, height]),
                           {"type": "Text", "text": value, "fontSize": size, "color": color}]}


def named(name, o):
    o["name"] = name
    return o


def boot_scene():
    bar = {"name": "Bar", "position": [0, -420], "components": [rect([BAR_WIDTH, BAR_HEIGHT])], "children": [
        {"name": "back", "components": [stretch(), {"type": "Image", "color": BAR_BACK,
                                                    "cornerRadius": BAR_HEIGHT // 2}]},
        # Filled from the left as the game scene loads and the login completes.
        {"name": "process", "components": [stretch(), {"type": "Image", "color": BAR_FILL,
                                                       "cornerRadius": BAR_HEIGHT // 2,
                                                       "fillMethod": "Horizontal", "fillAmount": 0}]},
    ]}
    canvas = {"name": "BootCanvas", "components": [{"type": "Canvas", "sortOrder": 0, "designWidth": 1080},
                                                   {"type": "PreLoading"}], "children": [
        {"name": "Backdrop", "components": [stretch(), {"type": "Image", "color": BACKDROP}]},
        {"name": "Glow", "position": [0, 160], "components": [rect([900, 900]),
                                                              {"type": "Image", "color": GLOW,
                                                               "cornerRadius": 450}]},
        named("Title", text("Quorbital", 150, TITLE, [0, 200], height=220)),
        named("Subtitle", text("merge · tap · grow", 48, DIM_TEXT, [0, 40])),
        bar,
        named("Loading", text("Loading", 40, DIM_TEXT, [0, -500])),
        # Shown by the loading screen while the login keeps failing.
        dict(named("NetworkTip", text("Waiting for the network…", 40, DIM_TEXT, [0, -580])), active=False),
    ]}
    launcher = {"name": "Launcher", "components": [{"type": "DontDestroyMe"}, {"type": "Launcher"}]}
    return {"objects": [launcher, canvas]}


def render():
    header = ("// The boot scene: the launcher (kept for the whole run) and the loading screen. Written by\n"
              "// tools/gen_boot_scene.py; edit the generator, not this file.\n")
    return header + json.dumps(boot_scene(), indent=1, ensure_ascii=False) + "\n"


def main():
    return write_or_check({PATH: render()}, "tools/gen_boot_scene.py")


if __name__ == "__main__":
    sys.exit(main())
