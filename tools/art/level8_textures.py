#!/usr/bin/env python3
"""Draws level8's surfaces: the red mountain's rock and its dusty path.

level8_nm.png is the relief and level8.png the colours, in the eight-band
layout every level uses (see content/levels.md). The first two bands are
the mountain's own: layered cliff rock with cracks, and a path of packed
dust and pebbles; the other six keep the shared relief, coloured in the
mountain's ochre and rust, all graded to the night of the climb. Run from
the repository's root; seeded, so every run writes the same files."""
import math
import sys

sys.path.insert(0, "tools/art")
import world_textures as wt  # noqa: E402

S = wt.S


def band_cliff(x, y):
    """Layered rock: strata across the band, broken by cracks."""
    g = wt.fbm(x, y, 401)
    wave = 3.0 * math.sin(x * 2 * math.pi / S * 2 + 0.7) + 6.0 * (wt.value_noise(x, 0, S, 32, 409) - 0.5)
    layer = (y + wave) / 18.0
    row = int(math.floor(layer))
    f = layer - row
    # A crack wanders down each layer's foot.
    if f > 0.94:
        return 0.1, 1, 0.0, g
    crack = abs(wt.value_noise(x, y, S, 16, 419) - 0.5)
    if crack < 0.012 and wt.hash2(row, 3, 421) > 0.35:
        return 0.15, 1, 0.0, g
    shade = wt.hash2(row, 7, 431) * 2 - 1
    return 0.45 + 0.25 * wt.bevel(min(f, 0.94 - f) * 18, 3) + 0.3 * g, 0, shade, g


def band_path(x, y):
    """Packed dust with pebbles pressed into it."""
    g = wt.fbm(x, y, 503, (16, 8, 4, 2))
    cx, cy = x // 10, y // 10
    px = cx * 10 + 2 + int(wt.hash2(cx, cy, 509) * 6)
    py = cy * 10 + 2 + int(wt.hash2(cx, cy, 521) * 6)
    r = 1.5 + 2.5 * wt.hash2(cx, cy, 523)
    d = math.hypot(x - px, y - py)
    if wt.hash2(cx, cy, 541) > 0.45 and d < r:
        return 0.7 + 0.3 * (1 - d / r), 2, wt.hash2(cx, cy, 547) * 2 - 1, g
    return 0.35 + 0.3 * g, 0, 0.0, g


BAND_FUNCS = [band_cliff, band_path] + wt.BAND_FUNCS[2:]
RELIEF = [3.0, 2.0] + wt.RELIEF[2:]

# Per band: surface, gap, trim colour, shade spread, grain strength.
PALETTE = [
    ((168, 78, 52), (112, 52, 36), (190, 104, 70), 22, 26),     # red cliff rock
    ((178, 120, 72), (90, 55, 35), (130, 96, 80), 10, 26),     # ochre dust, grey pebbles
    ((110, 70, 44), (40, 24, 14), (70, 60, 56), 16, 28),       # weathered posts
    ((120, 96, 84), (44, 34, 30), (160, 110, 64), 12, 16),     # rusted plates
    ((112, 96, 88), (40, 32, 28), (150, 130, 112), 8, 12),     # worn tread
    ((170, 120, 70), (64, 42, 24), (84, 76, 72), 22, 26),      # crates
    ((182, 110, 78), (70, 38, 28), (204, 140, 100), 0, 20),    # standing stones
    ((158, 76, 52), (84, 56, 44), (158, 76, 52), 22, 20),      # ruined brick
]


# The climb is by night: every colour is darkened and cooled, as under the
# moon, keeping the rock's red.
NIGHT = (0.62, 0.56, 0.74)


def main():
    bands = [wt.build_band(f) for f in BAND_FUNCS]
    nm, colour = [], []
    for band, relief, palette in zip(bands, RELIEF, PALETTE):
        nm.extend(wt.normal_rows(band, relief))
        colour.extend([[tuple(c * k for c, k in zip(texel, NIGHT)) + tuple(texel[3:]) for texel in row]
                       for row in wt.colour_rows(band, palette)])
    wt.write_png("content/textures/level8_nm.png", S, S * wt.BANDS, nm)
    wt.write_png("content/textures/level8.png", S, S * wt.BANDS, colour)


if __name__ == "__main__":
    main()
