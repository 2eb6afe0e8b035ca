#!/usr/bin/python3
"""Reprojection benchmark: pardovex-batch --t_srs against gdalwarp on a 4800 x 4800 tile.

Usage: bench/reproject.py PARDOVEX_BATCH WORK_FOLDER [RUNS]

Writes (with GDAL) a 4800 x 4800 int16 sinusoidal tile, h13v10 at 250 m, uncompressed, then
times, on all processors and pinned to two (taskset -c 0,1), in one alternation:
ours (near and mode) to EPSG:4326 and to UTM zone 22S, gdalwarp -multi -wo
NUM_THREADS=ALL_CPUS -r near -et 0 (exact, as ours) and gdalwarp -r near (its default
approximation of 0.125 pixel, one thread). Prints a Markdown table of medians and ratios,
and each command's peak resident memory. Not part of the test suite.
"""
import os
import statistics
import subprocess
import sys
import time

import numpy as np
from osgeo import gdal, osr

gdal.UseExceptions()
BATCH, WORK = sys.argv[1:3]
RUNS = int(sys.argv[3]) if len(sys.argv) > 3 else 5
os.makedirs(WORK, exist_ok=True)
TILE = 1111950.5197665554
SIZE = 4800
source = os.path.join(WORK, "MOD13Q1.h13v10_QC.tif")
if not os.path.exists(source):
    rng = np.random.RandomState(3)
    y, x = np.mgrid[0:SIZE, 0:SIZE]
    picks = rng.randint(0, 6, size=(SIZE // 4 + 1, SIZE // 4 + 1))
    samples = np.asarray([0, 4, 8, 12, 64, 2116], np.int16)[picks[y // 4, x // 4]]
    d = gdal.GetDriverByName("GTiff").Create(source, SIZE, SIZE, 1, gdal.GDT_Int16)
    d.SetGeoTransform([-20015109.354 + 13 * TILE, TILE / SIZE, 0, 10007554.677 - 10 * TILE, 0, -TILE / SIZE])
    sr = osr.SpatialReference()
    sr.ImportFromProj4("+proj=sinu +R=6371007.181 +units=m +no_defs")
    d.SetProjection(sr.ExportToWkt())
    d.GetRasterBand(1).WriteArray(samples)
    d = None

out = os.path.join(WORK, "out.tif")
commands = {}
for crs, name in (("EPSG:4326", "EPSG:4326"), ("EPSG:32722", "UTM 22S")):
    commands[(name, "ours near")] = [BATCH, "-q", "--t_srs=" + crs, "-r", "near", source, out]
    commands[(name, "ours mode")] = [BATCH, "-q", "--t_srs=" + crs, "-r", "mode", source, out]
    commands[(name, "gdalwarp -et 0")] = ["gdalwarp", "-q", "-overwrite", "-multi", "-wo", "NUM_THREADS=ALL_CPUS",
                                          "-r", "near", "-et", "0", "-t_srs", crs, source, out]
    commands[(name, "gdalwarp")] = ["gdalwarp", "-q", "-overwrite", "-r", "near", "-t_srs", crs, source, out]

pinnings = {"all": [], "2": ["taskset", "-c", "0,1"]}
times = {}
memory = {}
for run in range(RUNS):
    for key, command in commands.items():
        for pinning, prefix in pinnings.items():
            full = ["/usr/bin/time", "-f", "%M"] + prefix + command
            start = time.perf_counter()
            result = subprocess.run(full, capture_output=True, text=True, check=True)
            times.setdefault((key, pinning), []).append(time.perf_counter() - start)
            memory[(key, pinning)] = max(memory.get((key, pinning), 0), int(result.stderr.strip().splitlines()[-1]))

print(f"load average after: {os.getloadavg()}")
print("| target | processors | command | median s | peak MB | / gdalwarp -et 0 | / gdalwarp default |")
print("|---|---|---|---|---|---|---|")
for pinning in pinnings:
    for name in ("EPSG:4326", "UTM 22S"):
        exact = statistics.median(times[((name, "gdalwarp -et 0"), pinning)])
        default = statistics.median(times[((name, "gdalwarp"), pinning)])
        for label in ("ours near", "ours mode", "gdalwarp -et 0", "gdalwarp"):
            median = statistics.median(times[((name, label), pinning)])
            peak = memory[((name, label), pinning)] / 1024
            print(f"| {name} | {pinning} | {label} | {median:.3f} | {peak:.0f} | {median / exact:.2f} | "
                  f"{median / default:.2f} |")
