#!/usr/bin/env python3
"""Writes the template files of the dialogs, the fly effects, the tutorial's layer and the board overlay under assets/ui/
from one description of the look (palette, sizes, the shared pieces), so that they stay
consistent with each other.

    tools/gen_ui_templates.py            writes the files
    tools/gen_ui_templates.py --check    fails when a file on disk differs from what it would write

Layout: portrait canvas, 1920 units high (1080 wide on a 9:16 screen); dialogs are centred over a
dimmed backdrop that takes every press meant for the board.
"""
import json
import math
import os
import sys

from generated import write_or_check

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ui")

# Palette and type, shared with the main display (docs/ui.md).
PANEL = "#262b3d"
PANEL_EDGE = "#3a4160"
ROW = "#323850"
TITLE = "#ffd24a"
TEXT = "#ffffff"
LABEL = "#e3e7f3"
MUTED = "#a3a9bd"
VALUE = "#9ff2c1"
GREEN = "#35b567"
BLUE = "#3d7be0"
GOLD = "#ffc43d"
GOLD_TEXT = "#5a3b00"
VIDEO = "#8a4fe0"
RED = "#e04f5f"
GREY = "#5a5f6e"
STAR_OFF = "#4a5068"


def part(path, position=None, name=None):
    """A copy of one of the shared pieces under assets/ui/parts/."""
    o = {"template": "ui/parts/" + path}
    if name:
        o["name"] = name
    if position is not None:
        o["position"] = position
    return o


def rect(size, anchor=None, anchor_min=None, anchor_max=None, pivot=None):
    c = {"type": "RectTransform", "sizeDelta": size}
    if anchor is not None:
        c["anchor"] = anchor
    if anchor_min is not None:
        c["anchorMin"] = anchor_min
        c["anchorMax"] = anchor_max
    if pivot is not None:
        c["pivot"] = pivot
    return c


def stretch():
    return rect([0, 0], anchor_min=[0, 0], anchor_max=[1, 1])


def image(color, radius=0, sprite=None, raycast=True):
    c = {"type": "Image", "color": color}
    if radius:
        c["cornerRadius"] = radius
    if sprite:
        c["sprite"] = sprite
    if not raycast:
        c["raycastTarget"] = False
    return c


# No print below this (canvas units): at the smallest window, 720 high, it is 12 pixels.
MIN_TEXT = 32


def text(value, size, color=TEXT, align=None):
    assert size >= MIN_TEXT, f"text {value!r} of {size} units is unreadable at the smallest window"
    c = {"type": "Text", "text": value, "fontSize": size, "color": color}
    if align:
        c["alignment"] = align
    return c


def obj(name, components, position=None, children=None, active=True):
    o = {"name": name}
    if not active:
        o["active"] = False
    if position is not None:
        o["position"] = position
    o["components"] = components
    if children:
        o["children"] = children
    return o


def label(name, value, size, position, box, color=TEXT, align=None):
    return obj(name, [rect(box), text(value, size, color, align)], position)


def backdrop():
    return part("dialog_backdrop")


def panel(name, size, title, extra=None):
    """A rounded panel with a lighter edge and a title at its top."""
    w, h = size
    children = [
        obj("Face", [rect([w - 16, h - 16]), image(PANEL, 48, raycast=False)]),
        label("Title", title, 72, [0, h / 2 - 100], [w - 80, 110], TITLE),
    ]
    children += extra or []
    return obj(name, [rect(size), image(PANEL_EDGE, 56)], [0, 0], children)


def button(name, size, color, caption, position, kind="Button", caption_size=56, caption_color=TEXT,
           active=True, children=None):
    kids = [label("Text", caption, caption_size, [0, 0], [size[0] - 20, size[1] - 10], caption_color)]
    kids += children or []
    return obj(name, [rect(size), image(color, min(size) / 2), {"type": kind}], position, kids, active)


def dialog(name, children):
    return obj(name, [stretch()], None, [backdrop()] + children)


# ---- the upgrades panel ----

