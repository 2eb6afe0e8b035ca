#!/usr/bin/env python3
"""Draws Pardovex.ico: a 32 x 32, 24-bit icon of a satellite tile, a raster of 4 x 4
pixel cells coloured along a vegetation-index ramp (bare soil to dense forest), crossed
by a river, inside a dark frame. Run it from any folder; it rewrites Pardovex.ico next
to this script. Only the standard library is needed."""

import math
import os
import struct

SIZE = 32
FRAME = 2   # dark border, in pixels
CELL = 4    # raster cell, in pixels

# Vegetation-index colour ramp: (index, (r, g, b)).
RAMP = [
    (0.00, (120, 84, 52)),    # bare soil
    (0.30, (196, 170, 104)),  # dry grass
    (0.55, (150, 196, 74)),   # crops
    (0.80, (58, 146, 54)),    # shrubs
    (1.00, (18, 92, 36)),     # forest
]
FRAME_COLOUR = (31, 42, 51)
RIVER_COLOUR = (42, 111, 176)


def ramp(value):
    value = min(max(value, 0.0), 1.0)
    for (v0, c0), (v1, c1) in zip(RAMP, RAMP[1:]):
        if value <= v1:
            t = (value - v0) / (v1 - v0)
            return tuple(round(a + (b - a) * t) for a, b in zip(c0, c1))
    return RAMP[-1][1]


def vegetation(cx, cy):
    """The index of the cell whose centre is at (cx, cy), 0..1 from bottom left to top right."""
    u = cx / SIZE
    v = 1.0 - cy / SIZE
    return -0.1 + 1.2 * (u + v) / 2 + 0.1 * math.sin(6.0 * u - 4.0 * v)


def pixel(x, y):
    if x < FRAME or y < FRAME or x >= SIZE - FRAME or y >= SIZE - FRAME:
        return FRAME_COLOUR
    river_y = 19 + 4.0 * math.sin((x - FRAME) / 4.5)
    if abs(y - river_y) < 1.3:
        return RIVER_COLOUR
    cell_x = (x - FRAME) // CELL
    cell_y = (y - FRAME) // CELL
    colour = ramp(vegetation(FRAME + (cell_x + 0.5) * CELL, FRAME + (cell_y + 0.5) * CELL))
    # The cells' last row and column are a little darker, so the raster grid shows.
    if (x - FRAME) % CELL == CELL - 1 or (y - FRAME) % CELL == CELL - 1:
        colour = tuple(round(c * 0.86) for c in colour)
    return colour


def icon_bytes():
    rows = []
    for y in reversed(range(SIZE)):  # bitmaps are stored bottom-up
        row = bytearray()
        for x in range(SIZE):
            r, g, b = pixel(x, y)
            row += bytes((b, g, r))
        rows.append(bytes(row))
    colour = b"".join(rows)
    mask_row = (SIZE + 31) // 32 * 4
    mask = bytes(mask_row * SIZE)  # all opaque
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, 2 * SIZE, 1, 24, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def main():
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "Pardovex.ico")
    with open(path, "wb") as out:
        out.write(icon_bytes())


if __name__ == "__main__":
    main()
