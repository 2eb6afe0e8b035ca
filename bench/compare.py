#!/usr/bin/env python3
"""Runs the comparisons bench/run.sh describes and prints one table: every case on all
processors and pinned to two, side by side, with the ratios the targets are read from."""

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
# (name, label, layout, width, height, gdal's -co COMPRESS=); the output has no predictor,
# so gdal_translate is asked for none either.
INPUTS = [
    ("strips", "uncompressed, 1 row a strip", "strips", 4800, 4800, "NONE"),
    ("deflate", "Deflate, 1 row a strip", "deflate", 4800, 4800, "DEFLATE"),
    ("lzw", "LZW + predictor, 16 rows a strip", "lzw", 4800, 4800, "LZW"),
    ("tiles", "LZW 512 x 512 tiles", "tiles", 4800, 4800, "LZW"),
]
TALL = ("tall", "LZW + predictor, 4800 x 48000", "lzw", 4800, 48000, "LZW")
BATCH_FILES = 16
PINNED = "0,1"
STARTUP_INPUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "shared", "fixtures",
                             "wgs84_int16_4x4_pixelispoint.tif")


def log(text):
    print(text, file=sys.stderr, flush=True)


def load():
    return "load average " + ", ".join(f"{x:.1f}" for x in os.getloadavg())


def timed(command):
    """Wall and CPU (user + system, children included) seconds of one run."""
    start = time.perf_counter()
    process = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        raise RuntimeError(f"{' '.join(command)} failed with status {code}")
    return wall, usage.ru_utime + usage.ru_stime


def alternate(commands, runs, before=None):
    """Runs the commands in turn, runs times, rotating the order; medians per command."""
    samples = {name: [] for name in commands}
    names = list(commands)
    for run in range(runs):
        shift = run % len(names)
        for name in names[shift:] + names[:shift]:
            if before:
                before(name)
            samples[name].append(timed(commands[name]))
    return {name: tuple(statistics.median(s[i] for s in values) for i in range(2)) for name, values in samples.items()}


def heap_peak(command, work, prefix=()):
    """heaptrack's peak of heap memory, in bytes; prefix (taskset) runs heaptrack itself, so
    that the program, not taskset, is measured."""
    data = os.path.join(work, "heaptrack")
    for old in os.listdir(work):
        if old.startswith("heaptrack."):
            os.remove(os.path.join(work, old))
    subprocess.run(list(prefix) + ["heaptrack", "-o", data] + command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                   check=True)
    report = subprocess.run(["heaptrack_print", "-f", data + ".zst"], capture_output=True, text=True).stdout
    match = re.search(r"peak heap memory consumption: ([\d.]+)([KMG]?)", report)
    value, unit = float(match.group(1)), match.group(2)
    return value * {"": 1, "K": 1e3, "M": 1e6, "G": 1e9}[unit]


def startup(ours, work, runs, pin):
    """Medians of hyperfine's runs (no shell, warm-up first) of tiffinfo reading a 4 x 4
    GeoTIFF and pardovex-batch converting it over an earlier output, on both sets of processors."""
    tiffinfo = shutil.which("tiffinfo")
    source = os.path.abspath(STARTUP_INPUT)
    output = os.path.join(work, "startup_out.tif")
    export = os.path.join(work, "startup.json")
    commands = []
    for config, prefix in pin.items():
        commands += ["-n", f"tiffinfo {config}", " ".join(prefix + [tiffinfo, source]),
                     "-n", f"ours {config}", " ".join(prefix + [ours, "-q", source, output])]
    subprocess.run(["hyperfine", "-N", "--warmup", "10", "--runs", str(runs), "--export-json", export] + commands,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, check=True)
    results = {r["command"]: r["median"] for r in json.load(open(export))["results"]}
    return {config: (results[f"ours {config}"], results[f"tiffinfo {config}"]) for config in pin}