def upgrade_button(name, title, desc, value, icon_color, icon_text, free, y):
    face = [230, 150]
    faces = [
        obj("CoinCost", [rect(face), image(GREEN, 36)], [285, 0],
            [label("Cost", "$100", 58, [0, 0], [216, 130])], active=not free),
        obj("AdCost", [rect(face), image(VIDEO, 36)], [285, 0], [
            part("ad_icon", [-56, 0]),
            part("loading_icon", [-56, 0]),
            label("Label", "GET", 48, [50, 0], [120, 100]),
        ], active=False),
    ]
    if free:
        # A band of light sweeps over the free face to draw the eye to it.
        shine = {"type": "SetFlowTexMaterial", "tintCol": [1, 1, 1, 0.45], "speed": 1.2, "width": 0.8}
        faces.append(obj("Free", [rect(face), image(GOLD, 36), shine], [285, 0],
                         [label("Label", "FREE", 58, [0, 0], [216, 130], GOLD_TEXT)]))
    children = [
        obj("Icon", [rect([150, 150]), image(icon_color, 75, raycast=False)], [-330, 0],
            [label("Glyph", icon_text, 64, [0, 0], [150, 150])]),
        label("Name", title, 40, [-40, 62], [420, 60], LABEL, "MiddleLeft"),
        label("Value", value, 62, [-40, 0], [420, 80], VALUE, "MiddleLeft"),
        label("Desc", desc, 34, [-40, -62], [420, 50], MUTED, "MiddleLeft"),
    ] + faces
    return obj(name, [rect([860, 270]), image(ROW, 40), {"type": "MyButton"}], [0, y], children)


def pop_tools():
    middle = panel("Middle", [940, 1180], "UPGRADES", [
        upgrade_button("IncomeBtn", "BLOCK INCOME", "more coins per block", "+0.1", GREEN, "$", True, 260),
        upgrade_button("SpeedBtn", "TAP SPEED", "faster automatic taps", "x1.2", "#ff9f1c", ">>", True, -40),
        upgrade_button("OfflineBtn", "OFFLINE EARNINGS", "coins while you are away", "200/h", BLUE, "Zz",
                       False, -340),
        label("Note", "Free upgrades come back every day", 34, [0, -522], [860, 50], MUTED),
        part("close_button", [410, 530]),
    ])
    return dialog("PopTools", [middle])


# ---- settings ----

def switch_row(name, caption, y, caption_size=52):
    on = button("OnBtn", [230, 116], GREEN, "ON", [230, 0], caption_size=40, children=[
        obj("Knob", [rect([92, 92]), image(TEXT, 46, raycast=False)], [57, 0])])
    off = button("OffBtn", [230, 116], GREY, "OFF", [230, 0], caption_size=40, active=False, children=[
        obj("Knob", [rect([92, 92]), image("#c9cfdd", 46, raycast=False)], [-57, 0])])
    # The captions sit on the side away from the knob.
    on["children"][0]["position"] = [-48, 0]
    off["children"][0]["position"] = [48, 0]
    return obj(name, [rect([760, 170]), image(ROW, 40)], [0, y], [
        label("Label", caption, caption_size, [-135, 0], [440, 100], LABEL, "MiddleLeft"), on, off])


def pop_setting():
    return dialog("Setting", [
        panel("Panel", [860, 1240], "SETTINGS"),
        switch_row("Sound", "SOUND", 380),
        switch_row("Vibration", "VIBRATION", 190),
        switch_row("Motion", "REDUCED MOTION", 0, caption_size=44),
        # The whole record as text, to and from the clipboard.
        button("CopyBtn", [365, 120], BLUE, "COPY SAVE", [-197, -180], caption_size=42),
        button("PasteBtn", [365, 120], BLUE, "PASTE SAVE", [197, -180], caption_size=42),
        button("CloseBtn", [440, 132], GREEN, "DONE", [0, -420], caption_size=48),
        stats_button([860, 1240]),
        # What a copy or a paste has to say, over the dialog.
        obj("Notice", [stretch()], None, [
            backdrop(),
            panel("Panel", [860, 640], "", [
                label("Body", "", 42, [0, 10], [740, 300], LABEL)]),
            button("OKBtn", [440, 132], GREEN, "OK", [0, -220], caption_size=48),
        ], active=False),
        paste_confirm(),
    ])


PASTE_ROWS = [
    ("Coins", "COINS"),
    ("Highest", "HIGHEST BLOCK"),
    ("Total", "TOTAL EARNED"),
]


