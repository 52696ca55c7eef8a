#!/usr/bin/env python3
"""Generates the screen canvas of the game scene and its shared pieces:

    assets/ui/ui_canvas.json        the UI canvas: "Main", "MainUI" and the references to every dialog
    assets/ui/parts/*.json          the pieces screens share (tool button, video marks, close button, backdrop)
    assets/scenes/ui.json           the scene part the game scene includes: both canvases and the UIManager

The names written here are the names the screens look up; docs/ui.md describes the layout and who owns
which file. The dialogs, the game canvas and the fly-effect root are files of their own, referenced
from here and not written by this script.

    tools/gen_ui_scene.py           # writes the files
    tools/gen_ui_scene.py --check   # fails when a file on disk differs from what it would write
"""

import json
import os
import sys

from generated import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
ASSETS = os.path.join(ROOT, "assets")

# ---------------------------------------------------------------------------------------------
# Palette and type

PANEL = "#262b3d"
PANEL_EDGE = "#3a4160"
BUY = "#35b567"
UPGRADE = "#3d7be0"
VIDEO = "#8a4fe0"
DISABLED = "#5a5f6e"
HIGHLIGHT = "#ffffff47"
WHITE = "#ffffff"
COIN = "#ffd24a"
DIM_TEXT = "#c9cedb"
UP_GREEN = "#4be37a"
DOWN_RED = "#ff5a5a"

TITLE_SIZE = 64
LABEL_SIZE = 40
PRICE_SIZE = 48

# ---------------------------------------------------------------------------------------------
# Building blocks


def rect(size=None, anchor=None, anchor_min=None, anchor_max=None, pivot=None):
    c = {"type": "RectTransform"}
    if anchor is not None:
        c["anchor"] = anchor
    if anchor_min is not None:
        c["anchorMin"] = anchor_min
    if anchor_max is not None:
        c["anchorMax"] = anchor_max
    if pivot is not None:
        c["pivot"] = pivot
    if size is not None:
        c["sizeDelta"] = size
    return c


def stretch():
    return rect(size=[0, 0], anchor_min=[0, 0], anchor_max=[1, 1])


def image(color, radius=0, raycast=None, fill=None, fill_method=None, sprite=None):
    c = {"type": "Image", "color": color}
    if sprite:
        c["sprite"] = sprite
    if radius:
        c["cornerRadius"] = radius
    if raycast is not None:
        c["raycastTarget"] = raycast
    if fill is not None:
        c["fillAmount"] = fill
    if fill_method is not None:
        c["fillMethod"] = fill_method
    return c


# No print below this (canvas units): at the smallest window, 720 high, it is 12 pixels.
MIN_TEXT = 32


def text(value, size, color=WHITE, alignment=None):
    assert size >= MIN_TEXT, f"text {value!r} of {size} units is unreadable at the smallest window"
    c = {"type": "Text", "text": value, "fontSize": size, "color": color}
    if alignment:
        c["alignment"] = alignment
    return c


def obj(name, components=None, children=None, position=None, active=None, **extra):
    o = {"name": name}
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = position
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    o.update(extra)
    return o


def ref(template, name=None, position=None, active=None, children=None, components=None):
    o = {"template": template}
    if name:
        o["name"] = name
    if active is not None:
        o["active"] = active
    if position is not None:
        o["position"] = position
    if components:
        o["components"] = components
    if children:
        o["children"] = children
    return o


def patch(path, **keys):
    o = {"patch": path}
    o.update(keys)
    return o


def place(o, position):
    o["position"] = position
    return o


def layer(name, children, active=None):
    """A layer stretched over the whole canvas with a centred pivot."""
    return obj(name, [stretch()], children, active=active)


def column(name, children, active=None):
    """A layer as high as the canvas and 1080 wide, centred: on a screen wider than the design the HUD
    keeps its portrait arrangement in the middle instead of spreading to the far corners."""
    return obj(name, [rect(size=[1080, 0], anchor_min=[0.5, 0], anchor_max=[0.5, 1])], children, active=active)


# ---------------------------------------------------------------------------------------------
# Shared pieces (assets/ui/parts)


def tool_button_part():
    """A two-faced tool button: Normal/click, Disable/click, a small label and the title (price)."""

    def face(name, color):
        return obj(name, [stretch(), image(color, 40)],
                   [obj("click", [stretch(), image(HIGHLIGHT, 40, raycast=False)], active=False)])

    return obj("ToolButton", [rect([260, 200]), {"type": "Button"}], [
        face("Normal", BUY),
        face("Disable", DISABLED),
        obj("Label", [rect([240, 60]), text("", 34, DIM_TEXT)], position=[0, 58]),
        obj("Title", [rect([240, 90]), text("", PRICE_SIZE)], position=[0, -22]),
    ])


