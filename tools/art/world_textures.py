#!/usr/bin/env python3
"""Draws the levels' surfaces and the props' skins.

world_nm.png is the normal map every level shares; level1.png, level2.png
and level3.png are the levels' colours over the same layout: eight square
bands stacked top to bottom, each a surface that repeats along u and spans
v once (see content/levels.md):

    0 stone blocks   1 flagstones   2 wooden planks   3 riveted plates
    4 tread plate    5 crate side   6 pillar          7 bricks

crate.png is the breakable crate's side, pickups.png the first-aid case and
the ammunition box, weapons.png and nova.png the held weapons' parts.
Run from the repository's root; the PNGs go to content/textures. Seeded, so
every run writes the same files."""
import math
import random
import struct
import zlib

OUT = "content/textures/"
S = 128          # side of a band, in texels
BANDS = 8


def write_png(path, width, height, rows_rgb):
    """rows_rgb: list of rows, each a list of (r, g, b), or of (r, g, b, a)
    for an image with alpha."""
    raw = bytearray()
    for row in rows_rgb:
        raw.append(0)
        for c in row:
            raw.extend(max(0, min(255, int(round(v)))) for v in c)
    kind = 6 if rows_rgb and rows_rgb[0] and len(rows_rgb[0][0]) == 4 else 2

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, kind, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(raw), 9)))
        f.write(chunk(b"IEND", b""))


def hash2(x, y, seed):
    h = (x * 374761393 + y * 668265263 + seed * 2246822519) & 0xFFFFFFFF
    h = ((h ^ (h >> 13)) * 1274126177) & 0xFFFFFFFF
    return ((h ^ (h >> 16)) & 0xFFFF) / 65535.0


