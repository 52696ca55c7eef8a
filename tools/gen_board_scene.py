#!/usr/bin/env python3
"""Generates the board's scene data (assets/scenes/board.json) and checks its geometry.

The board model, the pipe, the pool container and the main camera are built here as a tree of
objects and written as JSON. The names the game looks up are the names written here; the
geometry (cell pitch, origin, slot places, camera) is described in docs/board.md. Run it after
changing anything below; it rewrites the file and fails when a geometry check fails:

    tools/gen_board_scene.py            # writes assets/scenes/board.json
    tools/gen_board_scene.py --check    # fails when the file on disk differs from what it would write
"""

import json
import re
import math
import os
import sys

from generated import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "assets", "scenes", "board.json")

# --------------------------------------------------------------------------------------------
# Math mirroring engine/math (left-handed, y up; Euler applies z, then x, then y).


def qaxis(deg, axis):
    n = math.sqrt(sum(a * a for a in axis))
    h = math.radians(deg) * 0.5
    s = math.sin(h)
    return (axis[0] / n * s, axis[1] / n * s, axis[2] / n * s, math.cos(h))


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def qeuler(x, y, z):
    return qmul(qmul(qaxis(y, (0, 1, 0)), qaxis(x, (1, 0, 0))), qaxis(z, (0, 0, 1)))


def qinv(q):
    return (-q[0], -q[1], -q[2], q[3])


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def qrot(q, v):
    u = q[:3]
    t = tuple(2 * c for c in cross(u, v))
    c2 = cross(u, t)
    return tuple(v[i] + t[i] * q[3] + c2[i] for i in range(3))


def add(a, b):
    return tuple(a[i] + b[i] for i in range(3))


def sub(a, b):
    return tuple(a[i] - b[i] for i in range(3))


def mul(a, s):
    return tuple(c * s for c in a)


def close(a, b, eps=1e-4):
    return all(abs(a[i] - b[i]) <= eps for i in range(len(a)))


def r4(v):
    """Rounds for the file: exact decimals stay exact, float noise goes."""
    out = round(v, 5)
    return 0.0 if out == 0 else out


# --------------------------------------------------------------------------------------------
# The scene tree.


class Obj:
    def __init__(self, name, pos=(0, 0, 0), euler=None, rot=None, scale=(1, 1, 1), active=True,
                 tag=None, layer=None, parent=None):
        self.name = name
        self.pos = tuple(pos)
        self.rot = rot if rot is not None else (qeuler(*euler) if euler else (0, 0, 0, 1))
        self.euler = euler
        self.scale = tuple(scale)
        self.active = active
        self.tag = tag
        self.layer = layer
        self.components = []
        self.children = []
        self.parent = parent
        if parent is not None:
            parent.children.append(self)

    def add(self, component):
        self.components.append(component)
        return self

    def child(self, name):
        for c in self.children:
            if c.name == name:
                return c
        raise KeyError(f"{self.name} has no child {name}")

    def find(self, path):
        o = self
        for part in path.split("/"):
            o = o.child(part)
        return o

    # World placement (uniform scales only below rotated parents, which is all this file uses).
    def world_rot(self):
        return self.rot if self.parent is None else qmul(self.parent.world_rot(), self.rot)

    def world_scale(self):
        s = self.scale if self.parent is None else tuple(
            self.parent.world_scale()[i] * self.scale[i] for i in range(3))
        return s

    def world_pos(self):
        if self.parent is None:
            return self.pos
        p = self.parent
        local = tuple(self.pos[i] * p.world_scale()[i] for i in range(3))
        return add(p.world_pos(), qrot(p.world_rot(), local))

    def to_point_local(self, other):
        """other's world position expressed in this object's local frame."""
        d = sub(other.world_pos(), self.world_pos())
        d = qrot(qinv(self.world_rot()), d)
        return tuple(d[i] / self.world_scale()[i] for i in range(3))

    def to_json(self):
        out = {"name": self.name}
        if not self.active:
            out["active"] = False
        if self.tag:
            out["tag"] = self.tag
        if self.layer is not None:
            out["layer"] = self.layer
        if self.pos != (0, 0, 0):
            out["position"] = [r4(v) for v in self.pos]
        if self.rot != (0, 0, 0, 1):
            if self.euler is not None:
                out["rotation"] = [r4(v) for v in self.euler]
            else:
                out["rotation"] = [r4(v) for v in quat_to_euler(self.rot)]
        if self.scale != (1, 1, 1):
            out["scale"] = [r4(v) for v in self.scale]
        if self.components:
            out["components"] = self.components
        if self.children:
            out["children"] = [c.to_json() for c in self.children]
        return out


