#!/usr/bin/env python3
"""Draws the Quiet Works' own images.

level7.png is the works' colours and level7_nm.png its relief, in the eight
bands of content/levels.md: soot-black brick, cast-iron flagstones, charred
beams, rusted plates, a worn tread-plate floor, crate side, scorched pillars
and fire-stained brick. The relief is the shared one (world_nm) but for the
floor: one seamless sheet of tread plate, with no plate joints, whose
joint at the band's middle would run as a dark line up the hall's middle.
level7_flash.png is the muzzle flash of the held guns, a white-hot star
fading to orange on black (drawn added to the view, so black is nothing).
Run from the repository's root; seeded, so every run writes the same files."""
import math

from world_textures import (BAND_FUNCS, OUT, RELIEF, S, build_band, colour_rows, fbm, normal_rows,
                            write_png)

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


def band_tread_sheet(x, y):
    """The tread plate's raised diamonds, staggered, without plate joints."""
    cx, cy = x % 16, y % 16
    dx, dy = abs(cx - 8), abs(cy - 8)
    on = (x // 16 + y // 16) % 2 and abs(dx - dy) < 2 and 2 < dx + dy < 12
    g = fbm(x, y, 53, (8, 4))
    return (0.8, 2, 0.0, g) if on else (0.5, 0, 0.0, g)


FLOOR = 4
WORKS_BANDS = BAND_FUNCS[:FLOOR] + [band_tread_sheet] + BAND_FUNCS[FLOOR + 1:]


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
    rows, nm = [], []
    for func, palette, relief in zip(WORKS_BANDS, PALETTE, RELIEF):
        band = build_band(func)
        rows.extend(colour_rows(band, palette))
        nm.extend(normal_rows(band, relief))
    write_png(OUT + "level7.png", S, S * len(WORKS_BANDS), rows)
    write_png(OUT + "level7_nm.png", S, S * len(WORKS_BANDS), nm)
    write_png(OUT + "level7_flash.png", 32, 32, flash_rows(32))


if __name__ == "__main__":
    main()