def value_noise(x, y, period_x, cell, seed):
    """Smooth noise that repeats every period_x texels along x."""
    cells_x = max(1, period_x // cell)
    fx, fy = x / cell, y / cell
    ix, iy = int(math.floor(fx)), int(math.floor(fy))
    tx, ty = fx - ix, fy - iy
    tx, ty = tx * tx * (3 - 2 * tx), ty * ty * (3 - 2 * ty)

    def at(i, j):
        return hash2(i % cells_x, j, seed)
    a = at(ix, iy) + (at(ix + 1, iy) - at(ix, iy)) * tx
    b = at(ix, iy + 1) + (at(ix + 1, iy + 1) - at(ix, iy + 1)) * tx
    return a + (b - a) * ty


def fbm(x, y, seed, cells=(16, 8, 4)):
    total, weight, amp = 0.0, 0.0, 1.0
    for k, c in enumerate(cells):
        total += amp * value_noise(x, y, S, c, seed + k * 101)
        weight += amp
        amp *= 0.5
    return total / weight


def bevel(d, width):
    """0 at an edge, rising to 1 at `width` texels in."""
    return 1.0 if d >= width else max(0.0, d / width)


# Each band gives, per texel, (height 0..1, part, shade -1..1, grain 0..1).
# part: 0 the surface, 1 the gaps between its pieces, 2 its trim or fittings.

def band_stone_blocks(x, y):
    if y < 12 or y >= S - 12:  # cornice and skirting
        d = min(y, 11 - y) if y < 12 else min(y - (S - 12), S - 1 - y)
        return 0.7 + 0.3 * bevel(d, 3), 2, 0.0, fbm(x, y, 7)
    row = (y - 12) // 26
    ry = (y - 12) % 26
    off = 16 if row % 2 else 0
    col = ((x + off) % S) // 32
    rx = (x + off) % 32
    if rx < 2 or ry < 2:
        return 0.1, 1, 0.0, fbm(x, y, 3)
    d = min(rx - 2, 31 - rx, ry - 2, 25 - ry)
    shade = hash2(col, row, 11) * 2 - 1
    g = fbm(x, y, 5 + row)
    return 0.55 + 0.35 * bevel(d, 3) + 0.1 * g, 0, shade, g


def band_flagstones(x, y):
    row, ry = y // 16, y % 16
    off = 8 if row % 2 else 0
    col, rx = ((x + off) % S) // 16, (x + off) % 16
    if rx < 1 or ry < 1:
        return 0.1, 1, 0.0, 0.5
    d = min(rx - 1, 15 - rx, ry - 1, 15 - ry)
    shade = hash2(col, row, 21) * 2 - 1
    g = fbm(x, y, 23, (8, 4, 2))
    return 0.6 + 0.25 * bevel(d, 2) + 0.15 * g, 0, shade, g


def band_planks(x, y):
    plank, py = y // 16, y % 16
    # Each plank has a joint somewhere along it.
    joint = int(hash2(plank, 0, 31) * S)
    jx = (x - joint) % S
    if py < 1 or jx < 1:
        return 0.15, 1, 0.0, 0.3
    grain = 0.5 + 0.5 * math.sin((py + 3 * value_noise(x, plank * 16, S, 32, 37)) * 1.3 +
                                 6 * value_noise(x, y, S, 64, 41))
    nail = (jx in (4, 5) or jx in (S - 6, S - 5)) and py in (7, 8)
    shade = hash2(plank, 1, 33) * 2 - 1
    if nail:
        return 0.95, 2, 0.0, 0.5
    d = min(py - 1, 15 - py)
    return 0.6 + 0.2 * bevel(d, 2) + 0.08 * grain, 0, shade, grain


def band_plates(x, y):
    pw, ph = 64, 43
    col, rx = x // pw, x % pw
    row, ry = min(y // ph, 2), y - min(y // ph, 2) * ph
    h_ = ph if row < 2 else S - 2 * ph
    if rx < 2 or ry < 2:
        return 0.05, 1, 0.0, 0.5
    # Rivets along each plate's edges.
    for cx in (6, pw - 6):
        for cy in range(7, h_ - 3, 10):
            r = math.hypot(rx - cx, ry - cy)
            if r < 2.6:
                return 0.75 + 0.25 * math.sqrt(max(0.0, 1 - (r / 2.6) ** 2)), 2, 0.0, 0.5
    d = min(rx - 2, pw - 1 - rx, ry - 2, h_ - 1 - ry)
    shade = hash2(col, row, 43) * 2 - 1
    brushed = value_noise(x, y * 8, S, 16, 47)
    return 0.55 + 0.2 * bevel(d, 3), 0, shade, brushed


def band_tread(x, y):
    # One seamless sheet of raised diamonds in a staggered grid: a plate
    # joint would run as a dark line along the hall, the band's middle being
    # a floor's centre line.
    cx, cy = x % 16, y % 16
    dx, dy = abs(cx - 8), abs(cy - 8)
    on = (x // 16 + y // 16) % 2 and abs(dx - dy) < 2 and 2 < dx + dy < 12
    g = fbm(x, y, 53, (8, 4))
    return (0.8, 2, 0.0, g) if on else (0.5, 0, 0.0, g)


def band_crate(x, y):
    frame = 14
    edge = min(x, y, S - 1 - x, S - 1 - y)
    g = 0.5 + 0.5 * math.sin(y * 0.9 + 5 * value_noise(x, y, S, 32, 61))
    if edge < frame:  # the frame of boards around the side
        if edge < 1 or edge == frame - 1:
            return 0.2, 1, 0.0, g
        corner = (x < frame or x >= S - frame) and (y < frame or y >= S - frame)
        nail = corner and abs((x % (S - frame)) - 7) < 2 and abs((y % (S - frame)) - 7) < 2
        if nail:
            return 1.0, 2, 0.0, 0.5
        return 0.85, 0, 0.4, g
    # The diagonal brace from corner to corner.
    if abs(x - y) < 9:
        if abs(x - y) >= 8:
            return 0.3, 1, 0.0, g
        return 0.9, 0, 0.6, 0.5 + 0.5 * math.sin((x + y) * 0.5)
    # Boards standing behind, with gaps.
    bx = (x - frame) % 25
    if bx < 1:
        return 0.15, 1, 0.0, g
    shade = hash2((x - frame) // 25, 5, 67) * 2 - 1
    return 0.6, 0, shade * 0.7 - 0.3, 0.5 + 0.5 * math.sin(x * 0.8 + 4 * value_noise(x, y, S, 32, 71))


def band_pillar(x, y):
    g = fbm(x, y, 73)
    if y < 14 or y >= S - 14:  # capital and base rings
        d = min(y % 14 if y < 14 else (y - (S - 14)), 13 - (y if y < 14 else y - (S - 14)))
        ring = 0.6 + 0.35 * bevel(d, 4)
        if y in (6, 7, S - 8, S - 7):
            ring -= 0.3
        return ring, 2, 0.0, g
    fx = x % 16  # eight flutes around
    flute = math.cos((fx - 7.5) / 8 * math.pi / 2)
    return 0.35 + 0.5 * flute + 0.08 * g, 0, 0.0, g


def band_bricks(x, y):
    row, ry = y // 9, y % 9
    off = 8 if row % 2 else 0
    col, rx = ((x + off) % S) // 16, (x + off) % 16
    if rx < 1 or ry < 1 or y >= 126:
        return 0.12, 1, 0.0, fbm(x, y, 79)
    d = min(rx - 1, 15 - rx, ry - 1, 8 - ry)
    shade = hash2(col, row, 83) * 2 - 1
    g = fbm(x, y, 89, (8, 4, 2))
    return 0.6 + 0.25 * bevel(d, 2) + 0.15 * g, 0, shade, g


BAND_FUNCS = [band_stone_blocks, band_flagstones, band_planks, band_plates,
              band_tread, band_crate, band_pillar, band_bricks]

# The relief of each band: how steep its height changes turn the normal.
RELIEF = [3.0, 2.5, 2.0, 2.5, 2.5, 2.5, 2.0, 2.5]

# Per level and band: surface colour, gap colour, trim colour, shade spread,
# grain strength.
PALETTES = {
    # A sandstone hall with an oak ceiling and grey flagstones.
    "level1": [
        ((205, 180, 140), (90, 75, 60), (225, 205, 170), 18, 24),
        ((150, 145, 135), (60, 55, 50), (150, 145, 135), 20, 22),
        ((150, 100, 60), (55, 35, 20), (70, 70, 75), 18, 30),
        ((140, 140, 130), (50, 50, 50), (170, 160, 120), 10, 14),
        ((120, 120, 115), (45, 45, 45), (160, 160, 150), 8, 12),
        ((185, 135, 80), (70, 45, 25), (80, 80, 85), 25, 26),
        ((200, 180, 145), (90, 75, 60), (215, 195, 160), 0, 20),
        ((170, 95, 70), (110, 100, 90), (170, 95, 70), 20, 20),
    ],
    # A steel works: blue-grey plates, a tread-plate floor, rusted trim.
    "level2": [
        ((130, 135, 140), (50, 50, 55), (150, 150, 155), 14, 18),
        ((110, 112, 115), (40, 40, 45), (110, 112, 115), 12, 18),
        ((120, 85, 55), (45, 30, 20), (70, 70, 75), 16, 26),
        ((125, 140, 155), (35, 40, 45), (185, 150, 100), 14, 16),
        ((135, 140, 145), (45, 45, 50), (175, 180, 185), 6, 14),
        ((175, 130, 80), (65, 45, 25), (90, 90, 95), 22, 26),
        ((150, 110, 80), (60, 45, 35), (120, 125, 130), 0, 22),
        ((120, 75, 55), (70, 65, 60), (120, 75, 55), 18, 18),
    ],
    # A red rock pit: dark brick, scorched stone, charred beams.
    "level3": [
        ((150, 90, 70), (55, 30, 25), (170, 110, 85), 18, 24),
        ((115, 85, 75), (40, 25, 20), (115, 85, 75), 18, 24),
        ((95, 60, 40), (30, 20, 15), (60, 55, 55), 16, 28),
        ((110, 100, 100), (40, 35, 35), (150, 110, 70), 12, 16),
        ((105, 95, 90), (35, 30, 30), (140, 130, 120), 8, 12),
        ((160, 115, 70), (60, 40, 25), (80, 75, 75), 22, 26),
        ((160, 105, 85), (60, 35, 30), (185, 130, 100), 0, 20),
        ((150, 70, 50), (75, 55, 45), (150, 70, 50), 22, 20),
    ],
}


def build_band(func):
    return [[func(x, y) for x in range(S)] for y in range(S)]


def normal_rows(band, relief):
    rows = []
    for y in range(S):
        row = []
        for x in range(S):
            hl, hr = band[y][(x - 1) % S][0], band[y][(x + 1) % S][0]
            hu, hd = band[max(0, y - 1)][x][0], band[min(S - 1, y + 1)][x][0]
            nx, ny, nz = -(hr - hl) * relief, -(hd - hu) * relief, 1.0
            n = math.sqrt(nx * nx + ny * ny + nz * nz)
            row.append((127.5 + 127.5 * nx / n, 127.5 + 127.5 * ny / n, 127.5 + 127.5 * nz / n))
        rows.append(row)
    return rows


def colour_rows(band, palette):
    main, gap, trim, spread, grain = palette
    rows = []
    for y in range(S):
        row = []
        for x in range(S):
            h, part, shade, g = band[y][x]
            base = (main, gap, trim)[part]
            # Darker in the hollows, a little lighter on the raised faces;
            # steps of 4 keep the image small.
            k = shade * spread + (g - 0.5) * grain + (h - 0.6) * 40
            row.append(tuple(4 * round((c + k) / 4) for c in base))
        rows.append(row)
    return rows


def prop_image(width, height, regions, seed):
    """A skin of flat-coloured rectangles with a little grain: regions are
    (x0, y0, x1, y1, colour) drawn in order; later ones lie on top."""
    rows = []
    for y in range(height):
        row = []
        for x in range(width):
            c = (128, 128, 128)
            for x0, y0, x1, y1, col in regions:
                if x0 <= x < x1 and y0 <= y < y1:
                    c = col
            k = (value_noise(x, y, width, 4, seed) - 0.5) * 16
            row.append(tuple(4 * round((v + k) / 4) for v in c))
        rows.append(row)
    return rows


def main():
    bands = [build_band(f) for f in BAND_FUNCS]
    nm = []
    for band, relief in zip(bands, RELIEF):
        nm.extend(normal_rows(band, relief))
    write_png(OUT + "world_nm.png", S, S * BANDS, nm)
    for level, palettes in PALETTES.items():
        rows = []
        for band, palette in zip(bands, palettes):
            rows.extend(colour_rows(band, palette))
        write_png(OUT + level + ".png", S, S * BANDS, rows)

    # The breakable crate: the crate band in level1's oak, at half size.
    crate = colour_rows(bands[5], PALETTES["level1"][5])
    write_png(OUT + "crate.png", S // 2, S // 2, [row[::2] for row in crate[::2]])

    # Pickups, 64 x 64: the top half is the first-aid case (white with a red
    # cross, grey edges), the bottom half the ammunition box (olive with a
    # brass band and a stencilled stripe).
    white, red, grey = (235, 235, 228), (200, 30, 30), (120, 120, 120)
    olive, brass, dark = (95, 115, 60), (205, 165, 70), (40, 45, 30)
    pickups = prop_image(64, 64, [
        (0, 0, 64, 32, white), (0, 0, 64, 3, grey), (0, 29, 64, 32, grey),
        (26, 6, 38, 26, red), (18, 12, 46, 20, red),
        (0, 32, 64, 64, olive), (0, 32, 64, 35, dark), (0, 61, 64, 64, dark),
        (0, 42, 64, 48, brass), (8, 52, 56, 56, dark),
    ], 91)
    write_png(OUT + "pickups.png", 64, 64, pickups)

    # The held guns: four rows as their figures map them (body, grip, drum
    # or stock, barrels). Gunmetal with a worn edge and an orange stripe, a
    # black grip, the minigun's brass drum on the left and the shotgun's
    # walnut on the right, dark steel barrels.
    weapons = prop_image(32, 32, [
        (0, 0, 32, 8, (95, 100, 110)), (0, 0, 32, 1, (150, 155, 165)), (0, 7, 32, 8, (50, 52, 58)),
        (4, 3, 28, 5, (200, 120, 40)),
        (0, 8, 32, 16, (45, 40, 38)), (0, 11, 32, 12, (30, 28, 26)), (0, 14, 32, 15, (30, 28, 26)),
        (0, 16, 16, 24, (170, 135, 60)), (0, 19, 16, 21, (120, 95, 40)),
        (16, 16, 32, 24, (125, 75, 40)), (16, 18, 32, 19, (95, 55, 30)), (16, 22, 32, 23, (95, 55, 30)),
        (0, 24, 32, 32, (60, 62, 70)), (0, 27, 32, 28, (30, 30, 35)),
    ], 93)
    write_png(OUT + "weapons.png", 32, 32, weapons)

    # The Nova: white casing with a cyan stripe, dark grip, a glowing blue
    # coil and a bright muzzle ball.
    nova = prop_image(32, 32, [
        (0, 0, 32, 8, (215, 220, 228)), (0, 3, 32, 5, (40, 190, 230)),
        (0, 8, 32, 16, (40, 42, 50)),
        (0, 16, 32, 24, (30, 120, 220)), (0, 18, 32, 19, (140, 220, 255)), (0, 21, 32, 22, (140, 220, 255)),
        (0, 24, 32, 32, (170, 235, 255)),
    ], 95)
    write_png(OUT + "nova.png", 32, 32, nova)


if __name__ == "__main__":
    main()