def paste_confirm():
    """The question before a pasted save replaces the game: the two games side by side."""
    rows = [obj(name, [rect([780, 100]), image(ROW, 30, raycast=False)], [0, 60 - i * 116], [
        label("Label", caption, 36, [-200, 0], [340, 80], LABEL, "MiddleLeft"),
        label("Now", "", 40, [70, 0], [200, 80], TEXT, "MiddleRight"),
        label("Pasted", "", 40, [270, 0], [200, 80], VALUE, "MiddleRight"),
    ]) for i, (name, caption) in enumerate(PASTE_ROWS)]
    heads = obj("Heads", [rect([780, 60])], [0, 150], [
        label("Now", "THIS GAME", 32, [70, 0], [200, 60], MUTED, "MiddleRight"),
        label("Pasted", "PASTED", 32, [270, 0], [200, 60], MUTED, "MiddleRight"),
    ])
    return obj("Confirm", [stretch()], None, [
        backdrop(),
        panel("Panel", [860, 980], "REPLACE GAME?", [
            label("Body", "The pasted save takes the place of the game you are playing.", 38, [0, 280],
                  [740, 120], LABEL),
            heads,
            obj("Rows", [rect([780, 360])], [0, 0], rows),
        ]),
        button("CancelBtn", [340, 132], GREY, "CANCEL", [-190, -360], caption_size=44),
        button("ReplaceBtn", [340, 132], RED, "REPLACE", [190, -360], caption_size=44),
    ], active=False)


def stats_button(panel_size):
    """A round button in the panel's top left corner, with a bar chart: opens the statistics."""
    w, h = panel_size
    bars = [obj("Bar_%d" % i, [rect([22, bh]), image(TEXT, 6, raycast=False)], [x, (bh - 60) / 2 - 4])
            for i, (x, bh) in enumerate([(-28, 30), (0, 52), (28, 74)])]
    return obj("StatsBtn", [rect([116, 116]), image(BLUE, 58), {"type": "Button"}], [-w / 2 + 90, h / 2 - 90],
               bars)


# ---- statistics ----

STAT_ROWS = [
    ("Total", "TOTAL EARNED", "$0"),
    ("Time", "TIME PLAYED", "00:00:00"),
    ("Highest", "HIGHEST BLOCK", "1"),
    ("Merged", "BLOCKS MERGED", "0"),
    ("Videos", "VIDEOS WATCHED", "0"),
    ("Offline", "OFFLINE EARNINGS", "$0"),
]


def stat_row(name, caption, value, y):
    return obj(name, [rect([800, 118]), image(ROW, 32, raycast=False)], [0, y], [
        label("Label", caption, 44, [-130, 0], [500, 90], LABEL, "MiddleLeft"),
        label("Value", value, 48, [250, 0], [260, 90], VALUE, "MiddleRight"),
    ])


