#!/usr/bin/env python3
"""Draws level9's colours (The Green Cellar) over the bands of world_nm.

Damp, moss-stained brick walls, slimy slate flagstones, rotten planks
overhead, verdigris copper plates and pale green stone pillars: the same
eight bands as every level (see world_textures.py), in the cellar's
palette. Run from the repository's root; writes content/textures/level9.png.
Seeded, so every run writes the same file."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import world_textures as wt  # noqa: E402

# Per band: surface colour, gap colour, trim colour, shade spread, grain
# strength (as in world_textures.PALETTES).
LEVEL9 = [
    ((110, 128, 96), (36, 52, 34), (128, 150, 110), 18, 28),   # mossy stone blocks
    ((84, 100, 88), (26, 40, 30), (84, 100, 88), 16, 26),      # wet slate flagstones
    ((88, 80, 52), (30, 30, 18), (60, 70, 58), 16, 30),        # rotten planks
    ((90, 140, 116), (30, 50, 40), (150, 130, 80), 14, 18),    # verdigris plates
    ((96, 104, 88), (34, 40, 32), (130, 140, 118), 8, 14),     # grimy tread plate
    ((120, 110, 66), (44, 40, 22), (70, 78, 66), 22, 26),      # swollen crate wood
    ((136, 156, 120), (56, 70, 50), (152, 172, 134), 0, 22),   # pale green pillars
    ((112, 92, 62), (70, 112, 60), (112, 92, 62), 22, 24),     # damp brick, mossy mortar
]


def main():
    bands = [wt.build_band(f) for f in wt.BAND_FUNCS]
    rows = []
    for band, palette in zip(bands, LEVEL9):
        rows.extend(wt.colour_rows(band, palette))
    wt.write_png(wt.OUT + "level9.png", wt.S, wt.S * wt.BANDS, rows)


if __name__ == "__main__":
    main()
