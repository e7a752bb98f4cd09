#!/usr/bin/env python3
"""Draws the Ember Vault's surfaces.

level5.png is the vault's colours over the shared relief (world_nm), band
for band as world_textures.py lays them out: black basalt whose joints glow
with the heat behind them, charred planks, bronze plates, cinder bricks.
level5_lava.png is the molten flow of its channels; it repeats both ways, so
a sheet can scroll it along its length without a seam.
Run from the repository's root; the PNGs go to content/textures. Seeded, so
every run writes the same files."""
import math

from world_textures import BAND_FUNCS, OUT, S, build_band, colour_rows, write_png

# Per band: surface colour, gap colour, trim colour, shade spread, grain.
PALETTE = [
    ((74, 60, 56), (236, 112, 36), (112, 84, 70), 14, 20),      # basalt blocks, glowing joints
    ((96, 76, 66), (208, 92, 28), (96, 76, 66), 16, 22),        # scorched flagstones
    ((84, 52, 34), (36, 18, 10), (72, 66, 66), 16, 28),         # charred planks, iron straps
    ((150, 96, 56), (52, 30, 20), (210, 156, 84), 12, 16),      # bronze plates
    ((108, 84, 70), (40, 28, 24), (168, 120, 80), 8, 12),       # tread plate
    ((150, 96, 52), (64, 40, 22), (84, 76, 72), 20, 24),        # crate side
    ((118, 72, 54), (52, 30, 24), (196, 132, 72), 0, 20),       # pillar
    ((132, 52, 34), (204, 100, 40), (132, 52, 34), 18, 20),     # cinder bricks, hot mortar
]

LAVA = 128


def wave(x, y, fx, fy, phase):
    """A sine that repeats across the image, fx and fy whole turns."""
    return math.sin(2 * math.pi * (fx * x + fy * y) / LAVA + phase)


def lava_heat(x, y):
    # Whole-number frequencies keep every layer seamless on both axes; the
    # inner wave bends the flow lines so they read as molten rock.
    bend = 0.8 * wave(x, y, 1, 2, 0.4) + 0.5 * wave(x, y, 3, -1, 1.9)
    h = (0.45 * wave(x, y + 6 * bend, 2, 3, 0.0) + 0.3 * wave(x + 5 * bend, y, -3, 5, 2.1)
         + 0.2 * wave(x, y, 7, 4, 4.0) + 0.12 * wave(x, y, -9, 11, 0.7))
    return max(0.0, min(1.0, 0.5 + 0.5 * h))


def lava_colour(h):
    # Dark crust, red, orange, then yellow-white where it runs hottest.
    stops = [(0.0, (70, 12, 4)), (0.35, (168, 34, 8)), (0.6, (238, 104, 20)), (0.85, (255, 196, 64)),
             (1.0, (255, 236, 150))]
    for (h0, c0), (h1, c1) in zip(stops, stops[1:]):
        if h <= h1:
            t = (h - h0) / (h1 - h0)
            return tuple(4 * round((a + (b - a) * t) / 4) for a, b in zip(c0, c1))
    return stops[-1][1]


def main():
    rows = []
    for func, palette in zip(BAND_FUNCS, PALETTE):
        rows.extend(colour_rows(build_band(func), palette))
    write_png(OUT + "level5.png", S, len(rows), rows)

    lava = [[lava_colour(lava_heat(x, y)) for x in range(LAVA)] for y in range(LAVA)]
    write_png(OUT + "level5_lava.png", LAVA, LAVA, lava)


if __name__ == "__main__":
    main()
