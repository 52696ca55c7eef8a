#!/usr/bin/env python3
"""Draws the screens' white icon sprites (tinted by their images' colours) and writes them as
PNG files under assets/textures/ui/, and the board's textures (the pipe's flowing light) under
assets/textures/. Deterministic: running it again gives the same bytes.

    tools/gen_ui_sprites.py            writes the files
    tools/gen_ui_sprites.py --check    fails when a file on disk differs from what it would write
"""
import math
import os
import struct
import sys
import zlib

from generated import write_or_check

SIZE = 128
SAMPLES = 4  # per axis, for smooth edges
OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "assets", "textures", "ui")


def png(width, height, rgba):
    raw = b"".join(b"\x00" + bytes(rgba[y * width * 4:(y + 1) * width * 4]) for y in range(height))

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def raster(inside):
    """inside(x, y) with x, y in -1..1 (y up) tells whether a point is covered."""
    rgba = bytearray(SIZE * SIZE * 4)
    for py in range(SIZE):
        for px in range(SIZE):
            hits = 0
            for sy in range(SAMPLES):
                for sx in range(SAMPLES):
                    x = ((px + (sx + 0.5) / SAMPLES) / SIZE) * 2 - 1
                    y = 1 - ((py + (sy + 0.5) / SAMPLES) / SIZE) * 2
                    hits += 1 if inside(x, y) else 0
            a = round(255 * hits / (SAMPLES * SAMPLES))
            i = (py * SIZE + px) * 4
            rgba[i:i + 4] = bytes((255, 255, 255, a))
    return png(SIZE, SIZE, rgba)


def in_polygon(x, y, pts):
    inside = False
    j = len(pts) - 1
    for i in range(len(pts)):
        xi, yi = pts[i]
        xj, yj = pts[j]
        if (yi > y) != (yj > y) and x < (xj - xi) * (y - yi) / (yj - yi) + xi:
            inside = not inside
        j = i
    return inside


def star(x, y):
    pts = []
    for k in range(10):
        r = 0.92 if k % 2 == 0 else 0.40
        a = math.pi / 2 + k * math.pi / 5
        pts.append((r * math.cos(a), r * math.sin(a) - 0.06))
    return in_polygon(x, y, pts)


def spinner(x, y):
    r = math.hypot(x, y)
    a = math.atan2(y, x)
    # A ring with a gap: three quarters of a turn, with round ends.
    if 0.58 <= r <= 0.86 and not (0 < a < math.pi / 2):
        return True
    mid = 0.72
    for end in (0.0, math.pi / 2):
        if math.hypot(x - mid * math.cos(end), y - mid * math.sin(end)) <= 0.14:
            return True
    return False


def play(x, y):
    # A rounded screen with a play triangle cut out of it.
    bx, by, rr = 0.9, 0.66, 0.22
    qx, qy = max(abs(x) - (bx - rr), 0), max(abs(y) - (by - rr), 0)
    if math.hypot(qx, qy) > rr:
        return False
    return not in_polygon(x, y, [(-0.26, 0.36), (-0.26, -0.36), (0.42, 0.0)])


def trophy(x, y):
    cup = y >= -0.05 and y <= 0.8 and abs(x) <= 0.5 * (0.45 + 0.55 * (y + 0.05) / 0.85) + 0.12
    handle = 0.12 <= math.hypot(abs(x) - 0.56, y - 0.45) <= 0.26 and abs(x) > 0.56
    stem = -0.45 <= y < -0.05 and abs(x) <= 0.12
    base = -0.85 <= y < -0.45 and abs(x) <= 0.48
    return cup or handle or stem or base


def lock(x, y):
    body = -0.9 <= y <= 0.05 and abs(x) <= 0.72
    arch = y > 0.05 and 0.30 <= math.hypot(x, y - 0.05) <= 0.54
    hole = math.hypot(x, y + 0.32) <= 0.15 or (abs(x) <= 0.07 and -0.68 <= y <= -0.32)
    return (body and not hole) or arch


def capsule(x, y, ax, ay, bx, by, r):
    """Signed distance to a segment from (ax, ay) to (bx, by) thickened by r."""
    px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
    t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - dx * t, py - dy * t) - r


def rounded_box(x, y, cx, cy, hw, hh, r):
    qx, qy = abs(x - cx) - (hw - r), abs(y - cy) - (hh - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


# The tutorial's pointing hand: the index finger straight up, its tip at FINGER_TIP, the other
# fingers folded over the palm and the thumb along its left side.
FINGER_TIP = (-0.30, 0.92)


def hand_distance(x, y):
    tx, ty = FINGER_TIP
    r = 0.15
    d = capsule(x, y, tx, ty - r, tx, -0.05, r)
    d = min(d, rounded_box(x, y, 0.05, -0.42, 0.50, 0.46, 0.24))
    for cx, cy in ((0.0, 0.02), (0.22, -0.01), (0.42, -0.06)):
        d = min(d, capsule(x, y, cx, cy, cx, cy - 0.2, 0.13))
    d = min(d, capsule(x, y, -0.42, -0.30, -0.70, 0.02, 0.12))
    return d


def hand(x, y):
    return hand_distance(x, y) <= 0


def hand_edge(x, y):
    # The same hand grown all round: drawn dark behind it, it outlines the hand on any background.
    return hand_distance(x, y) <= 0.07


SPRITES = {"star.png": star, "spinner.png": spinner, "play.png": play, "trophy.png": trophy, "lock.png": lock,
           "hand.png": hand, "hand_edge.png": hand_edge}


def pipe_flow():
    """The pipe's flowing light: bright bands of light across the flow (v runs along it), each with
    a white core fading to clear at its edges, over a faint glow; tinted by the material."""
    w, h, bands = 32, 128, 4
    rgba = bytearray(w * h * 4)
    for py in range(h):
        v = (py + 0.5) / h * bands % 1.0
        band = max(0.0, 1 - abs(v - 0.5) / 0.32)
        core = band * band * (3 - 2 * band)
        for px in range(w):
            u = (px + 0.5) / w * 2 - 1
            across = 1 - 0.35 * u * u  # brighter along the middle of the pipe
            a = round(255 * min(1.0, (0.30 + 0.70 * core) * across))
            i = (py * w + px) * 4
            rgba[i:i + 4] = bytes((255, 255, 255, a))
    return png(w, h, rgba)


# Textures of board objects, next to the screens' sprites' folder.
BOARD_OUT = os.path.normpath(os.path.join(OUT, ".."))
BOARD_TEXTURES = {"pipe_flow.png": pipe_flow}


def main():
    files = {os.path.join(OUT, name): raster(shape) for name, shape in SPRITES.items()}
    files.update({os.path.join(BOARD_OUT, name): make() for name, make in BOARD_TEXTURES.items()})
    return write_or_check(files, "tools/gen_ui_sprites.py")


if __name__ == "__main__":
    sys.exit(main())
