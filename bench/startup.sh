#!/usr/bin/env bash
# Start-up on a small file: pardovex-batch -q converting a 4 x 4 GeoTIFF beside tiffinfo
# reading it, with hyperfine (no shell, warm-up runs), and the shared libraries each loads.
# Not part of the test suite; bench/run.sh's table will take the row over.
#
#   bench/startup.sh [RUNS]    (RUNS: timed runs of each command, default 200)
#
# Environment: BUILD (build folder, default build-bench), WORK (scratch folder, default
# $TMPDIR/pardovex-startup), INPUT (default the 4 x 4 fixture in ../shared/fixtures).
set -euo pipefail
cd "$(dirname "$0")/.."

PARDOVEX_BENCH=1 scripts/setup.sh
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARDOVEX_BUILD_BENCH=ON -DPARDOVEX_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target pardovex-batch >/dev/null

runs=${1:-200}
input=${INPUT:-$PWD/../shared/fixtures/wgs84_int16_4x4_pixelispoint.tif}
work=${WORK:-${TMPDIR:-/tmp}/pardovex-startup}
batch=$PWD/$build/bin/pardovex-batch
tiffinfo=$(command -v tiffinfo)
mkdir -p "$work"
output=$work/out.tif

# Over an earlier output (ext4 then starts writing the new one back at the rename) and to a
# fresh name, as when many tiles are converted once each.
hyperfine --warmup 5 -N --runs "$runs" --export-json "$work/startup.json" \
    -n tiffinfo "$tiffinfo $input" \
    -n "pardovex-batch, output replaced" "$batch -q $input $output" \
    -n "pardovex-batch, new output" --prepare "rm -f $output" "$batch -q $input $output" \
    >"$work/hyperfine.txt"
cat "$work/hyperfine.txt"

python3 - "$work/startup.json" "$batch" "$tiffinfo" <<'EOF'
import json, subprocess, sys

def libraries(program):
    lines = subprocess.run(["ldd", program], capture_output=True, text=True, check=True).stdout
    return sum(1 for line in lines.splitlines() if line.strip() and "vdso" not in line)

results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
base = results["tiffinfo"]
print()
print("| command | mean ms | min ms | / tiffinfo | shared libraries |")
print("|---|---|---|---|---|")
for name, r in results.items():
    program = sys.argv[3] if name == "tiffinfo" else sys.argv[2]
    print(f"| {name} | {r['mean'] * 1e3:.2f} ± {r['stddev'] * 1e3:.2f} | {r['min'] * 1e3:.2f} "
          f"| {r['mean'] / base['mean']:.2f} | {libraries(program)} |")
EOF
