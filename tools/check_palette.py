#!/usr/bin/env python3
"""Checks that the block colours stay apart for players with a colour-vision deficiency.

    tools/check_palette.py            # prints the table and fails when a pair is too close
    tools/check_palette.py --selftest # checks the colour maths against published figures

The block colours are the ones tools/gen_board_scene.py writes into the board. For normal vision
and for simulated protanopia, deuteranopia and tritanopia (Machado, Oliveira and Fernandes 2009,
full severity, applied to linear RGB) it measures the CIEDE2000 difference between blocks whose
values are one or two doublings apart: a merge pair and its result, and the values a player
sorts between while placing. Each state a block is drawn in is checked on its own (lit while it
earns, dimmed while it does not). A pair closer than the threshold fails.

It also checks the board's block templates: every one prints its value, and the print stands
out from what is behind it (a WCAG contrast ratio of at least 3, the figure for large text) in
every vision and state, so a value the colour cannot tell is always readable. Behind the print is
its tile, or its outline laid over the tile when the outline is at least 5 % of the font size.
"""

import json
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)
sys.path.insert(0, HERE)

# Below about 10 two flat patches read as "nearly the same colour" at a glance; blocks are small
# and lit, so neighbours must stay well clear of it.
THRESHOLD_ONE_STEP = 12.0  # a merge pair and its result
THRESHOLD_TWO_STEPS = 8.0  # values two doublings apart
MIN_LABEL_CONTRAST = 3.0
# An outline at least this share of the font size is thick enough to be the print's background.
MIN_OUTLINE_SHARE = 0.05

# Machado et al. 2009, severity 1.0; rows act on linear RGB column vectors.
DEFICIENCIES = {
    "normal": ((1, 0, 0), (0, 1, 0), (0, 0, 1)),
    "protanopia": ((0.152286, 1.052583, -0.204868),
                   (0.114503, 0.786281, 0.099216),
                   (-0.003882, -0.048116, 1.051998)),
    "deuteranopia": ((0.367322, 0.860646, -0.227968),
                     (0.280085, 0.672501, 0.047413),
                     (-0.011820, 0.042940, 0.968881)),
    "tritanopia": ((1.255528, -0.076749, -0.178779),
                   (-0.078411, 0.930809, 0.147602),
                   (0.004733, 0.691367, 0.303900)),
}


def to_linear(c):
    return c / 12.92 if c <= 0.04045 else ((c + 0.055) / 1.055) ** 2.4


def to_srgb(c):
    c = min(1.0, max(0.0, c))
    return 12.92 * c if c <= 0.0031308 else 1.055 * c ** (1 / 2.4) - 0.055


def simulate(rgb, deficiency):
    """An sRGB colour (0..1) as seen with the deficiency, back in sRGB."""
    m = DEFICIENCIES[deficiency]
    lin = [to_linear(c) for c in rgb]
    return tuple(to_srgb(sum(m[i][j] * lin[j] for j in range(3))) for i in range(3))


def srgb_to_lab(rgb):
    r, g, b = (to_linear(c) for c in rgb)
    x = 0.4124564 * r + 0.3575761 * g + 0.1804375 * b
    y = 0.2126729 * r + 0.7151522 * g + 0.0721750 * b
    z = 0.0193339 * r + 0.1191920 * g + 0.9503041 * b
    xn, yn, zn = 0.95047, 1.0, 1.08883  # D65

    def f(t):
        return t ** (1 / 3) if t > (6 / 29) ** 3 else t / (3 * (6 / 29) ** 2) + 4 / 29

    fx, fy, fz = f(x / xn), f(y / yn), f(z / zn)
    return (116 * fy - 16, 500 * (fx - fy), 200 * (fy - fz))


