#!/usr/bin/env python3
"""Synthesises the game's two sound effects and writes them as 16-bit mono WAV files:

    assets/audio/UIBtnClick.wav   a short, soft tick for every button
    assets/audio/BlockClick.wav   a brighter, slightly longer "tock" with a chime for a tap on the blocks

The output is deterministic (fixed noise seed), so running the script again gives the same bytes.

    tools/gen_ui_sounds.py            # writes both files
    tools/gen_ui_sounds.py --check    # fails when the files on disk differ from what it would write
"""

import io
import math
import os
import random
import struct
import sys
import wave

from generated import write_or_check

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT_DIR = os.path.join(ROOT, "assets", "audio")
RATE = 44100


def envelope(t, attack, decay):
    """Linear attack, then exponential decay with time constant `decay` seconds."""
    if t < attack:
        return t / attack
    return math.exp(-(t - attack) / decay)


def ui_click():
    # A band-limited tick: two close partials around 2 kHz and a pinch of noise, 45 ms.
    rng = random.Random(7)
    n = int(RATE * 0.045)
    out = []
    for i in range(n):
        t = i / RATE
        e = envelope(t, 0.0015, 0.008)
        s = 0.55 * math.sin(2 * math.pi * 1900 * t) + 0.25 * math.sin(2 * math.pi * 2750 * t)
        s += 0.12 * (rng.random() * 2 - 1) * math.exp(-t / 0.003)
        out.append(0.6 * e * s)
    return out


def block_click():
    # A wooden "tock" (a falling low tone) under a short coin-like chime (a fifth), 160 ms.
    n = int(RATE * 0.16)
    out = []
    phase = 0.0
    for i in range(n):
        t = i / RATE
        freq = 420 - 180 * min(1.0, t / 0.03)
        phase += 2 * math.pi * freq / RATE
        tock = math.sin(phase) * envelope(t, 0.001, 0.018)
        chime = (0.5 * math.sin(2 * math.pi * 1318.5 * t) + 0.35 * math.sin(2 * math.pi * 1975.5 * t)) * envelope(
            t, 0.003, 0.045)
        out.append(0.55 * tock + 0.35 * chime)
    return out


def fade_out(samples, ms=4):
    # Ends exactly at silence, so the end of the clip never clicks.
    k = int(RATE * ms / 1000)
    for j in range(k):
        samples[-1 - j] *= j / k
    return samples


def to_wav(samples):
    peak = max(abs(s) for s in samples) or 1.0
    gain = min(1.0, 0.89 / peak)
    frames = b"".join(struct.pack("<h", max(-32767, min(32767, int(round(s * gain * 32767))))) for s in samples)
    buf = io.BytesIO()
    with wave.open(buf, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(frames)
    return buf.getvalue()


def main():
    files = {
        os.path.join(OUT_DIR, "UIBtnClick.wav"): to_wav(fade_out(ui_click())),
        os.path.join(OUT_DIR, "BlockClick.wav"): to_wav(fade_out(block_click())),
    }
    return write_or_check(files, "tools/gen_ui_sounds.py")


if __name__ == "__main__":
    sys.exit(main())
