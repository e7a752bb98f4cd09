#!/usr/bin/env python3
"""Draws level6's surfaces: a burnt-out choir of ash-grey stone and charred
wood, drawn with two images multiplied together (no normal map, so the
relief's light is drawn into the colours).

level6.png is the colour of the eight bands of world_textures.py, lit from
above by their own relief. level6_soot.png, over the same layout, is the
soot and the ember light: walls blacken toward the top where the smoke
rose and warm to orange at their feet; floors and beams carry soot
patches and glowing cracks.

Run from the repository's root; the PNGs go to content/textures. Seeded, so
every run writes the same files."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import world_textures as wt  # noqa: E402

S = wt.S

# Per band: surface colour, gap colour, trim colour, shade spread, grain
# (as world_textures.py). Ash-grey stone, sooty flagstones, charred oak,
# blackened iron, scorched brick.
PALETTE = [
    ((168, 160, 152), (70, 62, 58), (190, 180, 170), 16, 22),
    ((140, 132, 126), (52, 44, 40), (140, 132, 126), 18, 24),
    ((88, 62, 46), (28, 20, 16), (70, 62, 60), 18, 34),
    ((110, 106, 104), (40, 36, 34), (160, 110, 70), 12, 16),
    ((112, 108, 104), (40, 38, 36), (150, 144, 136), 8, 12),
    ((150, 112, 72), (60, 40, 24), (80, 74, 72), 22, 26),
    ((176, 164, 150), (72, 64, 58), (196, 184, 168), 0, 20),
    ((150, 84, 62), (72, 58, 50), (150, 84, 62), 20, 20),
]

# Which bands stand upright (v runs down the wall) and which lie flat.
WALLS = {0, 6, 7}
FLOORS = {1, 4}

# The light over the relief: from above and a little to the left, as the
# fire that gutted the place no longer burns but the sky does.
LIGHT = (-0.35, -0.55, 0.76)


def lit_rows(band, palette, relief):
    colours = wt.colour_rows(band, palette)
    n = math.sqrt(sum(c * c for c in LIGHT))
    lx, ly, lz = (c / n for c in LIGHT)
    rows = []
    for y in range(S):
        row = []
        for x in range(S):
            hl, hr = band[y][(x - 1) % S][0], band[y][(x + 1) % S][0]
            hu, hd = band[max(0, y - 1)][x][0], band[min(S - 1, y + 1)][x][0]
            nx, ny, nz = -(hr - hl) * relief, -(hd - hu) * relief, 1.0
            m = math.sqrt(nx * nx + ny * ny + nz * nz)
            d = max(0.0, (nx * lx + ny * ly + nz * lz) / m)
            k = 0.45 + 0.75 * d
            row.append(tuple(min(255, 4 * round(c * k / 4)) for c in colours[y][x]))
        rows.append(row)
    return rows


def soot_rows(index, seed):
    rows = []
    for y in range(S):
        row = []
        for x in range(S):
            patch = wt.fbm(x, y, seed, cells=(32, 16, 8))
            # Thin glowing seams where the noise crosses a level line.
            seam = abs(wt.value_noise(x, y, S, 16, seed + 7) - 0.5)
            glow = max(0.0, 1.0 - seam / 0.03)
            if index in WALLS:
                up = 1.0 - y / (S - 1)          # 1 at the top of the wall
                dark = 0.35 + 0.65 * (1.0 - up) ** 0.8
                warm = max(0.0, (y / (S - 1) - 0.7) / 0.3)
            elif index in FLOORS:
                dark, warm = 0.85, 0.0
            else:
                dark, warm = 0.8, 0.0
            dark *= 0.7 + 0.3 * patch
            r = dark * (200 + 55 * warm)
            g = dark * (196 + 10 * warm)
            b = dark * (190 - 60 * warm)
            if index in FLOORS or index == 2:
                g_r = 255 * glow * 0.9
                r, g, b = max(r, g_r), max(g, g_r * 0.45), max(b, g_r * 0.12)
            row.append((min(255, 4 * round(r / 4)), min(255, 4 * round(g / 4)), min(255, 4 * round(b / 4))))
        rows.append(row)
    return rows


def main():
    bands = [wt.build_band(f) for f in wt.BAND_FUNCS]
    colour, soot = [], []
    for i, (band, palette, relief) in enumerate(zip(bands, PALETTE, wt.RELIEF)):
        colour.extend(lit_rows(band, palette, relief))
        soot.extend(soot_rows(i, 600 + i))
    wt.write_png(wt.OUT + "level6.png", S, S * wt.BANDS, colour)
    wt.write_png(wt.OUT + "level6_soot.png", S, S * wt.BANDS, soot)


if __name__ == "__main__":
    main()