def ad_icon_part():
    """The video mark shown while a video is ready: a white badge with a play sign."""
    return obj("AdIcon", [rect([84, 60]), image(WHITE, 16, raycast=False)], [
        obj("Play", [rect([44, 44]), image(VIDEO, raycast=False, sprite="textures/ui/play.png")]),
    ])


def loading_icon_part():
    """The video mark shown while no video is ready: a ring the manager turns."""
    return obj("LoadingIcon", [rect([60, 60]), image(WHITE, raycast=False, sprite="textures/ui/spinner.png")])


def close_button_part():
    return obj("CloseBtn", [rect([96, 96]), image("#e04f5f", 48), {"type": "Button"}], [
        obj("X", [rect([96, 96]), text("X", 52)]),
    ])


def backdrop_part():
    # Blocks every press below an open dialog.
    return obj("Backdrop", [stretch(), image("#0a0c14b3")])


# ---------------------------------------------------------------------------------------------
# The screen canvas


def chevron(up):
    """Two bars at right angles pointing up (or down)."""
    tilt = 45 if up else -45
    dy = -5 if up else 5
    return [
        obj("BarL", [rect([28, 9]), image(WHITE, 4, raycast=False)], position=[-8, dy], rotation=[0, 0, tilt]),
        obj("BarR", [rect([28, 9]), image(WHITE, 4, raycast=False)], position=[8, dy], rotation=[0, 0, -tilt]),
    ]


ARROW_POS = (84, -56)  # on the badge's lower right corner, clear of the rank text


def arrow(name, up, color):
    """A rank arrow that pops up, bobs and hides itself when its clip ends."""
    x, y = ARROW_POS
    bob = 10 if up else -10
    show = {
        "name": "show",
        "length": 1.2,
        "endEvent": "AnimationCompleted",
        "tracks": [
            {"kind": "LocalScale", "keys": [[0, [0.2, 0.2, 1]], [0.15, [1.25, 1.25, 1]], [0.3, [1, 1, 1]],
                                            [1.2, [1, 1, 1]]]},
            {"kind": "LocalPosition", "keys": [[0, [x, y, 0]], [0.6, [x, y + bob, 0]], [1.2, [x, y, 0]]]},
        ],
    }
    return obj(name, [rect([50, 50]), image(color, 25, raycast=False),
                      {"type": "Animation", "clip": "show", "playAutomatically": True, "clips": [show]},
                      {"type": "AnimationCall"}],
               chevron(up), position=[x, y], active=False)


def main_ui():
    coin_display = obj("MoneyShow", [rect([560, 120]), image("#161a28e6", 60)], [
        obj("Icon", [rect([96, 96]), image(COIN, 48, raycast=False)], [
            obj("Sign", [rect([96, 96]), text("$", 60, "#8a5a00")]),
        ], position=[-222, 0]),
        obj("Title", [rect([400, 110]), text("$0", 72, COIN)], position=[40, 0]),
    ])
    rank_badge = obj("ChampionsBtn", [rect([210, 120]), image("#161a28e6", 36), {"type": "Button"}], [
        obj("Cup", [rect([64, 64]), image(COIN, raycast=False, sprite="textures/ui/trophy.png")], position=[-62, 0]),
        obj("Rank", [rect([130, 80]), text("#-", 52, COIN)], position=[24, 0]),
        arrow("Up", True, UP_GREEN),
        arrow("Down", False, DOWN_RED),
    ], position=[-135, -110])
    return column("MainUI", [
        # The tutorial's mask, wider than any screen: it dims and blocks the board and the main layer,
        # while the coin display and the rank badge above it stay bright and the badge takes presses.
        obj("Mask", [rect(size=[6000, 0], anchor_min=[0.5, 0], anchor_max=[0.5, 1]), image("#0a0c14b3")],
            active=False),
        obj("Top", [rect([10, 10], anchor=[0.5, 1], pivot=[0.5, 1])], [place(coin_display, [0, -110])]),
        obj("RightTop", [rect([10, 10], anchor=[1, 1], pivot=[1, 1])], [rank_badge]),
        ref("ui/hud_fly", "Max", components=[stretch()]),
    ])


