#!/usr/bin/env python3
"""Draws speaker_portrait.png, the face in level2's opening pane: a trooper
in a dark helmet with a lit visor, head and shoulders against a dim blue
field; and speaker_back.png, the pane's dark plate with a teal rim. Stored
upside down, as widgets count v from the bottom. Run from the repository's
root; seeded."""
import math
import sys

sys.path.insert(0, "tools/art")
from world_textures import write_png, hash2  # noqa: E402

W, H = 64, 64


def inside_ellipse(x, y, cx, cy, rx, ry):
    return ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2 <= 1.0


def pixel(x, y):
    n = 0.92 + 0.08 * hash2(x, y, 11)
    # Shoulders: a wide dark-olive arc at the bottom.
    if inside_ellipse(x, y, 32, 70, 34, 22):
        return (70 * n, 78 * n, 52 * n)
    # Neck.
    if 26 <= x <= 38 and 40 <= y <= 52:
        return (150 * n, 112 * n, 88 * n)
    # Helmet shell over the head, with a rim.
    if inside_ellipse(x, y, 32, 26, 19, 20) and y <= 27:
        rim = 1.25 if y >= 24 else 1.0
        return (58 * n * rim, 66 * n * rim, 46 * n * rim)
    # Face.
    if inside_ellipse(x, y, 32, 32, 14, 15):
        # The visor's glowing band across the eyes.
        if 27 <= y <= 31:
            glow = 0.7 + 0.3 * math.sin((x - 18) / 28.0 * math.pi)
            return (90 * glow, 220 * glow, 235 * glow)
        shade = 1.0 - 0.25 * abs(x - 32) / 14.0
        if 38 <= y <= 39 and 27 <= x <= 37:  # the mouth
            return (90 * n, 52 * n, 48 * n)
        return (172 * shade * n, 128 * shade * n, 100 * shade * n)
    # The field behind: dim blue, lighter towards the top.
    t = y / (H - 1)
    return ((28 - 10 * t) * n, (40 - 12 * t) * n, (72 - 20 * t) * n)


def plate(x, y, size=32):
    edge = min(x, y, size - 1 - x, size - 1 - y)
    if edge < 2:
        return (30, 140, 140)
    n = 0.94 + 0.06 * hash2(x, y, 12)
    return (16 * n, 22 * n, 34 * n)


def main():
    rows = [[pixel(x, y) for x in range(W)] for y in range(H)]
    rows.reverse()  # widgets read the image bottom row first
    write_png("content/textures/speaker_portrait.png", W, H, rows)
    write_png("content/textures/speaker_back.png", 32, 32, [[plate(x, y) for x in range(32)] for y in range(32)])


if __name__ == "__main__":
    main()
