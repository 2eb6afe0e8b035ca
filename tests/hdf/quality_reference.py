#!/usr/bin/python3
"""The quality mask and the bit fields computed again with numpy, from the fields as GDAL
reads them, and compared with the program's outputs.

  quality_reference.py mask MASKED UNMASKED FILLBYTE MASK VI_QUALITY [RELIABILITY]
      MASKED must equal UNMASKED where every preset of MASK keeps the pixel, FILLBYTE
      elsewhere; VI_QUALITY (and RELIABILITY, for its presets) are GDAL dataset names.
  quality_reference.py bits QUALITY FILL LO-HI=OUTPUT...
      each OUTPUT must hold bits LO..HI of QUALITY, 255 where QUALITY is FILL ("" for none).
Exits 0 when every output matches, 1 with the first difference otherwise."""
import sys

import numpy as np
from osgeo import gdal


def read(name, with_nodata=False):
    dataset = gdal.Open(name)
    if dataset is None:
        sys.exit("cannot open " + name)
    band = dataset.GetRasterBand(1)
    return (band.ReadAsArray(), band.GetNoDataValue()) if with_nodata else band.ReadAsArray()


def field(q, lo, hi):
    return (q.astype(np.uint16) >> lo) & ((1 << (hi - lo + 1)) - 1)


def keeps(preset, vi, reliability):
    """Pixels a preset keeps, written from MOD13's layout of the VI Quality bits."""
    named = {
        "modland-good": lambda: field(vi, 0, 1) == 0,
        "modland-checked": lambda: field(vi, 0, 1) <= 1,
        "no-adjacent-cloud": lambda: field(vi, 8, 8) == 0,
        "no-mixed-cloud": lambda: field(vi, 10, 10) == 0,
        "no-snow": lambda: field(vi, 14, 14) == 0,
        "no-shadow": lambda: field(vi, 15, 15) == 0,
        "land": lambda: field(vi, 11, 13) == 1,
    }
    if preset in named:
        return named[preset]()
    if preset.startswith("usefulness<="):
        return field(vi, 2, 5) <= int(preset[12:])
    if preset.startswith("reliability<="):
        r = reliability.astype(np.int16)
        return (r >= 0) & (r <= int(preset[13:]))
    if preset.startswith("bits="):
        bits, values = preset[5:].split(":")
        lo, hi = (int(b) for b in bits.split("-"))
        return np.isin(field(vi, lo, hi), [int(v) for v in values.split("|")])
    sys.exit("unknown preset " + preset)


def check_mask(masked, unmasked, fill_byte, mask, vi_name, reliability_name=None):
    presets = [preset.strip() for preset in mask.split(",")]
    vi, vi_fill = read(vi_name, True)
    reliability, reliability_fill = read(reliability_name, True) if reliability_name else (None, None)
    kept = np.ones(vi.shape, dtype=bool)
    for preset in presets:
        kept &= keeps(preset, vi, reliability if reliability is not None else vi)
    # The fill of each field read is never kept (GDAL's nodata: a granule's _FillValue).
    if vi_fill is not None and (reliability is None or any(not p.startswith("reliability") for p in presets)):
        kept &= vi != vi_fill
    if reliability is not None and reliability_fill is not None:
        kept &= reliability != reliability_fill
    expected = np.where(kept, read(unmasked), int(fill_byte))
    got = read(masked)
    if kept.all() or not kept.any():
        print("%s keeps %s pixels: the case shows nothing" % (mask, "all" if kept.any() else "no"))
        return 1
    differ = np.argwhere(got != expected)
    if len(differ):
        row, column = differ[0]
        print("%s: pixel (%d, %d) is %d, not %d (%d pixels differ)" %
              (mask, row, column, got[row, column], expected[row, column], len(differ)))
        return 1
    return 0


def check_bits(quality_name, fill, ranges):
    q = read(quality_name)
    for item in ranges:
        bits, output = item.split("=", 1)
        lo, hi = (int(b) for b in bits.split("-"))
        expected = field(q, lo, hi)
        if fill != "":
            expected = np.where(q == int(fill), 255, expected)
        got = read(output)
        differ = np.argwhere(got != expected)
        if len(differ):
            row, column = differ[0]
            print("bits %s: pixel (%d, %d) is %d, not %d" % (bits, row, column, got[row, column],
                                                            expected[row, column]))
            return 1
    return 0


if __name__ == "__main__":
    if sys.argv[1] == "mask":
        sys.exit(check_mask(*sys.argv[2:]))
    sys.exit(check_bits(sys.argv[2], sys.argv[3], sys.argv[4:]))