def quat_to_euler(q):
    x, y, z, w = q
    sx = max(-1.0, min(1.0, 2 * (w * x - y * z)))
    ex = math.degrees(math.asin(sx))
    ey = math.degrees(math.atan2(2 * (w * y + x * z), 1 - 2 * (x * x + y * y)))
    ez = math.degrees(math.atan2(2 * (w * z + x * y), 1 - 2 * (x * x + z * z)))
    return (ex, ey, ez)


def box_collider(center=(0, 0, 0), size=(1, 1, 1)):
    return {"type": "BoxCollider", "center": [r4(v) for v in center], "size": [r4(v) for v in size]}


def renderer(material, mesh="Box", **extra):
    c = {"type": "MeshRenderer", "mesh": mesh, "material": material}
    c.update(extra)
    return c


def text(value, size, color=(1, 1, 1, 1)):
    return {"type": "Text", "text": value, "fontSize": size, "color": list(color),
            "alignment": "MiddleCenter"}


def rect(size):
    return {"type": "RectTransform", "sizeDelta": list(size)}


# --------------------------------------------------------------------------------------------
# Rules the data must follow (the game's own tables).

TAG = {"Block": "Block", "KeyboardSlot": "KeyboardSlot", "MapExpand": "MapExpand",
       "NotMapKeyboardSlot": "NotMapKeyboardSlot", "MapLock": "MapLock", "AdMaxBlock": "AdMaxBlock"}
LAYER = {"KeyboardSlot": 8, "NotMapKeyboardSlot": 9, "Block": 10, "MapExpand": 11, "MapLock": 12,
         "AdMaxBlock": 13}

# value -> (covered offsets besides the base, startLocalPos)
BLOCKS = {
    1: ([], (0, 0, 0)),
    2: ([(1, 0)], (-0.095, 0, 0)),
    4: ([(1, 0), (2, 0)], (-0.19, 0, 0)),
    8: ([(0, 1), (1, 0)], (-0.095, 0, -0.095)),
    16: ([(1, 0), (2, 0), (1, 1)], (-0.19, 0, -0.095)),
    32: ([(0, 1), (0, 2), (1, 2)], (-0.095, 0, -0.19)),
    64: ([(1, 0), (1, 1), (2, 1)], (-0.19, 0, -0.095)),
    128: ([(1, 0), (0, 1), (1, 1)], (-0.095, 0, -0.095)),
    256: ([(0, 1), (1, 1), (1, 2)], (-0.095, 0, -0.19)),
    512: ([(1, 0), (2, 0), (2, 1)], (-0.19, 0, -0.095)),
    1024: ([(1, 0), (2, 0), (2, 1)], (-0.19, 0, -0.095)),
    2048: ([(1, 0), (2, 0), (2, 1)], (-0.19, 0, -0.095)),
    4096: ([(1, 0), (2, 0), (2, 1)], (-0.19, 0, -0.095)),
}
LOCKS = [("Lock_0", (5, 1), 2, 3), ("Lock_1", (0, 3), 2, 3), ("Lock_2", (5, 4), 2, 2),
         ("Lock_3", (2, 3), 3, 3), ("Lock_4", (2, 1), 3, 2)]
