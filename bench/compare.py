#!/usr/bin/env python3
"""Runs the comparisons bench/run.sh describes and prints the table of ratios."""

import argparse
import json
import os
import platform
import re
import shutil
import statistics
import subprocess
import sys
import time

GDAL = ["gdal_translate", "-q", "-ot", "Byte", "-scale", "-10000", "10000", "0", "255"]
# (name, layout, width, height, gdal's -co COMPRESS=); the output has no predictor, so
# gdal_translate is asked for none either.
INPUTS = [
    ("strips", "strips", 4800, 4800, "NONE"),
    ("deflate", "deflate", 4800, 4800, "DEFLATE"),
    ("lzw", "lzw", 4800, 4800, "LZW"),
    ("tiles", "tiles", 4800, 4800, "LZW"),
    ("tall", "lzw", 4800, 48000, "LZW"),
]
BATCH_FILES = 16


def log(text):
    print(text, file=sys.stderr, flush=True)


def timed(command):
    """Wall and CPU (user + system) seconds and peak resident kilobytes of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        raise RuntimeError(f"{command[0]} failed with status {process.returncode}")
    return wall, usage.ru_utime + usage.ru_stime, usage.ru_maxrss


def alternate(commands, runs, before=None):
    """Runs the commands in turn, runs times, rotating the order; medians per command."""
    samples = {name: [] for name in commands}
    names = list(commands)
    for run in range(runs):
        order = names[run % len(names):] + names[:run % len(names)]
        for name in order:
            if before:
                before(name)
            samples[name].append(timed(commands[name]))
    return {name: tuple(statistics.median(s[i] for s in values) for i in range(3))
            for name, values in samples.items()}


def heap_peak(command, work):
    """heaptrack's peak of heap memory, in bytes."""
    data = os.path.join(work, "heaptrack")
    for old in os.listdir(work):
        if old.startswith("heaptrack."):
            os.remove(os.path.join(work, old))
    subprocess.run(["heaptrack", "-o", data] + command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    report = subprocess.run(["heaptrack_print", "-f", data + ".zst"], capture_output=True, text=True).stdout
    match = re.search(r"peak heap memory consumption: ([\d.]+)([KMG]?)", report)
    value, unit = float(match.group(1)), match.group(2)
    return value * {"": 1, "K": 1e3, "M": 1e6, "G": 1e9}[unit]


def mapping_benchmark(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.3"], capture_output=True,
                         text=True, check=True).stdout
    result = {}
    for entry in json.loads(out)["benchmarks"]:
        result[entry["name"]] = entry["ns_per_sample"] * 1e9  # the counter is in seconds per sample
    return result


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return f"{model}, {os.cpu_count()} processors, {platform.system()} {platform.release()}"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=5)
    args = parser.parse_args()
    ours = os.path.join(args.bin, "pardovex-batch")
    work = args.work
    os.makedirs(work, exist_ok=True)
    runs, few = args.runs, max(1, min(args.runs, 3))
    jobs = os.cpu_count()

    # Inputs: MODIS-like NDVI layers, the path holding "NDVI" so that the index rule applies.
    for name, layout, width, height, _ in INPUTS:
        path = os.path.join(work, f"NDVI_{name}.tif")
        if not os.path.exists(path):
            log(f"writing {path}")
            subprocess.run([os.path.join(args.bin, "pardovex-bench-input"), layout, str(width), str(height), path],
                           check=True)

    rows = []  # (what, ours, theirs, ratio, target, met)
    times = {}
    heaps = {}
    for name, layout, width, height, compress in INPUTS:
        source = os.path.join(work, f"NDVI_{name}.tif")
        target = lambda tool: os.path.join(work, f"out_{tool}_{name}.tif")
        commands = {
            "ours": [ours, "-q", source, target("ours")],
            "gdal": GDAL + ["-co", f"COMPRESS={compress}", source, target("gdal")],
            "gdal_threads": GDAL + ["-co", f"COMPRESS={compress}", "-co", "NUM_THREADS=ALL_CPUS", source,
                                    target("gdal_threads")],
            "cp": ["cp", source, target("cp")],
        }
        log(f"timing {name}")
        result = alternate(commands, few if name == "tall" else runs)
        times[name] = result
        heaps[name] = heap_peak([ours, "-q", source, target("heap")], work)
        for tool in commands:
            os.remove(target(tool)) if os.path.exists(target(tool)) else None
        os.remove(target("heap"))

    # A batch of 16 tiles: copies of one under 16 names, converted N at a time.
    batch = {}
    for name in ("strips", "tiles"):
        folder = os.path.join(work, f"batch_{name}")
        os.makedirs(folder, exist_ok=True)
        sources = []
        for i in range(BATCH_FILES):
            path = os.path.join(folder, f"MOD13Q1_NDVI_h{10 + i:02d}v08.tif")
            if not os.path.exists(path):
                shutil.copyfile(os.path.join(work, f"NDVI_{name}.tif"), path)
            sources.append(path)
        compress = "NONE" if name == "strips" else "LZW"
        outs = {tool: os.path.join(work, f"batch_{name}_{tool}") for tool in ("ours", "gdal")}

        def clean(tool):
            shutil.rmtree(outs[tool], ignore_errors=True)
            os.makedirs(outs[tool])

        commands = {
            "ours": [ours, "-q", "-j", str(jobs), "-o", outs["ours"]] + sources,
            "gdal": ["parallel", "-j", str(jobs), " ".join(GDAL + ["-co", f"COMPRESS={compress}"]) + " {} " +
                     outs["gdal"] + "/{/}", ":::"] + sources,
        }
        log(f"timing the batch of {name}")
        batch[name] = alternate(commands, few, before=clean)

    log("timing the mapping")
    mapping = mapping_benchmark(os.path.join(args.bin, "pardovex-mapping-bench"))

    def add(what, a, b, target, unit="s", better_low=True):
        ratio = a / b
        met = ratio <= target if better_low else ratio >= target
        rows.append((what, a, b, ratio, target, met, unit))

    t = times
    add("uncompressed strips: wall / gdal_translate", t["strips"]["ours"][0], t["strips"]["gdal"][0], 1 / 6)
    add("uncompressed strips: wall / cp", t["strips"]["ours"][0], t["strips"]["cp"][0], 1.5)
    for name, label in (("deflate", "Deflate strips"), ("lzw", "LZW + predictor strips"), ("tiles", "LZW 512 x 512 tiles")):
        add(f"{label}: wall / gdal_translate", t[name]["ours"][0], t[name]["gdal"][0], 0.5)
        add(f"{label}: wall / gdal_translate NUM_THREADS=ALL_CPUS", t[name]["ours"][0], t[name]["gdal_threads"][0], 1.0)
    add(f"tall 4800 x 48000 (LZW): wall / gdal_translate", t["tall"]["ours"][0], t["tall"]["gdal"][0], 0.5)
    add(f"batch of {BATCH_FILES} uncompressed tiles, -j {jobs}: wall / parallel gdal_translate",
        batch["strips"]["ours"][0], batch["strips"]["gdal"][0], 0.5)
    add(f"batch of {BATCH_FILES} LZW-tiled tiles, -j {jobs}: wall / parallel gdal_translate",
        batch["tiles"]["ours"][0], batch["tiles"]["gdal"][0], 0.5)
    rules = {"0": "index", "1": "quality", "2": "default"}
    for arg, rule in rules.items():
        add(f"mapping, {rule} rule, whole tile row by row: ns/sample / memcpy", mapping[f"MapTile/{arg}"],
            mapping["MemcpyTile"], 2.0, "ns")
    for arg, rule in rules.items():
        add(f"mapping, {rule} rule, one cached row: ns/sample / memcpy", mapping[f"MapRowHot/{arg}"],
            mapping["MemcpyRowHot"], 2.0, "ns")
    row_buffers = 3 * 4800
    tile_row = 10 * 512 * 512 * 2  # tiles: one row of ten 512 x 512 tiles
    heap_rows = []
    for name in ("strips", "deflate", "lzw", "tiles", "tall"):
        buffers = tile_row if name == "tiles" else row_buffers
        beyond = (heaps[name] - buffers) / 1e6
        heap_rows.append((name, heaps[name] / 1e6, beyond, beyond <= 4.0))
    pixels_tile, pixels_tall = 4800 * 4800 / 1e6, 4800 * 48000 / 1e6
    per_mp_tile = t["lzw"]["ours"][0] / pixels_tile
    per_mp_tall = t["tall"]["ours"][0] / pixels_tall
    linear = per_mp_tall / per_mp_tile

    lines = [f"Machine: {machine()}.", f"Medians of {runs} alternating runs ({few} for the tall image and the batches).", ""]
    lines += ["| comparison | ours | theirs | ratio | target | met |", "|---|---|---|---|---|---|"]
    for what, a, b, ratio, target, met, unit in rows:
        fmt = "{:.3f} s" if unit == "s" else "{:.3f} ns/sample"
        lines.append(f"| {what} | {fmt.format(a)} | {fmt.format(b)} | {ratio:.2f} | ≤ {target:.2f} | {'yes' if met else 'no'} |")
    lines.append(f"| time per megapixel, tall / tile (LZW) | {per_mp_tall * 1e3:.2f} ms | {per_mp_tile * 1e3:.2f} ms "
                 f"| {linear:.2f} | 0.90 … 1.10 | {'yes' if 0.9 <= linear <= 1.1 else 'no'} |")
    lines += ["", "| heap (heaptrack peak) | peak | beyond row / tile-row buffers | ≤ 4 MB |", "|---|---|---|---|"]
    for name, peak, beyond, met in heap_rows:
        lines.append(f"| {name} | {peak:.2f} MB | {beyond:.2f} MB | {'yes' if met else 'no'} |")
    lines += ["", "| command (median) | wall s | CPU s | peak RSS MB |", "|---|---|---|---|"]
    for name in times:
        for tool, (wall, cpu, peak) in times[name].items():
            lines.append(f"| {name}: {tool} | {wall:.3f} | {cpu:.3f} | {peak / 1024:.1f} |")
    for name in batch:
        for tool, (wall, cpu, peak) in batch[name].items():
            lines.append(f"| batch {name}: {tool} | {wall:.3f} | {cpu:.3f} | {peak / 1024:.1f} |")
    text = "\n".join(lines)
    print(text)
    with open(os.path.join(work, "results.md"), "w") as out:
        out.write(text + "\n")


if __name__ == "__main__":
    main()
