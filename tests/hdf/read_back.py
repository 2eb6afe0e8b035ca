#!/usr/bin/env python3
"""An output read back through GDAL and through rasterio, against its input.

    read_back.py OUTPUT SAMPLES WIDTH HEIGHT EXPECTED_JSON

SAMPLES holds the input's 16-bit samples, little-endian signed, row by row. EXPECTED_JSON:
fill (the input's fill sample, or null), marking ("nodata", "mask" or "none"), rule ("index",
"default" or "quality"), description and unit ("" for none). The 8-bit values are computed
here from the rules' formulas, independently of the program. Prints one line per failed check
and exits 1 if any failed.
"""
import json
import sys

import numpy as np
import rasterio
from osgeo import gdal

gdal.UseExceptions()
output, samples_path, width, height, expected = sys.argv[1], sys.argv[2], int(sys.argv[3]), int(sys.argv[4]), \
    json.loads(sys.argv[5])
samples = np.fromfile(samples_path, dtype="<i2").reshape(height, width)
failures = []


def check(ok, what):
    if not ok:
        failures.append(what)


def mapped(s, rule):
    """The rules' arithmetic on int16 samples, in doubles as the formulas state them."""
    s = np.asarray(s, dtype=np.int64)
    if rule == "quality":
        return ((s & 0xC) << 3).astype(np.uint8)
    x = s.astype(np.float64) * 0.0001
    if rule == "index":
        v = np.clip(np.trunc((x + 1.0) * 127.5), 0, 255)
        v[s == -3000] = 0
    else:
        v = np.clip(np.trunc((x + 0.01) * 255.0), 0, 255)
        v[s < -100] = 0
        v[s > 10000] = 255
    return v.astype(np.uint8)


rule = expected["rule"]
fill = expected["fill"]
reference = mapped(samples, rule)
valid = np.ones(samples.shape, bool) if fill is None else samples != fill

dataset = gdal.Open(output)
band = dataset.GetRasterBand(1)
check(np.array_equal(band.ReadAsArray(), reference), "gdal: the bytes are not the rule's")
flags = band.GetMaskFlags()
marking = expected["marking"]
want_flags = {"nodata": gdal.GMF_NODATA, "mask": gdal.GMF_PER_DATASET, "none": gdal.GMF_ALL_VALID}[marking]
check(flags == want_flags, f"gdal: mask flags {flags}, expected {want_flags} ({marking})")
check(dataset.RasterCount == 1, f"gdal: {dataset.RasterCount} bands")
gdal_mask = band.GetMaskBand().ReadAsArray()
want_mask = np.where(valid, 255, 0) if marking != "none" else np.full(samples.shape, 255)
check(np.array_equal(gdal_mask, want_mask), f"gdal: mask differs from the input's fill in "
      f"{int((gdal_mask != want_mask).sum())} pixels")
if marking != "none":
    want_mean = float(reference[valid].mean())
    masked_mean = float(np.ma.masked_array(band.ReadAsArray(), gdal_mask == 0).mean())
    check(abs(masked_mean - want_mean) < 1e-6, f"gdal: mean over the mask's pixels {masked_mean}, expected {want_mean}")
    # GDAL's own statistics (3.6) leave out nodata pixels, but not those of a mask.
    if marking == "nodata":
        stats = band.ComputeStatistics(False)
        check(abs(stats[2] - want_mean) < 1e-6, f"gdal: statistics' mean {stats[2]}, expected {want_mean}")

scale, offset = band.GetScale(), band.GetOffset()
if rule == "quality":
    check(scale in (None, 1.0) and offset in (None, 0.0), f"gdal: quality output with scale {scale}, offset {offset}")
    check("bits 2-3" in (band.GetMetadataItem("BITS") or ""), "gdal: the quality output does not say what its bits are")
else:
    # Every 8-bit value taken back lands on a sample the rule takes to that value.
    values = np.arange(256)
    back = np.rint(values * scale + offset)
    check(np.array_equal(mapped(back, rule), values.astype(np.uint8)), "gdal: scale and offset do not invert the rule")
check(band.GetDescription() == expected["description"],
      f"gdal: description {band.GetDescription()!r}, expected {expected['description']!r}")
check(band.GetUnitType() == expected["unit"], f"gdal: unit {band.GetUnitType()!r}, expected {expected['unit']!r}")
check(dataset.GetMetadataItem("MAPPING_RULE", "").startswith(rule), "gdal: no MAPPING_RULE item for the rule")
check(dataset.GetMetadataItem("PROCESSING_SOFTWARE", "").startswith("Pardovex "), "gdal: no PROCESSING_SOFTWARE")
for name, value in expected.get("items", {}).items():
    check(dataset.GetMetadataItem(name, "") == value, f"gdal: item {name} is {dataset.GetMetadataItem(name)!r}")
dataset = None

with rasterio.open(output) as ds:
    check(ds.count == 1, f"rasterio: {ds.count} bands")
    check(np.array_equal(ds.read_masks(1), want_mask), "rasterio: mask differs from the input's fill")
    data = ds.read(1, masked=True)
    if marking != "none":
        check(abs(float(data.mean()) - float(reference[valid].mean())) < 1e-6,
              f"rasterio: mean over valid pixels {float(data.mean())}")
    check((ds.nodata is not None) == (marking == "nodata"), f"rasterio: nodata {ds.nodata}")
    if rule != "quality":
        values = np.arange(256)
        back = np.rint(values * ds.scales[0] + ds.offsets[0])
        check(np.array_equal(mapped(back, rule), values.astype(np.uint8)),
              "rasterio: scale and offset do not invert the rule")
    check((ds.descriptions[0] or "") == expected["description"], f"rasterio: description {ds.descriptions[0]!r}")
    check((ds.units[0] or "") == expected["unit"], f"rasterio: unit {ds.units[0]!r}")

for failure in failures:
    print(failure)
sys.exit(1 if failures else 0)