COLUMNS, ROWS = 7, 8
SIGN_POS_5 = (-0.015, 1.372, -0.08)
SIGN_POS_6 = (-0.015, 1.567, -0.08)
COIN_W, COIN_H, COIN_ROW = 0.091, 0.0592, 16
BLOCK_ROTATION = (-90, 0, 0)      # every placed block, relative to its container
AD_BLOCK_ROTATION = (-75, 0, 0)   # the offered block on its stand

# --------------------------------------------------------------------------------------------
# Geometry (docs/board.md explains it).

PITCH = 0.195                  # cell spacing, board-local units (= world units, unit scale)
ORIGIN_X = -0.6                # board-local x of column 0's centre
ORIGIN_Y = 0.202               # board-local y of row 0's centre
CELL_SIZE = 0.185              # visible tile; the collider covers the whole pitch
BLOCK_CELL = 0.176             # a block's cube, per cell
BLOCK_HEIGHT = 0.1
BOARD_ROTATION = (-90, 180, 0)  # board-local x -> world -x, y -> world +z, z -> world up
SLOT_X = (0.605, -0.015, -0.635)  # board-local x of waiting slots 0, 1, 2
SLOT_Y = -0.36                 # board-local y of the waiting slots (in front of row 0)
CAMERA_POS = (0.0, 4.6, -2.95)
CAMERA_EULER = (55.0, 0.0, 0.0)
CAMERA_FOV = 45.0
# A world-space text faces up from the board, its x along world +x and its y along world +z;
# 1000 canvas units per world unit.
UI_WORLD_ROT = qeuler(90, 0, 0)
UI_SCALE = 0.001

# A colour per block value (docs/look.md): big hue jumps that alternate light and dark, so that a
# merge pair and its result never look alike.
def _hex(h):
    return (int(h[0:2], 16) / 255, int(h[2:4], 16) / 255, int(h[4:6], 16) / 255)


# tools/check_palette.py checks that they stay apart for colour-blind players too.
BLOCK_TINTS = {v: _hex(h) for v, h in {
    1: "F2C94C", 2: "EB5757", 4: "2F80ED", 8: "7EE5A9", 16: "C49ED8", 32: "F79F72", 64: "A7ECF3",
    128: "E3417F", 256: "157629", 512: "9B51E0", 1024: "F2994A", 2048: "1ABC9C", 4096: "E8ECF5",
}.items()}

# Every block prints its value in white with a dark edge, readable on a light tile, a dark one
# and a dimmed one alike (the print does not dim with its block).
LABEL_COLOR = (1, 1, 1, 1)
LABEL_OUTLINE = {"outlineWidth": 6, "outlineColor": [0, 0, 0, 0.8]}

MATERIALS = {
    "board_frame": {"color": [0.20, 0.22, 0.28, 1]},
    "board_plate": {"color": [0.13, 0.14, 0.18, 1]},
    "cell": {"color": [0.30, 0.33, 0.40, 1]},
    "inlet": {"color": [0.95, 0.75, 0.20, 1]},
    "block_base": {"color": [1, 1, 1, 1], "shader": "lit", "params": {"_Glow": 0.15}},
    "block_disable": {"color": [0.45, 0.45, 0.50, 1], "shader": "lit"},
    "slot": {"color": [0.24, 0.26, 0.32, 1]},
    "caidai": {"color": [1.0, 0.85, 0.3, 0.8], "alphaBlend": True},
    "marker_on": {"color": [1.0, 0.80, 0.15, 1]},
    "marker_off": {"color": [0.62, 0.64, 0.70, 1]},
    "sign": {"color": [0.20, 0.60, 0.35, 1]},
    "lock_cover": {"color": [0.18, 0.18, 0.22, 0.92], "alphaBlend": True},
    "line_deco": {"color": [0.26, 0.28, 0.34, 1]},
    "coin": {"color": [1.0, 0.82, 0.20, 1], "shader": "lit"},
    "pipe": {"color": [0.55, 0.58, 0.65, 1], "shader": "lit"},
    "pipe_flow": {"color": [1.0, 0.86, 0.28, 1], "texture": "textures/pipe_flow.png"},
    "ad_stand": {"color": [0.40, 0.25, 0.55, 1]},
}