def resume_batch(ours, bench_input, work, runs):
    """A manifest of 200 small tiles (1200 x 1200, Deflate) converted from a list with -n on
    all processors: into an empty folder, and again after half of them are done (the outputs
    of the first 100 copied in before each run). Medians of (wall, CPU) for both."""
    folder = os.path.join(work, "resume")
    os.makedirs(os.path.join(folder, "dados"), exist_ok=True)
    sample = os.path.join(folder, "amostra.tif")
    if not os.path.exists(sample):
        subprocess.run([bench_input, "deflate", "1200", "1200", sample], check=True)
    tiles = [os.path.join(folder, "dados", f"MOD13A2.A{i:07d}.h13v10_NDVI.tif") for i in range(200)]
    for tile in tiles:
        if not os.path.exists(tile):
            shutil.copyfile(sample, tile)
    manifest = os.path.join(folder, "lista.txt")
    with open(manifest, "w") as out:
        out.write("".join(tile + "\n" for tile in tiles))
    done, out = os.path.join(folder, "done"), os.path.join(folder, "saida")
    shutil.rmtree(done, ignore_errors=True)
    os.makedirs(done)
    subprocess.run([ours, "-q", "--files-from", manifest, "-o", done], check=True)
    command = [ours, "-q", "-n", "--files-from", manifest, "-o", out]

    def prepare(name):
        shutil.rmtree(out, ignore_errors=True)
        os.makedirs(out)
        if name == "resume":
            for tile in tiles[:100]:
                shutil.copyfile(os.path.join(done, os.path.basename(tile)), os.path.join(out, os.path.basename(tile)))

    return alternate({"full": command, "resume": command}, runs, before=prepare)


def slurm_throughput(bin_folder, work):
    """bench/slurm.sh: (tiles, tiles a task, Slurm seconds from sbatch, Slurm seconds from the first
    task's start, pardovex-batch -j seconds), or None when not root."""
    if os.geteuid() != 0:
        return None
    script = os.path.join(os.path.dirname(os.path.abspath(__file__)), "slurm.sh")
    out = subprocess.run(["bash", script, bin_folder, os.path.join(work, "slurm")], capture_output=True, text=True,
                         check=True).stdout.split()
    return int(out[0]), int(out[1]), float(out[2]), float(out[3]), float(out[4])


def mapping_benchmark(binary):
    out = subprocess.run([binary, "--benchmark_format=json", "--benchmark_min_time=0.3"], capture_output=True,
                         text=True, check=True).stdout
    return {e["name"]: e["ns_per_sample"] * 1e9 for e in json.loads(out)["benchmarks"]}  # counter: s a sample


def machine():
    model = "unknown processor"
    with open("/proc/cpuinfo") as info:
        for line in info:
            if line.startswith("model name"):
                model = line.split(":", 1)[1].strip()
                break
    return f"{model}, {os.cpu_count()} processors ({len(os.sched_getaffinity(0))} available), " \
           f"{platform.system()} {platform.release()}"