def ciede2000(lab1, lab2):
    l1, a1, b1 = lab1
    l2, a2, b2 = lab2
    c1, c2 = math.hypot(a1, b1), math.hypot(a2, b2)
    cbar7 = ((c1 + c2) / 2) ** 7
    g = 0.5 * (1 - math.sqrt(cbar7 / (cbar7 + 25 ** 7)))
    a1p, a2p = (1 + g) * a1, (1 + g) * a2
    c1p, c2p = math.hypot(a1p, b1), math.hypot(a2p, b2)
    h1p = math.degrees(math.atan2(b1, a1p)) % 360 if c1p else 0.0
    h2p = math.degrees(math.atan2(b2, a2p)) % 360 if c2p else 0.0
    dlp = l2 - l1
    dcp = c2p - c1p
    if c1p * c2p == 0:
        dhp = 0.0
    elif abs(h2p - h1p) <= 180:
        dhp = h2p - h1p
    elif h2p - h1p > 180:
        dhp = h2p - h1p - 360
    else:
        dhp = h2p - h1p + 360
    dHp = 2 * math.sqrt(c1p * c2p) * math.sin(math.radians(dhp / 2))
    lbar = (l1 + l2) / 2
    cbarp = (c1p + c2p) / 2
    if c1p * c2p == 0:
        hbarp = h1p + h2p
    elif abs(h1p - h2p) <= 180:
        hbarp = (h1p + h2p) / 2
    elif h1p + h2p < 360:
        hbarp = (h1p + h2p + 360) / 2
    else:
        hbarp = (h1p + h2p - 360) / 2
    t = (1 - 0.17 * math.cos(math.radians(hbarp - 30)) + 0.24 * math.cos(math.radians(2 * hbarp))
         + 0.32 * math.cos(math.radians(3 * hbarp + 6)) - 0.20 * math.cos(math.radians(4 * hbarp - 63)))
    dtheta = 30 * math.exp(-(((hbarp - 275) / 25) ** 2))
    cbarp7 = cbarp ** 7
    rc = 2 * math.sqrt(cbarp7 / (cbarp7 + 25 ** 7))
    sl = 1 + 0.015 * (lbar - 50) ** 2 / math.sqrt(20 + (lbar - 50) ** 2)
    sc = 1 + 0.045 * cbarp
    sh = 1 + 0.015 * cbarp * t
    rt = -math.sin(math.radians(2 * dtheta)) * rc
    return math.sqrt((dlp / sl) ** 2 + (dcp / sc) ** 2 + (dHp / sh) ** 2
                     + rt * (dcp / sc) * (dHp / sh))


def relative_luminance(rgb):
    r, g, b = (to_linear(c) for c in rgb)
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(rgb1, rgb2):
    hi, lo = sorted((relative_luminance(rgb1), relative_luminance(rgb2)), reverse=True)
    return (hi + 0.05) / (lo + 0.05)


def selftest():
    # CIEDE2000 pairs from Sharma, Wu and Dalal (2005), with their published differences; the
    # simulation of a grey must stay grey, and pure red must lose most of its red for a protanope.
    pairs = [
        ((50.0, 2.6772, -79.7751), (50.0, 0.0, -82.7485), 2.0425),
        ((50.0, -1.3802, -84.2814), (50.0, 0.0, -82.7485), 1.0000),
        ((50.0, 0.0, 0.0), (50.0, -1.0, 2.0), 2.3669),
        ((50.0, 2.49, -0.001), (50.0, -2.49, 0.0011), 7.2195),
        ((60.2574, -34.0099, 36.2677), (60.4626, -34.1751, 39.4387), 1.2644),
        ((22.7233, 20.0904, -46.6940), (23.0331, 14.9730, -42.5619), 2.0373),
        ((2.0776, 0.0795, -1.1350), (0.9033, -0.0636, -0.5514), 0.9082),
    ]
    failures = []
    for lab1, lab2, want in pairs:
        got = ciede2000(lab1, lab2)
        if abs(got - want) > 1e-4:
            failures.append(f"CIEDE2000 {lab1} {lab2}: {got:.4f}, expected {want:.4f}")
    lab_white = srgb_to_lab((1, 1, 1))
    if abs(lab_white[0] - 100) > 0.01 or abs(lab_white[1]) > 0.01 or abs(lab_white[2]) > 0.01:
        failures.append(f"white in Lab: {lab_white}")
    for name in DEFICIENCIES:
        grey = simulate((0.5, 0.5, 0.5), name)
        if max(abs(c - 0.5) for c in grey) > 1e-3:
            failures.append(f"{name} moves grey to {grey}")
    red = simulate((1, 0, 0), "protanopia")
    if not (red[0] < 0.5 and abs(red[0] - red[1]) < 0.15):
        failures.append(f"protanopia keeps red as {red}")
    for f in failures:
        print(f, file=sys.stderr)
    print("selftest: " + ("ok" if not failures else f"{len(failures)} failed"))
    return 1 if failures else 0