def cell_local(c, r):
    return (ORIGIN_X + PITCH * c, ORIGIN_Y + PITCH * r, 0.0)


def ui_anchor(name, parent, pos):
    """An object whose frame is the world-space text frame, wherever its parent is turned."""
    local_rot = qmul(qinv(parent.world_rot()), UI_WORLD_ROT)
    s = UI_SCALE / parent.world_scale()[0]
    return Obj(name, pos, rot=local_rot, scale=(s, s, s), parent=parent)


def build_block(value, parent, active=True):
    offsets, start = BLOCKS[value]
    # Turned as a placed block is, so the anchors below face the camera after placement too.
    root = Obj(str(value), euler=BLOCK_ROTATION, parent=parent, active=active)
    model = Obj("Model", parent=root)
    cells = [(0, 0)] + offsets
    tint = list(BLOCK_TINTS[value]) + [1]
    for i, (dx, dy) in enumerate(cells):
        # Block frame: x along columns, z along rows, -y up (the block is turned -90 about x).
        centre = (start[0] + PITCH * dx, -BLOCK_HEIGHT / 2, start[2] + PITCH * dy)
        cube = Obj(f"Cell_{i}", centre, scale=(BLOCK_CELL, BLOCK_HEIGHT, BLOCK_CELL),
                   tag=TAG["Block"], layer=LAYER["Block"], parent=model)
        # The cube leaves a seam between cells, its collider does not: each cell's collider
        # covers the whole pitch, so a block's pick area is one area over its footprint.
        pick = math.ceil(PITCH / BLOCK_CELL * 1000) / 1000
        cube.add(box_collider(size=(pick, 1, pick))).add(renderer("block_base", overrides={"_Tint": tint}))
    # Pop-up anchor and the printed value, above the base cell.
    top = (start[0], -BLOCK_HEIGHT - 0.005, start[2])
    ui_t = Obj("UITransform", top, parent=root)
    ui = ui_anchor("UI", ui_t, (0, 0, 0))
    Obj("Parent", parent=ui).add(rect((160, 80)))
    label = Obj("Value", parent=ui)
    size = 84 if value < 100 else 68 if value < 1000 else 54
    label.add(rect((190, 120))).add(dict(text(str(value), size, LABEL_COLOR), **LABEL_OUTLINE))
    return root


