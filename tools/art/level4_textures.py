#!/usr/bin/env python3
"""Draws level4's surfaces: a cold stair tower at night.

level4.png holds the eight bands of world_nm (see world_textures.py) in
blue-grey stone, slate flagstones, tarred beams and black iron;
level4_flame.png is a torch flame for an additive billboard, drawn upside
down because a sprite's v runs from its bottom up.
Run from the repository's root; the PNGs go to content/textures. Seeded, so
every run writes the same files."""
import math

from world_textures import (BAND_FUNCS, OUT, S, build_band, colour_rows, fbm,
                            write_png)

# Surface, gap and trim colour, shade spread and grain, band by band.
PALETTE = [
    ((112, 122, 142), (38, 42, 56), (136, 146, 166), 16, 22),   # stone blocks
    ((92, 100, 116), (30, 33, 44), (92, 100, 116), 18, 20),     # flagstones
    ((78, 66, 58), (28, 22, 20), (70, 74, 82), 14, 26),         # beams
    ((84, 92, 104), (30, 32, 38), (124, 104, 72), 12, 14),      # iron plates
    ((96, 102, 112), (34, 36, 42), (130, 136, 146), 6, 12),     # tread plate
    ((128, 104, 76), (50, 38, 26), (76, 78, 84), 20, 24),       # crate side
    ((124, 132, 150), (50, 54, 66), (148, 156, 176), 0, 18),    # pillar
    ((86, 96, 118), (50, 54, 64), (86, 96, 118), 18, 18),       # bricks
]

FLAME_W, FLAME_H = 32, 64


def flame_rows():
    """A tongue of fire on black: white-yellow at its root, red at its tip.
    Row 0 is the root (the sprite's bottom)."""
    rows = []
    for y in range(FLAME_H):
        t = y / (FLAME_H - 1)          # 0 at the root, 1 at the tip
        half = (FLAME_W * 0.42) * (1 - t) ** 0.7 * (0.55 + 0.45 * math.sin(min(1.0, t * 3) * math.pi / 2))
        sway = (fbm(0, y * 2, 131, (16, 8)) - 0.5) * 6 * t
        row = []
        for x in range(FLAME_W):
            d = abs(x + 0.5 - FLAME_W / 2 - sway)
            if half <= 0.01 or d >= half:
                row.append((0, 0, 0))
                continue
            k = (1 - d / half) ** 1.2 * (1 - t) ** 0.5
            k *= 0.8 + 0.4 * fbm(x, y, 137, (8, 4))
            k = min(1.0, k)
            r = 255 * min(1.0, k * 1.6)
            g = 255 * min(1.0, k * k * 1.5)
            b = 255 * max(0.0, k - 0.75) * 2.5
            row.append((r, g, b))
        rows.append(row)
    return rows


def main():
    rows = []
    for func, palette in zip(BAND_FUNCS, PALETTE):
        rows.extend(colour_rows(build_band(func), palette))
    write_png(OUT + "level4.png", S, S * len(PALETTE), rows)
    write_png(OUT + "level4_flame.png", FLAME_W, FLAME_H, flame_rows())


if __name__ == "__main__":
    main()
