#!/usr/bin/env python3
"""Draws the application icon: a satellite tile, a raster of cells coloured along a
vegetation-index ramp (bare soil to dense forest), crossed by a river, inside a dark frame.

The design lives on a 32 x 32 grid and is drawn afresh at every size, not scaled from one
bitmap. It writes res/Pardovex.ico (32 x 32, 24-bit; the dialog and its window use it) and
packaging/icons/NxN/pardovex.png for the desktop's menu, N in SIZES. The PNG files are
written by ImageMagick's convert (Debian package imagemagick); the .ico needs only the
standard library. Run it from any folder; --out DIR writes everything into DIR instead."""

import argparse
import math
import os
import struct
import subprocess

DESIGN = 32  # the design grid; the .ico is drawn at exactly this size
FRAME = 2  # dark border, in design units
CELL = 4  # raster cell, in design units
RIVER_HALF_WIDTH = 1.3
SIZES = (16, 24, 32, 48, 64, 128, 256)

# Vegetation-index colour ramp: (index, (r, g, b)).
RAMP = [
    (0.00, (120, 84, 52)),  # bare soil
    (0.30, (196, 170, 104)),  # dry grass
    (0.55, (150, 196, 74)),  # crops
    (0.80, (58, 146, 54)),  # shrubs
    (1.00, (18, 92, 36)),  # forest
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
    u = cx / DESIGN
    v = 1.0 - cy / DESIGN
    return -0.1 + 1.2 * (u + v) / 2 + 0.1 * math.sin(6.0 * u - 4.0 * v)


def design_colour(x, y):
    """The colour of the design at the point (x, y) of the 32 x 32 grid, 0 <= x, y < 32."""
    if x < FRAME or y < FRAME or x >= DESIGN - FRAME or y >= DESIGN - FRAME:
        return FRAME_COLOUR
    # The river's centre line runs half a unit below and right of where it would on the
    # pixel corners, so that the 32-pixel drawing samples it at its pixels' centres.
    river_y = 19.5 + 4.0 * math.sin((x - 0.5 - FRAME) / 4.5)
    if abs(y - river_y) < RIVER_HALF_WIDTH:
        return RIVER_COLOUR
    cell_x = math.floor((x - FRAME) / CELL)
    cell_y = math.floor((y - FRAME) / CELL)
    colour = ramp(vegetation(FRAME + (cell_x + 0.5) * CELL, FRAME + (cell_y + 0.5) * CELL))
    # The last unit of every cell is a little darker, so the raster grid shows.
    if (x - FRAME) % CELL >= CELL - 1 or (y - FRAME) % CELL >= CELL - 1:
        colour = tuple(round(c * 0.86) for c in colour)
    return colour


def draw(size):
    """Rows of (r, g, b) at size x size pixels, top row first. At the design's own size each
    pixel is the design at its centre (the .ico the dialog shows); at every other size a
    pixel averages 4 x 4 samples, so that a thin river stays whole at 16 and smooth at 256."""
    samples = 1 if size == DESIGN else 4
    scale = DESIGN / size
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            total = [0, 0, 0]
            for sy in range(samples):
                for sx in range(samples):
                    colour = design_colour((px + (sx + 0.5) / samples) * scale, (py + (sy + 0.5) / samples) * scale)
                    for i in range(3):
                        total[i] += colour[i]
            row.append(tuple(round(t / (samples * samples)) for t in total))
        rows.append(row)
    return rows


def ico_bytes(rows):
    size = len(rows)
    colour = b"".join(bytes(c for r, g, b in row for c in (b, g, r)) for row in reversed(rows))  # bottom-up
    mask_row = (size + 31) // 32 * 4
    mask = bytes(mask_row * size)  # all opaque
    header = struct.pack("<IiiHHIIiiII", 40, size, 2 * size, 1, 24, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", size, size, 0, 0, 1, 24, len(image), 6 + 16)
    return directory + entry + image


def write_png(rows, path):
    size = len(rows)
    ppm = b"P6 %d %d 255\n" % (size, size) + b"".join(bytes(c for pixel in row for c in pixel) for row in rows)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    # No date chunks, so that redrawing an unchanged design leaves the files unchanged.
    subprocess.run(
        ["convert", "ppm:-", "-strip", "-define", "png:exclude-chunks=date,time", "PNG24:" + path],
        input=ppm,
        check=True,
    )


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--out", help="write Pardovex.ico and icons/NxN/pardovex.png into this folder")
    args = parser.parse_args()
    ico_path = os.path.join(args.out or here, "Pardovex.ico")
    png_folder = os.path.join(args.out, "icons") if args.out else os.path.join(here, "..", "packaging", "icons")
    if args.out:
        os.makedirs(args.out, exist_ok=True)
    for size in SIZES:
        rows = draw(size)
        if size == DESIGN:
            with open(ico_path, "wb") as out:
                out.write(ico_bytes(rows))
        write_png(rows, os.path.join(png_folder, "%dx%d" % (size, size), "pardovex.png"))


if __name__ == "__main__":
    main()