def build():
    materials = MATERIALS
    model = Obj("model_game", (0, 0, 0), euler=BOARD_ROTATION)

    # --- templates
    prefab = Obj("Prefab", parent=model, active=False)
    block_templates = Obj("Block", parent=prefab)
    for value in BLOCKS:
        build_block(value, block_templates)
    mats = Obj("Materials", parent=prefab)
    Obj("Base", parent=mats).add(renderer("block_base"))
    Obj("Disable", parent=mats).add(renderer("block_disable"))
    # The pile gives each coin unit scale, so the coin's size is on its child.
    coin = Obj("money", parent=prefab)
    Obj("Mesh", scale=(0.085, 0.085, 0.052), parent=coin).add(renderer("coin"))
    moneyui = Obj("moneyui", parent=prefab)
    moneyui.add(rect((220, 80))).add(text("$0", 56, (1.0, 0.9, 0.3, 1)))

    # --- machine body (looks only)
    bw = PITCH * COLUMNS + 0.06
    frame_h = PITCH * 6 + 0.06
    body = Obj("Machine", parent=model)
    Obj("Plate", (ORIGIN_X + PITCH * 3, ORIGIN_Y + PITCH * 2.5, -0.03),
        scale=(bw, frame_h, 0.04), parent=body).add(renderer("board_plate"))
    Obj("Inlet", (ORIGIN_X - 0.07, ORIGIN_Y, 0.0), scale=(0.05, 0.16, 0.08),
        parent=body).add(renderer("inlet"))

    # --- cells
    slots = Obj("KeyboardSlots", parent=model)
    for r in range(ROWS):
        for c in range(COLUMNS):
            cell = Obj(f"{c}_{r}", cell_local(c, r), parent=slots)
            Obj("Tile", (0, 0, -0.004), scale=(CELL_SIZE, CELL_SIZE, 0.008),
                parent=cell).add(renderer("inlet" if (c, r) == (0, 0) else "cell"))
            Obj("Collider", tag=TAG["KeyboardSlot"], layer=LAYER["KeyboardSlot"],
                parent=cell).add(box_collider((0, 0, -0.005), (PITCH, PITCH, 0.01)))

    # --- waiting slots
    not_map = Obj("block_not_in_map", parent=model)
    for i, x in enumerate(SLOT_X):
        slot = Obj(f"NotMapSlot_{i}", (x, SLOT_Y, 0), parent=not_map)
        Obj("Pad", (0, 0, -0.005), scale=(0.6, 0.66, 0.01), parent=slot).add(renderer("slot"))
        Obj("Collider", tag=TAG["NotMapKeyboardSlot"], layer=LAYER["NotMapKeyboardSlot"],
            parent=slot).add(box_collider((0, 0, -0.005), (0.6, 0.66, 0.01)))
        caidai = Obj("CaiDai", (0, 0, 0.2), parent=slot, active=False)
        for k, (dx, dy) in enumerate([(-0.22, 0.25), (0.22, 0.25), (-0.22, -0.25), (0.22, -0.25)]):
            Obj(f"Ribbon_{k}", (dx, dy, 0), euler=(0, 0, 30 + 40 * k), scale=(0.05, 0.18, 0.01),
                parent=caidai).add(renderer("caidai"))

    # --- block containers
    block_parent = Obj("block_parent", parent=model)
    Obj("enable_monry_parent", parent=block_parent)

    # --- line multiplier markers, beside each row on the far side from the inlet
    cmn = Obj("multiple_parent", parent=model)
    Obj("enable_multiple_parent", parent=model)
    # Markers as wide as the column beside the board allows, with a print big enough to read on a
    # phone: dark on a light grey when off, dark on yellow when lit.
    marker_x = ORIGIN_X + PITCH * (COLUMNS - 1) + PITCH * 0.5 + 0.09
    for r in range(ROWS):
        m = Obj(f"multiple_{r}", (marker_x, ORIGIN_Y + PITCH * r, 0.0), parent=cmn)
        Obj("on", (0, 0, 0.01), scale=(0.15, 0.175, 0.02), parent=m,
            active=False).add(renderer("marker_on"))
        Obj("off", (0, 0, 0.005), scale=(0.15, 0.175, 0.01), parent=m).add(renderer("marker_off"))
        lab = ui_anchor("UI", m, (0, 0, 0.025))
        Obj("Label", parent=lab).add(rect((150, 80))).add(
            text(f"x{1.1 + 0.1 * r:.1f}", 60, (0.08, 0.08, 0.1, 1)))

    # --- expansion sign (shown in the row above the top open row)
    sign = Obj("map_more_bg", SIGN_POS_5, tag=TAG["MapExpand"], layer=LAYER["MapExpand"],
               parent=model)
    # The sign's origin is 0.08 under the surface; its plate floats a little above the cells and
    # its price a little above the plate, so neither shares a plane with what is under it.
    sign.add(box_collider((0, 0, 0.095), (PITCH * COLUMNS - 0.02, PITCH - 0.02, 0.02)))
    Obj("Board", (0, 0, 0.095), scale=(PITCH * COLUMNS - 0.02, PITCH - 0.02, 0.02),
        parent=sign).add(renderer("sign"))
    sign_ui = ui_anchor("UI", sign, (0, 0, 0.112))
    Obj("money_cost", parent=sign_ui).add(rect((600, 120))).add(text("$5M", 72))

    # --- locks: a cover over each locked rectangle
    lock_parent = Obj("map_lock", parent=model)
    for key, (sx, sy), rx, rz in LOCKS:
        centre = (ORIGIN_X + PITCH * (sx + (rx - 1) / 2), ORIGIN_Y + PITCH * (sy + (rz - 1) / 2),
                  0.0)
        lock = Obj(key, centre, parent=lock_parent)
        size = (PITCH * rx - 0.01, PITCH * rz - 0.01)
        Obj("Cover", (0, 0, 0.02), scale=(size[0], size[1], 0.04), parent=lock).add(
            renderer("lock_cover"))
        Obj("Collider", tag=TAG["MapLock"], layer=LAYER["MapLock"], parent=lock).add(
            box_collider((0, 0, 0.02), (size[0], size[1], 0.04)))

    # --- the offered block, on a stand in front of the waiting slots
    ad = Obj("ad_max_block", (0.46, -0.98, 0.0), scale=(0.55, 0.55, 0.55), tag=TAG["AdMaxBlock"],
             layer=LAYER["AdMaxBlock"], parent=model, active=False)
    ad.add(box_collider((0, 0, 0.15), (0.7, 0.7, 0.3)))
    Obj("Stand", (0, 0, 0.01), scale=(0.66, 0.66, 0.02), parent=ad).add(renderer("ad_stand"))
    Obj("pos", (0, 0, 0.04), parent=ad)

    # --- coin pile behind the board, as wide as the board, stacking upwards
    pile_y = ORIGIN_Y + PITCH * ROWS + 0.09
    # Turned half a turn about the board's up axis so that even rows fill left to right on screen.
    Obj("money_parent", ((COIN_W * (COIN_ROW - 1)) / 2 - 0.015, pile_y, COIN_H / 2),
        euler=(0, 0, 180), parent=model)
    Obj("money_pool", parent=model, active=False)

    # --- decorations of rows 6 and 7: the frame's side rails along those rows
    for row in (6, 7):
        deco = Obj(f"map_line_{row}", parent=model, active=False)
        y = ORIGIN_Y + PITCH * row
        for side, x in (("Left", ORIGIN_X - PITCH * 0.5 - 0.02),
                        ("Right", ORIGIN_X + PITCH * (COLUMNS - 0.5) + 0.02)):
            Obj(side, (x, y, 0.0), scale=(0.03, PITCH, 0.06), parent=deco).add(
                renderer("line_deco"))
        Obj("Plate", (ORIGIN_X + PITCH * 3, y, -0.03), scale=(bw, PITCH, 0.04),
            parent=deco).add(renderer("board_plate"))

    # --- the pipe: from the inlet along the inlet's side of the board to the top of the pile
    pipe = Obj("model_pipe", (0.0, 0.0, 0.0))
    inlet_world = model.find("KeyboardSlots/0_0").world_pos()
    px = inlet_world[0] + PITCH * 0.5 + 0.12
    z0, z1 = inlet_world[2], ORIGIN_Y + PITCH * ROWS + 0.09
    Obj("Tube", (px, 0.06, (z0 + z1) / 2), scale=(0.09, 0.09, z1 - z0), parent=pipe).add(
        renderer("pipe"))
    Obj("Riser", (px, 0.4, z1), scale=(0.09, 0.8, 0.09), parent=pipe).add(renderer("pipe"))
    Obj("Spout", (px - 0.15, 0.8, z1), scale=(0.3, 0.09, 0.09), parent=pipe).add(renderer("pipe"))
    # The flow: a glowing slug of coins that runs from the inlet along the tube, up the riser and
    # out of the spout; it has no size while the pipe is idle.
    flow = Obj("Flow", (px, 0.06, z0), scale=(0, 0, 0), parent=pipe)
    flow.add(renderer("pipe_flow", sortingOrder=1))
    spout_end = px - 0.28
    slug = [0.11, 0.11, 0.18]
    pipe.add({"type": "Animation", "playAutomatically": False, "clip": "flow",
              "clips": [{"name": "flow", "length": 0.6,
                         "tracks": [
                             {"path": "Flow", "kind": "LocalPosition",
                              "keys": [[0.0, [px, 0.06, z0]], [0.36, [px, 0.06, z1]],
                                       [0.5, [px, 0.8, z1]], [0.58, [spout_end, 0.8, z1]],
                                       [0.6, [spout_end, 0.8, z1]]]},
                             {"path": "Flow", "kind": "LocalScale",
                              "keys": [[0.0, [0, 0, 0]], [0.03, slug], [0.57, slug],
                                       [0.6, [0, 0, 0]]]}],
                         "events": [{"time": 0.6, "function": "AnimationCompleted"}]}]})

    pool = Obj("GamePool")
    camera = Obj("Main Camera", CAMERA_POS, euler=CAMERA_EULER)
    camera.add({"type": "Camera", "fieldOfView": CAMERA_FOV, "nearClip": 0.1, "farClip": 50,
                "isMain": True})
    return {"materials": materials, "roots": [model, pipe, pool, camera]}


