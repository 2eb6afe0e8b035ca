#!/usr/bin/env python3
"""pardovex-batch.exe under Wine against the Linux pardovex-batch on the same inputs (the real
fixtures, the sample tile, the damaged-file corpus): every output byte for byte the same, and
every failure the same message. The one difference allowed is a codec the Windows build lacks
(LERC, LZMA, ZSTD): there the Linux program converts and the Windows one refuses the input as
unsupported.

Usage: batch_compare.py WINDOWS_BIN LINUX_BIN CORPUS_DIR FIXTURES_DIR WORK_DIR
(WINEPREFIX must name the build's own Wine prefix.)"""
import concurrent.futures
import glob
import os
import re
import shutil
import subprocess
import sys

windows_bin, linux_bin, corpus, fixtures, work = map(os.path.abspath, sys.argv[1:6])
if not os.environ.get("WINEPREFIX"):
    sys.exit("WINEPREFIX is not set: the tests use the build's own Wine prefix")

shutil.rmtree(work, ignore_errors=True)
for folder in ("in", "linux", "windows"):
    os.makedirs(os.path.join(work, folder))
for source in glob.glob(os.path.join(corpus, "*.tif")) + glob.glob(os.path.join(fixtures, "*.tif")):
    shutil.copy(source, os.path.join(work, "in"))
subprocess.run([os.path.join(linux_bin, "pardovex-sample"), os.path.join(work, "in", "sample_NDVI.tif")],
               check=True, stdout=subprocess.DEVNULL)
os.chdir(work)
inputs = sorted("in/" + name for name in os.listdir("in"))


def run(command, folder, limit, parallel):
    """Runs the converter over every input in runs whose command lines stay within limit,
    parallel runs at a time (Wine's server, not the program, is what takes the time), and
    returns the messages they printed."""
    batches, batch, length = [], [], 0
    for path in inputs:
        if batch and length + len(path) + 1 > limit:
            batches.append(batch)
            batch, length = [], 0
        batch.append(path)
        length += len(path) + 1
    batches.append(batch)

    def one(paths):
        result = subprocess.run(command + ["-q", "-j", "2", "-o", folder] + paths, stdout=subprocess.DEVNULL,
                                stderr=subprocess.PIPE)
        log = result.stderr.decode("utf-8", "replace").replace("\r\n", "\n")
        if result.returncode not in (0, 1):
            log += f"run of {len(paths)} inputs from {paths[0]} ended with status {result.returncode}\n"
        return log

    with concurrent.futures.ThreadPoolExecutor(parallel) as pool:
        return "".join(pool.map(one, batches))


linux_log = run([os.path.join(linux_bin, "pardovex-batch")], "linux", 1 << 20, 1)
windows_log = run(["wine", os.path.join(windows_bin, "pardovex-batch.exe")], "windows", 6000, 8)


def messages(log):
    """The program's own line for each input that failed, and the inputs the library said
    it has no codec for."""
    result, missing_codec = {}, set()
    for line in log.splitlines():
        mine = re.match(r"pardovex-batch: (in/[^:]+): (.*)$", line)
        if mine:
            result[mine.group(1)] = mine.group(2)
        elif "compression support is not configured" in line:
            missing_codec.add(line.split(": ")[0])
    return result, missing_codec


linux_messages, _ = messages(linux_log)
windows_messages, missing_codec = messages(windows_log)
failures, codec = [], 0
for path in inputs:
    name = path[3:]
    linux = "converted" if os.path.exists("linux/" + name) else linux_messages.get(path, "no message")
    windows = "converted" if os.path.exists("windows/" + name) else windows_messages.get(path, "no message")
    if path in missing_codec:
        # Refused as unsupported, unless an earlier check (the GeoKeys) already failed it.
        codec += 1
        if windows != "Formato de entrada não suportado" and (linux == "converted" or windows != linux):
            failures.append(f"{name}: a codec the Windows build lacks; Linux: {linux}; Windows: {windows}")
    elif linux != windows:
        failures.append(f"{name}: Linux: {linux}; Windows: {windows}")
    elif linux == "converted":
        with open("linux/" + name, "rb") as a, open("windows/" + name, "rb") as b:
            if a.read() != b.read():
                failures.append(f"{name}: the outputs differ")
# A run that crashed comes first: every input in it would be a difference of its own.
failures = [line for line in windows_log.splitlines() + linux_log.splitlines() if line.startswith("run of ")] + failures
for failure in failures[:50]:
    print("FAIL", failure)
converted = len(os.listdir("windows"))
print(f"{len(inputs)} inputs, {converted} converted by both, {codec} with a codec the Windows build lacks, "
      f"{len(failures)} differences")
sys.exit(0 if failures == [] and converted > 0 else 1)