def mark(ok):
    return "yes" if ok else "**no**"


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--bin", required=True)
    parser.add_argument("--work", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--tall", action="store_true", help="also the 4800 x 48000 image (about a minute more)")
    args = parser.parse_args()
    ours = os.path.join(args.bin, "pardovex-batch")
    work = args.work
    os.makedirs(work, exist_ok=True)
    runs, few = args.runs, max(1, min(args.runs, 3))
    processors = len(os.sched_getaffinity(0))
    # The two sets of processors every case runs on, in alternation.
    pin = {"all": [], "2": ["taskset", "-c", PINNED]}
    count = {"all": processors, "2": 2}
    load_before = load()
    log(f"{machine()}; {load_before}")

    inputs = INPUTS + ([TALL] if args.tall else [])
    for name, _, layout, width, height, _ in inputs:
        path = os.path.join(work, f"NDVI_{name}.tif")
        if not os.path.exists(path):
            log(f"writing {path}")
            subprocess.run([os.path.join(args.bin, "pardovex-bench-input"), layout, str(width), str(height), path],
                           check=True)

    times, heaps, loads = {}, {}, {}
    for name, _, _, _, _, compress in inputs:
        source = os.path.join(work, f"NDVI_{name}.tif")
        out = lambda tool: os.path.join(work, f"out_{tool}_{name}.tif")
        tools = {
            "ours": [ours, "-q", source, out("ours")],
            "cp": ["cp", source, out("cp")],
            "gdal": GDAL + ["-co", f"COMPRESS={compress}", source, out("gdal")],
            "gdal_threads": GDAL + ["-co", f"COMPRESS={compress}", "-co", "NUM_THREADS=ALL_CPUS", "--config",
                                    "GDAL_NUM_THREADS", "ALL_CPUS", source, out("gdal_threads")],
        }
        commands = {(config, tool): prefix + command for config, prefix in pin.items()
                    for tool, command in tools.items()}
        log(f"timing {name}")
        times[name] = alternate(commands, few if name == "tall" else runs)
        loads[name] = load()
        heaps[name] = {config: heap_peak([ours, "-q", source, out("heap")], work, prefix)
                       for config, prefix in pin.items()}
        for tool in list(tools) + ["heap"]:
            if os.path.exists(out(tool)):
                os.remove(out(tool))

    # Batches of 16 tiles: copies of one under 16 names, converted N at a time on N processors.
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
        outs = {}
        commands = {}
        for config, prefix in pin.items():
            jobs = str(count[config])
            for tool in ("ours", "gdal"):
                outs[(config, tool)] = os.path.join(work, f"batch_{name}_{config}_{tool}")
            commands[(config, "ours")] = prefix + [ours, "-q", "-j", jobs, "-o", outs[(config, "ours")]] + sources
            commands[(config, "gdal")] = prefix + [
                "parallel", "-j", jobs,
                " ".join(GDAL + ["-co", f"COMPRESS={compress}"]) + " {} " + outs[(config, "gdal")] + "/{/}", ":::"
            ] + sources

        def clean(key):
            shutil.rmtree(outs[key], ignore_errors=True)
            os.makedirs(outs[key])

        log(f"timing the batch of {name}")
        batch[name] = alternate(commands, few, before=clean)
        loads[f"batch {name}"] = load()
        for key in outs:
            shutil.rmtree(outs[key], ignore_errors=True)

    log("timing the resumed batch")
    resumed = resume_batch(ours, os.path.join(args.bin, "pardovex-bench-input"), work, runs)
    loads["resume"] = load()
    log("timing the Slurm recipe")
    slurm = slurm_throughput(os.path.abspath(args.bin), work)
    loads["slurm"] = load()

    log("timing start-up")
    start = startup(ours, work, max(50, 20 * runs), pin)
    loads["start-up"] = load()
    log("timing the mapping")
    mapping = mapping_benchmark(os.path.join(args.bin, "pardovex-mapping-bench"))

    lines = [f"Machine: {machine()}.",
             f"Medians of {runs} alternating runs ({few} for the batches{' and the tall image' if args.tall else ''}); "
             f"every command runs on all {processors} processors and pinned to 2 (`taskset -c {PINNED}`) in the "
             f"same alternation. Load before: {load_before}; after: {load()}.", "",
             "Efficiency: CPU-seconds / (wall × processors). Targets: uncompressed at most cp's time; compressed at "
             "least 60 % efficient on all processors and at most 0.15 × gdal_translate NUM_THREADS=ALL_CPUS "
             "(GDAL_NUM_THREADS=ALL_CPUS); the "
             "LZW-tiled batch at most 0.5 × GNU parallel; start-up at most 1.5 × tiffinfo.", "",
             "| case | processors | ours s | CPU s | efficiency | cp s | ours / cp | gdal_translate s | ours / gdal "
             "| ALL_CPUS s | ours / ALL_CPUS | targets met | load after |",
             "|---|---|---|---|---|---|---|---|---|---|---|---|---|"]
    for name, label, *_ in inputs:
        for config in pin:
            t = times[name]
            wall, cpu = t[(config, "ours")]
            cp, gdal, threads = t[(config, "cp")][0], t[(config, "gdal")][0], t[(config, "gdal_threads")][0]
            efficiency = cpu / (wall * count[config])
            if name == "strips":
                met = mark(wall <= cp)
            elif name == "tall" or config != "all":
                met = "—"  # the compressed targets are those of every processor at work
            else:
                met = mark(wall / threads <= 0.15 and efficiency >= 0.6)
            lines.append(f"| {label} | {count[config]} | {wall:.3f} | {cpu:.3f} | {efficiency * 100:.0f} % | "
                         f"{cp:.3f} | {wall / cp:.2f} | {gdal:.3f} | {wall / gdal:.2f} | {threads:.3f} | "
                         f"{wall / threads:.2f} | {met} | {loads[name]} |")
    for name, label in (("strips", "uncompressed"), ("tiles", "LZW-tiled")):
        for config in pin:
            wall, cpu = batch[name][(config, "ours")]
            gwall, gcpu = batch[name][(config, "gdal")]
            efficiency = cpu / (wall * count[config])
            met = mark(wall / gwall <= 0.5) if name == "tiles" and config == "all" else "—"
            lines.append(f"| batch of {BATCH_FILES} {label} tiles, -j {count[config]} (against GNU parallel over "
                         f"gdal_translate, {gcpu:.1f} CPU s) | {count[config]} | {wall:.3f} | {cpu:.3f} | "
                         f"{efficiency * 100:.0f} % | | | {gwall:.3f} | {wall / gwall:.2f} | | | {met} "
                         f"| {loads[f'batch {name}']} |")
    (full, _), (resume, _) = resumed["full"], resumed["resume"]
    lines.append(f"| resumed batch: 200 tiles of 1200 x 1200 from a list with -n, 100 already done (against the "
                 f"full run, {full:.3f} s) | {processors} | {resume:.3f} | | | | | | {resume / full:.2f} × the full "
                 f"run | | | — | {loads['resume']} |")
    if slurm:
        count_tiles, block, slurm_s, started_s, batch_s = slurm
        lines.append(f"| the README's Slurm recipe on a private Slurm of {processors} processors, {count_tiles} tiles "
                     f"of 1200 x 1200 in blocks of {block} (against pardovex-batch -j {processors} alone, "
                     f"{batch_s:.2f} s, {count_tiles / batch_s:.0f} tiles/s); from sbatch, then from the first task's "
                     f"start | {processors} | {slurm_s:.2f}, {started_s:.2f} | | | | | | "
                     f"{count_tiles / slurm_s:.0f} and {count_tiles / started_s:.0f} tiles/s, {slurm_s / batch_s:.2f} "
                     f"and {started_s / batch_s:.2f} × | | | — | {loads['slurm']} |")
    for config in pin:
        a, b = start[config]
        lines.append(f"| start-up: a 4 x 4 GeoTIFF (against tiffinfo of it, {b * 1e3:.2f} ms) | {count[config]} | "
                     f"{a * 1e3:.2f} ms | | | | | | {a / b:.2f} × tiffinfo | | | {mark(a / b <= 1.5)} "
                     f"| {loads['start-up']} |")

    row_buffers = 3 * 4800
    tile_row = 10 * 512 * 512 * 2  # one row of ten 512 x 512 tiles
    # The budget: 1 MB for each processor at work, beyond the row or tile-row buffers.
    lines += ["", "| heap (heaptrack peak) | processors | peak | beyond the row or tile-row buffers "
              "| at most 1 MB a processor beyond |", "|---|---|---|---|---|"]
    for name, label, *_ in inputs:
        for config in pin:
            beyond = (heaps[name][config] - (tile_row if name == "tiles" else row_buffers)) / 1e6
            lines.append(f"| {label} | {count[config]} | {heaps[name][config] / 1e6:.2f} MB | {beyond:.2f} MB | "
                         f"{mark(beyond <= count[config])} |")

    rules = {"0": "index", "1": "quality", "2": "default"}
    lines += ["", "| row mapping alone (one thread) | ns/sample | memcpy ns/sample | ratio |", "|---|---|---|---|"]
    for arg, rule in rules.items():
        for key, memcpy, what in (("MapTile", "MemcpyTile", "whole tile row by row"),
                                  ("MapRowHot", "MemcpyRowHot", "one cached row")):
            a, b = mapping[f"{key}/{arg}"], mapping[memcpy]
            lines.append(f"| {rule} rule, {what} | {a:.3f} | {b:.3f} | {a / b:.2f} |")

    text = "\n".join(lines)
    print(text)
    with open(os.path.join(work, "results.md"), "w") as out:
        out.write(text + "\n")


if __name__ == "__main__":
    main()