def pop_statistics():
    w, h = 920, 1160
    rows = [stat_row(name, caption, value, 300 - i * 136) for i, (name, caption, value) in enumerate(STAT_ROWS)]
    return dialog("Statistics", [
        panel("Panel", [w, h], "STATISTICS"),
        obj("Rows", [rect([820, 820])], [0, -40], rows),
        part("close_button", [w // 2 - 50, h // 2 - 50]),
    ])


# ---- rating prompt ----

def tip_having_fun():
    xs = [-320, -160, 0, 160, 320]
    stars = [obj("Defult_%d" % i, [rect([140, 140]), image(STAR_OFF, sprite="textures/ui/star.png"),
                                   {"type": "Button"}], [x, 0]) for i, x in enumerate(xs)]
    stars += [obj("Light_%d" % i, [rect([140, 140]), image(GOLD, sprite="textures/ui/star.png", raycast=False)],
                  [x, 0], active=False) for i, x in enumerate(xs)]
    return dialog("HavingFun", [
        panel("Panel", [920, 820], "HAVING FUN?", [
            label("Body", "Tap a star to rate Quorbital", 42, [0, 205], [800, 70], MUTED)]),
        obj("Stars", [rect([820, 170])], [0, 40], stars),
        button("OKBtn", [440, 132], GREEN, "OK", [0, -250], caption_size=48, active=False),
        button("DisableOKBtn", [440, 132], GREY, "OK", [0, -250], caption_size=48, caption_color="#a9afc0"),
    ])


# ---- network notice ----

def tip_network_error():
    return dialog("NetError", [
        panel("Panel", [860, 660], "NO CONNECTION", [
            label("Body", "Please check your internet connection and try again.", 44, [0, 40], [720, 200],
                  LABEL)]),
        button("OKBtn", [440, 132], GREEN, "OK", [0, -210], caption_size=48),
    ])


# ---- the champions leaderboard ----
#
# The rows are direct children of the dialog (the panel finds them by name), laid over the panel's
# face: the three best players, then the three rows around the player. The panel fills and hides
# the rows; the texts written here are only what a row shows before its first filling.

CHAMPIONS_PANEL = [920, 1240]
CHAMPION_ROW = [820, 118]
SELF_MARK = "#3d7be0"


def champion_row(name, y):
    w, h = CHAMPION_ROW
    return obj(name, [rect(CHAMPION_ROW)], [0, y], [
        obj("Back", [rect(CHAMPION_ROW), image(ROW, 32, raycast=False)]),
        # The player's own row: a blue face under the texts.
        obj("Self", [rect(CHAMPION_ROW), image(SELF_MARK, 32, raycast=False)], active=False),
        # Wide enough for a five-digit rank.
        obj("RankBack", [rect([140, 84]), image(PANEL, 42, raycast=False)], [-w // 2 + 85, 0]),
        label("Rank", "", 40, [-w // 2 + 85, 0], [136, 84]),
        label("Title", "", 44, [-10, 0], [400, 90], TEXT, "MiddleLeft"),
        label("Money", "", 44, [w // 2 - 120, 0], [200, 90], TITLE, "MiddleRight"),
    ])


def pop_champions():
    w, h = CHAMPIONS_PANEL
    top = h // 2
    row_step = CHAMPION_ROW[1] + 14
    forward_y = top - 330
    around_y = forward_y - 3 * row_step - 120
    face = panel("Panel", CHAMPIONS_PANEL, "CHAMPIONS", [
        label("TopCaption", "TOP PLAYERS", 38, [0, forward_y + 105], [w - 120, 56], MUTED),
        label("AroundCaption", "AROUND YOU", 38, [0, around_y + 105], [w - 120, 56], MUTED),
    ])
    rows = [champion_row("Item_%d" % i, forward_y - i * row_step) for i in range(3)]
    rows += [champion_row("ItemRound_%d" % i, around_y - i * row_step) for i in range(3)]
    return dialog("Champions", [face] + rows + [part("close_button", [w // 2 - 50, top - 50])])


# ---- fly effects (the HUD's "MainUI" > "Max") ----

def fly_effects():
    coin = obj("MoneyIcon", [rect([96, 96]), image(GOLD, 48, raycast=False)], [0, 0],
               [label("Glyph", "$", 60, [0, 0], [96, 96], GOLD_TEXT)], active=False)
    trophy = obj("ChampionsIcon", [rect([120, 120]), image(GOLD, sprite="textures/ui/trophy.png", raycast=False)],
                 [0, 0])
    return obj("Max", [stretch()], None, [
        obj("MoneyParent", [rect([10, 10], anchor=[0.5, 1])], [-230, -110]),  # the coin icon of the display
        obj("ChampionsParent", [rect([10, 10], anchor=[1, 1])], [-120, -110]),
        obj("Pool", [rect([10, 10])], [0, 0], [coin, trophy], active=False),
    ])


# ---- the tutorial's layer (the UI canvas's "NoviceGuide") ----
#
# Shown only while a tutorial step is open (the canvas keeps it hidden). Nothing here takes presses
# but the buy button: the instruction and the finger let presses through to the board below.

FINGER_SIZE = 150
FINGER_TIP = (-0.30, 0.92)  # the fingertip in the hand sprite, -1..1 each way (tools/gen_ui_sprites.py)
FINGER_OFFSET_X = 27  # the manager puts the finger this far right of what it points at


def guide_finger():
    # The finger object's origin is where the manager puts it; the hand is placed so that its
    # fingertip lies FINGER_OFFSET_X to the left of it, on the point being shown.
    half = FINGER_SIZE / 2
    hand_at = [-FINGER_OFFSET_X - FINGER_TIP[0] * half, -FINGER_TIP[1] * half]
    press = {
        "name": "click",
        "length": 0.7,
        "endEvent": "AnimationCompleted",
        "tracks": [{"kind": "LocalScale", "keys": [[0, [1, 1, 1]], [0.2, [0.8, 0.8, 1]], [0.35, [0.8, 0.8, 1]],
                                                    [0.55, [1, 1, 1]], [0.7, [1, 1, 1]]]}],
    }
    return obj("GuideFinger", [rect([10, 10]),
                               {"type": "Animation", "clip": "click", "playAutomatically": False, "clips": [press]},
                               {"type": "AnimationCall"}], [0, 0], [
        obj("Edge", [rect([FINGER_SIZE, FINGER_SIZE]), image("#161a28", sprite="textures/ui/hand_edge.png",
                                                             raycast=False)], hand_at),
        obj("Hand", [rect([FINGER_SIZE, FINGER_SIZE]), image(TEXT, sprite="textures/ui/hand.png", raycast=False)],
            hand_at),
    ])


def novice_guide():
    tip = obj("PageTip", [rect([900, 140]), image("#161a28e6", 48, raycast=False)], [0, -480], [
        label("Tip", "", 58, [0, 0], [860, 120], TITLE)])
    # Where the main display's coin buy button stands, so the purchase is learnt in its place.
    buy = part("tool_button", [320, -790], "MoneyBlockBtn")
    buy["children"] = [
        {"patch": "Label", "components": [text("BUY BLOCK", 34, "#c9cedb")]},
        {"patch": "Title", "components": [text("FREE", 48)]},
    ]
    # On the rank badge: the same column and corner as in the main display's upper layer, near the
    # badge's lower edge, so the hand below the fingertip leaves the rank readable.
    column = obj("Column", [rect([1080, 0], anchor_min=[0.5, 0], anchor_max=[0.5, 1])], None, [
        obj("RightTop", [rect([10, 10], anchor=[1, 1], pivot=[1, 1])], None, [
            obj("ChampionsIcon", [rect([10, 10])], [-135, -150])]),
    ])
    return obj("NoviceGuide", [stretch()], None, [tip, buy, column, guide_finger()])


# ---- the overlay over the board ("/GameCanvas") ----
#
# A world-space holder lying flat on the board: Euler (90, 0, 0) and 1000 canvas units to a world
# unit, so local x is world +x (screen right), local y is world +z (up the screen) and local -z is
# up. Marks are quads and texts in the world; what stands up (the monitor, the offered block's
# badge) is tilted back to face the camera.

FACE_CAMERA = [-49, 0, 0]
LOCK_HEIGHT = -46  # just above the lock covers (0.04 high)
OVERLAY_ORDER = 20


def quad(name, material, size, position, rotation=None, active=True):
    # Drawn after the board's own see-through surfaces (the lock covers), so that the mark is on top.
    o = obj(name, [{"type": "MeshRenderer", "mesh": "Quad", "material": material, "sortingOrder": OVERLAY_ORDER}],
            position, active=active)
    o["scale"] = [size[0], size[1], 1]
    if rotation:
        o["rotation"] = rotation
    return o


def world_text(name, value, size, position, box, color=TEXT, rotation=None):
    o = label(name, value, size, position, box, color)
    if rotation:
        o["rotation"] = rotation
    return o


def in_frame(point, origin, x_degrees):
    """A point of the overlay in the frame of a child at origin turned by x_degrees about x."""
    a = math.radians(x_degrees)
    dx, dy, dz = (point[i] - origin[i] for i in range(3))
    # The inverse turn: by -x_degrees.
    y = dy * math.cos(a) + dz * math.sin(a)
    z = -dy * math.sin(a) + dz * math.cos(a)
    return [round(dx, 1), round(y, 1), round(z, 1)]


def lock_mark(key, x, y, rows, price):
    # Lying flat, a mark is seen at a slant; stretching it up the board keeps it round on screen.
    # The money pop-ups of the blocks in the row under a lock rise about a row into its lower
    # part, so the mark keeps to the lock's upper part: a tall lock stacks its icon over its text
    # under the top edge, a two-row lock sets them side by side in its top row.
    top = rows * 97.5
    if rows >= 3:
        icon_at, text_at, text_box = [0, top - 117.5, LOCK_HEIGHT], [0, top - 270, LOCK_HEIGHT - 2], [340, 100]
        icon_size, video_size = [140, 185], [150, 195]
    else:
        row = top - 85
        icon_at, text_at, text_box = [-110, row, LOCK_HEIGHT], [50, row, LOCK_HEIGHT - 2], [240, 100]
        icon_size, video_size = [120, 158], [120, 156]
    if price is None:
        # Opened by a video: the video mark and a caption.
        kids = [
            quad("Ad", "videoIcon", video_size, icon_at),
            quad("Loading", "spinnerIcon", [icon_size[0], icon_size[0]], icon_at),
            world_text("Caption", "VIDEO", 72, text_at, [text_box[0] - 20, 90]),
        ]
    else:
        kids = [
            quad("Icon", "lockIcon", icon_size, icon_at),
            world_text("Price", price, 80, text_at, text_box),
        ]
    return obj(key, [], [x, y, 0], kids)


def game_canvas():
    # Centres of the locked areas: cell (c, r) lies at world (0.6 - 0.195 c, 0.202 + 0.195 r).
    def centre(c, r):
        return round((0.6 - 0.195 * c) * 1000, 1), round((0.202 + 0.195 * r) * 1000, 1)

    locks = [
        ("Lock_0", 5.5, 2.0, 3, None),
        ("Lock_1", 0.5, 4.0, 3, None),
        ("Lock_2", 5.5, 4.5, 2, "$45K"),
        ("Lock_3", 3.0, 4.0, 3, "$120K"),
        ("Lock_4", 3.0, 1.5, 2, "$5K"),
    ]
    marks = [lock_mark(k, *centre(c, r), rows, price) for k, c, r, rows, price in locks]
    # The monitor stands behind the coin pile, tilted back to face the camera; the offered block's
    # badge (a child of the monitor) floats over the offered block, placed in the monitor's frame.
    monitor_at = [15, 2220, -205]
    badge_at = in_frame([-460, -860, -300], monitor_at, FACE_CAMERA[0])
    monitor = obj("Monitor", [], monitor_at, [
        quad("Frame", "monitorFrame", [760, 230], [0, 0, 0]),
        quad("Screen", "monitorScreen", [720, 190], [0, 0, -6]),
        world_text("UserTotal", "$2K", 130, [0, 0, -12], [700, 170], TITLE),
        obj("AdMaxBlock", [], badge_at, [
            quad("Badge", "videoBadge", [300, 110], [0, 0, 0]),
            quad("AdIcon", "playIcon", [80, 80], [-90, 0, -6]),
            quad("LoadingIcon", "spinnerIcon", [76, 76], [-90, 0, -6]),
            world_text("Caption", "VIDEO", 56, [50, 0, -8], [190, 90], TEXT),
        ], active=False),
    ])
    monitor["rotation"] = FACE_CAMERA
    o = obj("GameCanvas", [], [0, 0, 0], [
        monitor,
        obj("InMap", [], [0, 0, 0], [obj("MapLock", [], [0, 0, 0], marks)]),
        obj("MoneyUI", [], [0, 0, 0]),
    ])
    o["rotation"] = [90, 0, 0]
    o["scale"] = 0.001
    return dict({"materials": {
        "lockIcon": {"color": "#ffffffe6", "texture": "textures/ui/lock.png", "alphaBlend": True},
        "videoIcon": {"color": VIDEO, "texture": "textures/ui/play.png", "alphaBlend": True},
        "playIcon": {"color": "#ffffff", "texture": "textures/ui/play.png", "alphaBlend": True},
        "spinnerIcon": {"color": "#ffffff", "texture": "textures/ui/spinner.png", "alphaBlend": True},
        "videoBadge": {"color": VIDEO},
        "monitorFrame": {"color": "#3b4a8f"},
        "monitorScreen": {"color": "#10163a"},
    }}, **o)


FILES = {
    "game_canvas.json": game_canvas,
    "pop_tools.json": pop_tools,
    "pop_setting.json": pop_setting,
    "pop_statistics.json": pop_statistics,
    "tip_having_fun.json": tip_having_fun,
    "tip_net_error.json": tip_network_error,
    "hud_fly.json": fly_effects,
    "pop_champions.json": pop_champions,
    "novice_guide.json": novice_guide,
}


def dump(value, indent=0):
    """JSON with one object key per line and short lists of numbers on one line."""
    pad = " " * indent
    if isinstance(value, dict):
        if not value:
            return "{}"
        items = ['%s "%s": %s' % (pad, k, dump(v, indent + 1)) for k, v in value.items()]
        return "{\n" + ",\n".join(items) + "\n" + pad + "}"
    if isinstance(value, list):
        if all(isinstance(v, (int, float)) for v in value):
            return "[" + ", ".join(json.dumps(v) for v in value) + "]"
        return "[\n" + ",\n".join(pad + " " + dump(v, indent + 1) for v in value) + "\n" + pad + "]"
    if isinstance(value, float) and value.is_integer():
        return str(int(value))
    return json.dumps(value)


def render(build):
    return dump(build()) + "\n"


def main():
    files = {os.path.join(OUT, name): render(build) for name, build in FILES.items()}
    return write_or_check(files, "tools/gen_ui_templates.py")


if __name__ == "__main__":
    sys.exit(main())
