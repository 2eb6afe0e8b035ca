#!/usr/bin/env python3
"""Draws the application icon: a satellite tile, a raster of cells coloured along a
vegetation-index ramp (bare soil to dense forest), crossed by a river, inside a dark frame.

The design lives on a 32 x 32 grid and is drawn afresh at every size, not scaled from one
bitmap; 16 and 24 pixels, too small for the design's cells and grid lines, are drawn on
their own pixel grids (fewer, whole-pixel cells, a frame and a river one or two pixels
wide). It writes res/Pardovex.ico (32 x 32, 24-bit; the dialog and its window use it),
packaging/icons/NxN/pardovex.png for the desktop's menu, N in SIZES, and the scalable
packaging/icons/scalable/pardovex.svg. The PNG files are written by ImageMagick's convert
(Debian package imagemagick); the .ico and the SVG need only the standard library. Run it
from any folder; --out DIR writes everything into DIR instead."""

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


# The small sizes' own grids: frame width, cells across, river width, all in whole pixels.
SMALL_GRIDS = {16: (1, 7, 1), 24: (2, 5, 2)}


def river_centre(x):
    """The river's centre line in design units at design abscissa x."""
    return 19.5 + 4.0 * math.sin((x - 0.5 - FRAME) / 4.5)


def draw_small(size, frame, cells, river_width):
    """Rows of (r, g, b) at a size too small to sample the design: flat whole-pixel cells
    (with the darker grid line only where a cell is 4 pixels or more), coloured from the
    design's ramp at each cell's centre, and a river of river_width pixels whose pixels
    join from column to column."""
    cell = (size - 2 * frame) // cells
    inner = size - frame  # the frame takes what the cells leave on the right and bottom
    to_design = DESIGN / size
    rows = [[FRAME_COLOUR] * size for _ in range(size)]
    for py in range(frame, inner):
        for px in range(frame, inner):
            cx = min((px - frame) // cell, cells - 1)
            cy = min((py - frame) // cell, cells - 1)
            span = (DESIGN - 2 * FRAME) / cells
            colour = ramp(vegetation(FRAME + (cx + 0.5) * span, FRAME + (cy + 0.5) * span))
            if cell >= 4 and ((px - frame) % cell == cell - 1 or (py - frame) % cell == cell - 1):
                colour = tuple(round(c * 0.86) for c in colour)
            rows[py][px] = colour
    previous = None
    for px in range(frame, inner):
        top = round(river_centre((px + 0.5) * to_design) / to_design - river_width / 2)
        first, last = top, top + river_width - 1
        if previous is not None:
            # A step of more than one pixel is bridged, so that the river stays one line.
            first, last = min(first, previous + 1), max(last, previous - 1)
        for py in range(max(first, frame), min(last, inner - 1) + 1):
            rows[py][px] = RIVER_COLOUR
        previous = top
    return rows


def svg_text():
    """The design as an SVG on its 32-unit grid: frame, cells with their grid lines, river."""
    hex_colour = "#%02x%02x%02x".__mod__
    parts = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<svg xmlns="http://www.w3.org/2000/svg" width="32" height="32" viewBox="0 0 32 32">',
        '  <rect width="32" height="32" fill="%s"/>' % hex_colour(FRAME_COLOUR),
    ]
    cells = (DESIGN - 2 * FRAME) // CELL
    for cy in range(cells):
        for cx in range(cells):
            colour = ramp(vegetation(FRAME + (cx + 0.5) * CELL, FRAME + (cy + 0.5) * CELL))
            darker = tuple(round(c * 0.86) for c in colour)
            x, y = FRAME + cx * CELL, FRAME + cy * CELL
            parts.append('  <rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, CELL, CELL, hex_colour(darker)))
            parts.append('  <rect x="%d" y="%d" width="%d" height="%d" fill="%s"/>' % (x, y, CELL - 1, CELL - 1, hex_colour(colour)))
    points = " ".join("%.2f,%.2f" % (x / 4, river_centre(x / 4 + 0.5) - 0.5)
                      for x in range(4 * FRAME, 4 * (DESIGN - FRAME) + 1))
    parts.append('  <polyline points="%s" fill="none" stroke="%s" stroke-width="%.1f"/>'
                 % (points, hex_colour(RIVER_COLOUR), 2 * RIVER_HALF_WIDTH))
    # The frame again, over the ends of the river.
    parts.append('  <rect x="%g" y="%g" width="%d" height="%d" fill="none" stroke="%s" stroke-width="%d"/>'
                 % (FRAME / 2, FRAME / 2, DESIGN - FRAME, DESIGN - FRAME, hex_colour(FRAME_COLOUR), FRAME))
    parts.append("</svg>")
    return "\n".join(parts) + "\n"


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
        rows = draw_small(size, *SMALL_GRIDS[size]) if size in SMALL_GRIDS else draw(size)
        if size == DESIGN:
            with open(ico_path, "wb") as out:
                out.write(ico_bytes(rows))
        write_png(rows, os.path.join(png_folder, "%dx%d" % (size, size), "pardovex.png"))
    os.makedirs(os.path.join(png_folder, "scalable"), exist_ok=True)
    with open(os.path.join(png_folder, "scalable", "pardovex.svg"), "w", encoding="utf-8") as out:
        out.write(svg_text())


if __name__ == "__main__":
    main()