def hexof(rgb):
    return "#" + "".join(f"{round(c * 255):02X}" for c in rgb)


def palette_states():
    """(state name, {value: sRGB colour as drawn}) for each way a block is drawn."""
    import gen_board_scene as board

    dim = board.MATERIALS["block_disable"]["color"][:3]
    lit = {v: tuple(t) for v, t in board.BLOCK_TINTS.items()}
    dimmed = {v: tuple(c * d for c, d in zip(t, dim)) for v, t in lit.items()}
    return [("earning", lit), ("not earning", dimmed)], board


def check_pairs(states):
    failures = []
    lines = []
    for state, colours in states:
        values = sorted(colours)
        lines.append(f"{state}: CIEDE2000 between values one (two) doublings apart")
        lines.append("  pair        " + "".join(f"{d:>20}" for d in DEFICIENCIES))
        for i, v in enumerate(values):
            row = []
            for d in DEFICIENCIES:
                cells = []
                for step, limit in ((1, THRESHOLD_ONE_STEP), (2, THRESHOLD_TWO_STEPS)):
                    if i + step >= len(values):
                        cells.append("   -")
                        continue
                    w = values[i + step]
                    de = ciede2000(srgb_to_lab(simulate(colours[v], d)),
                                   srgb_to_lab(simulate(colours[w], d)))
                    mark = " "
                    if de < limit:
                        mark = "!"
                        failures.append(f"{state}, {d}: {v} and {w} differ by {de:.1f} "
                                        f"(at least {limit:g} needed)")
                    cells.append(f"{de:5.1f}{mark}")
                row.append(f"{cells[0]} ({cells[1].strip():>6})")
            lines.append(f"  {v:>4}-{values[i + 1] if i + 1 < len(values) else '':<6}" +
                         "".join(f"{c:>20}" for c in row))
    return lines, failures


def check_labels(states, board):
    """Every block template prints its value, readable on its tile in every state and vision."""
    failures = []
    with open(os.path.join(ROOT, board.OUT), encoding="utf-8") as f:
        scene = json.load(f)

    def find(obj, name):
        if obj.get("name") == name:
            return obj
        for child in obj.get("children", []):
            hit = find(child, name)
            if hit:
                return hit
        return None

    templates = None
    for root in scene["objects"]:
        templates = templates or find(root, "Block")
    if templates is None:
        return ["the board has no block templates"]
    seen = set()
    for block in templates.get("children", []):
        value = int(block["name"])
        seen.add(value)
        label = find(block, "Value")
        texts = [c for c in (label or {}).get("components", []) if c.get("type") == "Text"]
        if not texts or texts[0].get("text") != str(value) or label.get("active", True) is False:
            failures.append(f"block {value} does not print its value")
            continue
        t = texts[0]
        ink = tuple(t.get("color", [1, 1, 1, 1])[:3])
        edge = t.get("outlineColor", [0, 0, 0, 0.6])
        edged = t.get("outlineWidth", 0) >= MIN_OUTLINE_SHARE * t.get("fontSize", 40)
        for state, colours in states:
            tile = colours[value]
            # A wide enough edge is what the print stands on: the outline over the tile.
            ground = tuple(edge[3] * e + (1 - edge[3]) * c for e, c in zip(edge, tile)) if edged else tile
            for d in DEFICIENCIES:
                ratio = contrast(simulate(ink, d), simulate(ground, d))
                if ratio < MIN_LABEL_CONTRAST:
                    failures.append(f"block {value}'s value {hexof(ink)} on {hexof(colours[value])} "
                                    f"({state}, {d}): contrast {ratio:.2f}, at least "
                                    f"{MIN_LABEL_CONTRAST:g} needed")
    for value in sorted(set(states[0][1]) - seen):
        failures.append(f"block {value} has no template")
    return failures


def main():
    if "--selftest" in sys.argv[1:]:
        return selftest()
    states, board = palette_states()
    lines, failures = check_pairs(states)
    failures += check_labels(states, board)
    print("\n".join(lines))
    print(f"thresholds: one doubling apart {THRESHOLD_ONE_STEP:g}, two {THRESHOLD_TWO_STEPS:g}; "
          f"value print contrast {MIN_LABEL_CONTRAST:g}")
    for f in failures:
        print("FAIL " + f, file=sys.stderr)
    print("palette: " + ("ok" if not failures else f"{len(failures)} problems"))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
