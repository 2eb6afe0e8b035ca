#!/usr/bin/env bash
# The benchmark: pardovex-batch side by side with gdal_translate, cp and GNU parallel on
# MODIS-sized inputs it writes itself, start-up on a 4 x 4 file beside tiffinfo, the row
# mapping alone beside memcpy, heap peaks on all processors and on two (the budget: 1 MB a
# processor), a batch resumed with -n against a full run, the README's Slurm recipe on a
# private Slurm against pardovex-batch -j alone (as root; bench/slurm.sh), and one table of
# ratios (ours / theirs) and parallel efficiency. Not part of the test suite.
#
#   bench/run.sh [RUNS]        (RUNS: timed runs of each command, default 5; the batches 3)
#
# Every command runs on all processors and pinned to two (taskset -c 0,1), in one
# alternation, so that the two columns see the same machine. About five minutes.
# Environment: BUILD (build folder, default build-bench), WORK (inputs and outputs, default
# $TMPDIR/pardovex-bench, about 2 GB), TALL=1 (also a 4800 x 48000 image). The table is
# printed and written to $WORK/results.md; bench/RESULTS.md keeps the one quoted in the README.
set -euo pipefail
cd "$(dirname "$0")/.."

PARDOVEX_BENCH=1 scripts/setup.sh
build=${BUILD:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARDOVEX_BUILD_BENCH=ON -DPARDOVEX_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target pardovex-batch pardovex-bench-input pardovex-mapping-bench >&2

exec python3 bench/compare.py --bin "$build/bin" --work "${WORK:-${TMPDIR:-/tmp}/pardovex-bench}" --runs "${1:-5}" \
    ${TALL:+--tall}
