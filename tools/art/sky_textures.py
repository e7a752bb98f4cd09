#!/usr/bin/env python3
"""Draws sky_hell.png, the burning sky over the fifth and sixth levels: a
gradient from a smoky black-red overhead to an ember glow at the horizon,
with faint bands of smoke; and sky_night.png, the night over the eighth
level's red mountain: deep blue-black overhead, a dull red-violet haze of
the mountain's dust low at the horizon. Run from the repository's root;
seeded."""
import math
import sys

sys.path.insert(0, "tools/art")
from world_textures import write_png, hash2  # noqa: E402

W, H = 16, 128


def night():
    rows = []
    for y in range(H):
        t = y / (H - 1)                      # 0 at the top of the dome, 1 at the horizon
        haze = t ** 3.0
        row = []
        for x in range(W):
            n = 0.96 + 0.04 * hash2(x, y, 11)
            r = (4 + 44 * haze) * n
            g = (6 + 14 * haze) * n
            b = (18 + 22 * haze) * n
            row.append((r, g, b))
        rows.append(row)
    write_png("content/textures/sky_night.png", W, H, rows)


def main():
    rows = []
    for y in range(H):
        t = y / (H - 1)                      # 0 at the top of the dome, 1 at the horizon
        glow = t ** 2.2
        smoke = 0.85 + 0.15 * math.sin(t * 23.0 + 1.3) * (1.0 - t)
        row = []
        for x in range(W):
            n = 0.94 + 0.06 * hash2(x, y, 7)
            r = (34 + 210 * glow) * smoke * n
            g = (10 + 92 * glow ** 1.6) * smoke * n
            b = (12 + 18 * glow) * smoke * n
            row.append((r, g, b))
        rows.append(row)
    write_png("content/textures/sky_hell.png", W, H, rows)
    night()


if __name__ == "__main__":
    main()