# --------------------------------------------------------------------------------------------
# Checks: what the board model and the pointer controller rely on.


def check(scene):
    model = scene["roots"][0]
    cam = scene["roots"][3]
    slots = model.child("KeyboardSlots")
    names = [c.name for c in slots.children]
    assert len(names) == COLUMNS * ROWS and len(set(names)) == len(names)
    for c in range(COLUMNS):
        for r in range(ROWS):
            cell = slots.child(f"{c}_{r}")
            col = cell.child("Collider")
            assert col.tag == "KeyboardSlot" and col.layer == 8
            assert close(model.to_point_local(col), cell_local(c, r)), (c, r)
    # Rows grow along world +z (away from the camera), columns along world -x, up is world +y.
    w00 = slots.child("0_0").world_pos()
    assert close(sub(slots.child("0_1").world_pos(), w00), (0, 0, PITCH))
    assert close(sub(slots.child("1_0").world_pos(), w00), (-PITCH, 0, 0))
    # The front edge of row 0 is at the pointer controller's threshold depth of 0.1.
    assert abs((w00[2] - PITCH / 2) - 0.1) < 0.01
    # Placed blocks: base-cell centre in world = pivot + (-start.x, 0, +start.z), which is where
    # the controller starts its downward ray.
    block_rot = qmul(model.world_rot(), qeuler(*BLOCK_ROTATION))
    for value, (offsets, start) in BLOCKS.items():
        tmpl = model.find(f"Prefab/Block/{value}")
        for i, cube in enumerate(tmpl.child("Model").children):
            assert cube.tag == "Block" and cube.layer == 10 and cube.parent.parent is tmpl
        for bx, by in [(0, 0), (2, 3)]:
            c = cell_local(bx, by)
            pivot_local = (c[0] - start[0], c[1] - start[2], 0)
            pivot_world = add(model.world_pos(), qrot(model.world_rot(), pivot_local))
            base_from_pivot = qrot(block_rot, start)
            assert close(base_from_pivot, (-start[0], 0, start[2])), value
            for k, (dx, dy) in enumerate([(0, 0)] + offsets):
                cube = tmpl.child("Model").children[k]
                cube_world = add(pivot_world, qrot(block_rot, cube.pos))
                cell_world = add(model.world_pos(), qrot(model.world_rot(),
                                                         cell_local(bx + dx, by + dy)))
                assert close((cube_world[0], cube_world[2]), (cell_world[0], cell_world[2])), value
                assert cube_world[1] > 0  # blocks stand on the board, not under it
    # Waiting slots: first three children, each with a collider child and an effect.
    nm = model.child("block_not_in_map")
    for i in range(3):
        s = nm.children[i]
        assert s.child("Collider").tag == "NotMapKeyboardSlot" and s.child("Collider").layer == 9
        assert s.child("CaiDai").active is False
        assert s.world_pos()[2] < 0.1  # in front of the board: the ray starts at the block itself
    # Locks cover their rectangles.
    for key, (sx, sy), rx, rz in LOCKS:
        lock = model.find(f"map_lock/{key}")
        assert lock.child("Collider").tag == "MapLock" and lock.child("Collider").layer == 12
        centre = model.to_point_local(lock)
        assert close(centre[:2], (ORIGIN_X + PITCH * (sx + (rx - 1) / 2),
                                  ORIGIN_Y + PITCH * (sy + (rz - 1) / 2)))
    # The expansion sign sits on row 6 / row 7 when six / seven rows are open.
    assert close(SIGN_POS_5[:2], cell_local(3, 6)[:2], 0.016)
    assert close(SIGN_POS_6[:2], cell_local(3, 7)[:2], 0.016)
    # Coin pile spans the board's width: 16 coins * 0.091 = the 1.365 the pile walks.
    assert abs(COIN_W * (COIN_ROW - 1) - 1.365) < 1e-9
    # Markers, and the pop-up anchor inside every block.
    for r in range(ROWS):
        m = model.find(f"multiple_parent/multiple_{r}")
        m.child("on"), m.child("off")
    for value in BLOCKS:
        model.find(f"Prefab/Block/{value}/UITransform/UI/Parent")
    # The camera sees every cell, slot, marker, the sign and the pile inside the screen.
    # The top 14 % and the bottom 20 % of the screen are left to the HUD and the buy buttons.
    wp = lambda path: model.find(path).world_pos()
    visible = [wp(f"KeyboardSlots/{c}_{r}") for c in (0, 6) for r in (0, 7)]
    visible += [add(wp("block_not_in_map/NotMapSlot_0"), (-0.3, 0, -0.33)),
                add(wp("block_not_in_map/NotMapSlot_2"), (0.3, 0, -0.33)),
                add(wp("ad_max_block"), (0, 0, -0.2)),
                add(wp("money_parent"), (0, COIN_H * 12, 0)),
                add(wp("multiple_parent/multiple_7"), (-0.06, 0, 0)),
                scene["roots"][1].find("Riser").world_pos()]
    for p in visible:
        sx, sy = project(cam, p)
        assert 0.04 < sx < 0.96 and 0.19 < sy < 0.86, (p, sx, sy)
    return True


def project(cam, world, aspect=1080 / 1920):
    """Screen point (0..1 each way, origin bottom left) of a world point."""
    v = qrot(qinv(cam.rot), sub(world, cam.pos))
    assert v[2] > 0
    f = 1 / math.tan(math.radians(CAMERA_FOV) / 2)
    return (0.5 + 0.5 * v[0] * f / aspect / v[2], 0.5 + 0.5 * v[1] * f / v[2])


def main():
    scene = build()
    check(scene)
    doc = {"materials": scene["materials"], "objects": [r.to_json() for r in scene["roots"]]}
    # Indented for reading and diffing, with number lists kept on one line.
    text_out = re.sub(r"\[[-0-9., \n]*\]", lambda m: re.sub(r"\s+", "", m.group(0)).replace(",", ", "),
                      json.dumps(doc, indent=1)) + "\n"
    return write_or_check({OUT: text_out}, "tools/gen_board_scene.py")


if __name__ == "__main__":
    sys.exit(main())
