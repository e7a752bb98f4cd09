#!/usr/bin/env python3
"""Draws the Vazireru's textures: its skin, its flat normal map (whose alpha is
the dissolve pattern) and its fireball. Run from the repository's root; the
PNGs go to content/textures. Seeded, so every run writes the same files."""
import math
import random
import struct
import zlib


def write_png(path, width, height, pixel):
    rows = bytearray()
    for y in range(height):
        rows.append(0)
        for x in range(width):
            rows.extend(bytes(max(0, min(255, int(c))) for c in pixel(x, y)))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.write(chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)))
        f.write(chunk(b"IDAT", zlib.compress(bytes(rows), 9)))
        f.write(chunk(b"IEND", b""))


rng = random.Random(42)
noise = [[rng.random() for _ in range(128)] for _ in range(128)]


def smooth(x, y, cell):
    # Value noise: the mean of a cell of the seeded grid, blended between cells.
    fx, fy = x / cell, y / cell
    x0, y0 = int(fx), int(fy)
    tx, ty = fx - x0, fy - y0
    def at(i, j):
        return noise[(j * cell) % 128][(i * cell) % 128]
    a = at(x0, y0) * (1 - tx) + at(x0 + 1, y0) * tx
    b = at(x0, y0 + 1) * (1 - tx) + at(x0 + 1, y0 + 1) * tx
    return a * (1 - ty) + b * ty


def skin(x, y):
    band = y // 32
    n = smooth(x, y, 8) * 0.6 + noise[y][x] * 0.4
    if band == 0:  # hide: dark crimson with black ridges across
        ridge = 0.55 if (y % 8) in (0, 1) else 1.0
        return (120 + 60 * n) * ridge, (20 + 20 * n) * ridge, (30 + 20 * n) * ridge, 255
    if band == 1:  # head: crimson, two burning eyes on each side
        eye = any(abs(x - cx) < 5 and 44 <= y <= 48 for cx in (12, 28, 76, 92))
        if eye:
            return 255, 220, 60, 255
        return 140 + 50 * n, 30 + 15 * n, 35 + 15 * n, 255
    if band == 2:  # legs: near black, scaled
        return 45 + 35 * n, 20 + 15 * n, 25 + 15 * n, 255
    if x >= 112:  # palms and horns: glowing orange
        return 255, 150 + 80 * n, 40 + 40 * n, 255
    return 150 + 55 * n, 35 + 20 * n, 40 + 20 * n, 255


def normals(x, y):
    return 128, 128, 255, 40 + 200 * smooth(x, y, 16)


def fireball(x, y):
    d = math.hypot(x - 15.5, y - 15.5) / 16.0
    heat = max(0.0, 1.0 - d)
    return 255, 90 + 165 * heat, 20 + 140 * heat * heat, 255


write_png("content/textures/vazireru.png", 128, 128, skin)
write_png("content/textures/vazireru_nm.png", 128, 128, normals)
write_png("content/textures/vazireru_fireball.png", 32, 32, fireball)
