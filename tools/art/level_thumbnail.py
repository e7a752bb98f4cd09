#!/usr/bin/env python3
"""Makes a level's picture for the front end's level lists from a frame of
the level, as the game drew it headless (a 480 x 320 RGBA PNG, upright).

    python3 tools/art/level_thumbnail.py FRAME.png content/textures/thumbnail_lvl_NN.png

The frame's middle band of 2:1 is shrunk to 128 x 64, each texel the mean of
the frame's pixels under it, and stored upside down, as widgets read it.
Standard library only."""
import struct
import sys
import zlib

from world_textures import write_png

W, H = 128, 64


def read_png(path):
    """8-bit RGB or RGBA, not interlaced: (width, height, channels, rows)."""
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise SystemExit(path + ": not a PNG")
    pos, chunks = 8, []
    while pos < len(data):
        length = struct.unpack(">I", data[pos:pos + 4])[0]
        chunks.append((data[pos + 4:pos + 8], data[pos + 8:pos + 8 + length]))
        pos += 12 + length
    header = dict(chunks)[b"IHDR"]
    width, height, depth, kind, _, _, interlace = struct.unpack(">IIBBBBB", header)
    if depth != 8 or kind not in (2, 6) or interlace:
        raise SystemExit(path + ": only 8-bit RGB or RGBA PNGs without interlacing")
    channels = 3 if kind == 2 else 4
    raw = zlib.decompress(b"".join(body for name, body in chunks if name == b"IDAT"))
    stride = width * channels
    rows, previous, at = [], bytearray(stride), 0
    for _ in range(height):
        kind_of_filter = raw[at]
        line = bytearray(raw[at + 1:at + 1 + stride])
        at += 1 + stride
        for x in range(stride):
            a = line[x - channels] if x >= channels else 0
            b = previous[x]
            c = previous[x - channels] if x >= channels else 0
            if kind_of_filter == 1:
                line[x] = (line[x] + a) & 255
            elif kind_of_filter == 2:
                line[x] = (line[x] + b) & 255
            elif kind_of_filter == 3:
                line[x] = (line[x] + (a + b) // 2) & 255
            elif kind_of_filter == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[x] = (line[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rows.append(line)
        previous = line
    return width, height, channels, rows


def main():
    if len(sys.argv) != 3:
        raise SystemExit(__doc__)
    width, height, channels, rows = read_png(sys.argv[1])
    band = width // 2                 # the 2:1 band's height
    top = (height - band) // 2
    out = []
    for ty in range(H):
        y0, y1 = top + ty * band // H, top + (ty + 1) * band // H
        row = []
        for tx in range(W):
            x0, x1 = tx * width // W, (tx + 1) * width // W
            total, count = [0, 0, 0], 0
            for y in range(y0, y1):
                line = rows[y]
                for x in range(x0, x1):
                    for i in range(3):
                        total[i] += line[x * channels + i]
                    count += 1
            row.append(tuple(t / count for t in total))
        out.append(row)
    write_png(sys.argv[2], W, H, out[::-1])


if __name__ == "__main__":
    main()
