#!/usr/bin/env python3
"""Draws the Quiet Works' own images.

level7.png is the works' colours over the shared relief world_nm (the eight
bands of content/levels.md): soot-black brick, cast-iron flagstones, charred
beams, rusted plates, a worn tread-plate floor, crate side, scorched pillars
and fire-stained brick.
level7_flash.png is the muzzle flash of the held guns, a white-hot star
fading to orange on black (drawn added to the view, so black is nothing).
Run from the repository's root; seeded, so every run writes the same files."""
import math

from world_textures import BAND_FUNCS, OUT, S, build_band, colour_rows, write_png

# Per band: surface colour, gap colour, trim colour, shade spread, grain.
PALETTE = [
    ((105, 78, 62), (30, 22, 18), (135, 95, 60), 20, 26),
    ((88, 84, 82), (26, 22, 20), (88, 84, 82), 16, 24),
    ((70, 48, 34), (22, 15, 10), (55, 50, 48), 16, 30),
    ((140, 82, 48), (38, 24, 16), (175, 120, 60), 18, 30),
    ((96, 90, 86), (30, 28, 26), (150, 120, 90), 8, 16),
    ((150, 105, 65), (55, 36, 20), (80, 72, 68), 22, 26),
    ((120, 78, 56), (40, 26, 20), (170, 110, 60), 0, 24),
    ((128, 62, 40), (52, 40, 34), (128, 62, 40), 22, 22),
]


def flash_rows(size):
    """A six-pointed star with a round core, brightest at the centre."""
    rows = []
    c = (size - 1) / 2.0
    for y in range(size):
        row = []
        for x in range(size):
            dx, dy = (x - c) / c, (y - c) / c
            r = math.hypot(dx, dy)
            a = math.atan2(dy, dx)
            # The rays reach out to the edge; between them only the core shows.
            ray = max(0.0, math.cos(3 * a)) ** 6
            reach = 0.35 + 0.65 * ray
            k = max(0.0, 1.0 - r / reach) if reach > 0 else 0.0
            core = max(0.0, 1.0 - r / 0.3)
            k = min(1.0, k * 0.9 + core)
            row.append((255 * k, (70 + 185 * k * k) * k, (20 + 200 * k ** 4) * k))
        rows.append(row)
    return rows


def main():
    rows = []
    for func, palette in zip(BAND_FUNCS, PALETTE):
        rows.extend(colour_rows(build_band(func), palette))
    write_png(OUT + "level7.png", S, S * len(BAND_FUNCS), rows)
    write_png(OUT + "level7_flash.png", 32, 32, flash_rows(32))


if __name__ == "__main__":
    main()
