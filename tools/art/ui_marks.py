#!/usr/bin/env python3
"""Draws the small marks of the 2-D screens.

pause_check.png is the pause menu's tick, shown at the end of a settings row
while the setting is on (a row that is off shows none). It is white or
gold on a clear ground and stored upside down, as widgets read it. Run
from the repository's root."""
import math

from world_textures import OUT, write_png


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return math.hypot(px - (ax + t * dx), py - (ay + t * dy))


def tick_rows(size=32):
    """A tick: a short stroke down to the lower left, a long one up to the
    upper right, with a dark rim so it reads on a light row."""
    gold, rim = (240, 208, 112), (60, 45, 20)
    points = [(6.5, 16.5), (13.0, 23.5), (26.0, 8.0)]
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px, py = x + 0.5, y + 0.5
            d = min(segment_distance(px, py, *points[0], *points[1]),
                    segment_distance(px, py, *points[1], *points[2]))
            core = max(0.0, min(1.0, 2.6 - d))    # the stroke, 5 texels wide
            edge = max(0.0, min(1.0, 4.0 - d))    # the rim around it
            k = core
            colour = tuple(rim[i] + (gold[i] - rim[i]) * k for i in range(3))
            row.append(colour + (255 * edge,))
        rows.append(row)
    return rows[::-1]


def main():
    write_png(OUT + "pause_check.png", 32, 32, tick_rows())


if __name__ == "__main__":
    main()