def main_layer():
    settings = obj("SettintsBtn", [rect([130, 130]), image("#161a28e6", 36), {"type": "Button"}], [
        obj("Bar0", [rect([64, 10]), image(WHITE, 5, raycast=False)], position=[0, 22]),
        obj("Bar1", [rect([64, 10]), image(WHITE, 5, raycast=False)], position=[0, 0]),
        obj("Bar2", [rect([64, 10]), image(WHITE, 5, raycast=False)], position=[0, -22]),
    ], position=[100, -110])

    def tool(name, x, color, label, title, marks=False):
        title_patch = patch("Title", components=[text(title, PRICE_SIZE)])
        children = [
            patch("Normal", components=[image(color, 40)]),
            patch("Label", components=[text(label, 34, DIM_TEXT)]),
            title_patch,
        ]
        if marks:
            # The marks are direct children of the button: the HUD finds them by name.
            children += [ref("ui/parts/ad_icon", position=[0, -24]), ref("ui/parts/loading_icon", position=[0, -24])]
        return ref("ui/parts/tool_button", name, position=[x, 0], children=children)

    tool_row = obj("ToolBtns", [rect([1080, 240])], [
        # Widening moves "UpBtn" back by twice its growth: it sits a little further in to keep its margin.
        tool("UpBtn", -320, UPGRADE, "UPGRADES", "LEVEL UP"),
        tool("AdBlockBtn", 0, VIDEO, "FREE BLOCK", "", marks=True),
        tool("MoneyBlockBtn", 320, BUY, "BUY BLOCK", "$0"),
    ], position=[0, -790])

    robot_btn = obj("RobotFingerBtn", [rect([150, 190]), image("#161a28e6", 32), {"type": "Button"}], [
        obj("Hand", [rect([140, 70]), text("AUTO", 40, COIN)], position=[0, 50]),
        # Two lines ("FOR 45" over "SEC") at the smallest readable size.
        obj("Title", [rect([148, 76]), text("FOR 45 SEC", 32, WHITE)], position=[0, -6]),
        ref("ui/parts/ad_icon", position=[0, -60]),
        ref("ui/parts/loading_icon", position=[0, -60]),
    ], position=[-456, -560])

    finger = obj("RobotFinger", [rect([150, 150])], [
        obj("Content", [rect([150, 150])], [
            obj("Back", [rect([130, 130]), image("#161a28cc", 65, raycast=False)]),
            obj("ImageFill", [rect([130, 130]), image(COIN, 65, raycast=False, fill=1, fill_method="Radial")]),
            obj("Face", [rect([104, 104]), image("#161a28", 52, raycast=False)]),
            obj("TimeValue", [rect([104, 80]), text("45", 52, WHITE)]),
        ]),
    ], active=False)

    return column("Main", [
        obj("LeftTop", [rect([10, 10], anchor=[0, 1], pivot=[0, 1])], [settings]),
        layer("Middle", [tool_row]),
        robot_btn,
        finger,
    ])


def ui_canvas():
    return obj("UICanvas", [{"type": "Canvas", "sortOrder": 10, "designWidth": 1080}], [
        main_layer(),
        main_ui(),
        ref("ui/novice_guide", "NoviceGuide", active=False, components=[stretch()]),
        layer("Pop", [
            ref("ui/pop_tools", "PopTools", active=False),
            ref("ui/pop_ad_max_blocks", "AdMaxBlocks", active=False),
            ref("ui/pop_champions", "Champions", active=False),
            ref("ui/pop_setting", "Setting", active=False),
            ref("ui/pop_statistics", "Statistics", active=False),
            ref("ui/pop_offline_earn", "OfflineEarn", active=False),
        ]),
        layer("Tip", [
            ref("ui/tip_net_error", "NetError", active=False),
            ref("ui/tip_having_fun", "HavingFun", active=False),
        ]),
    ])


def ui_scene_part():
    return {"objects": [
        ref("ui/game_canvas", "GameCanvas"),
        ref("ui/ui_canvas", "UICanvas"),
        obj("UIManager", [{"type": "UIManager", "gameCanvas": "/GameCanvas", "uiCanvas": "/UICanvas"}]),
    ]}


FILES = {
    "ui/ui_canvas.json": ui_canvas,
    "ui/parts/tool_button.json": tool_button_part,
    "ui/parts/ad_icon.json": ad_icon_part,
    "ui/parts/loading_icon.json": loading_icon_part,
    "ui/parts/close_button.json": close_button_part,
    "ui/parts/dialog_backdrop.json": backdrop_part,
    "scenes/ui.json": ui_scene_part,
}


def render(build):
    return json.dumps(build(), indent=1) + "\n"


def main():
    files = {os.path.join(ASSETS, rel): render(build) for rel, build in FILES.items()}
    return write_or_check(files, "tools/gen_ui_scene.py")


if __name__ == "__main__":
    sys.exit(main())
