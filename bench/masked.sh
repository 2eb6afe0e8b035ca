#!/usr/bin/env bash
# The cost of a quality mask: a 4800 x 4800 NDVI field converted alone and masked by its
# granule's VI Quality field (two fields read), in one alternation, on all processors and
# pinned to two (taskset -c 0,1); the fields compressed whole with Deflate, and in 480 x 480
# chunks. Prints a Markdown table of medians. Not part of the test suite.
#
#   bench/masked.sh [RUNS]    (default 7)
#
# Environment: BUILD (default build-bench), WORK (default $TMPDIR/pardovex-bench-masked),
# MASK (default modland-checked,no-snow).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-7}
build=${BUILD:-build-bench}
work=${WORK:-${TMPDIR:-/tmp}/pardovex-bench-masked}
mask=${MASK:-modland-checked,no-snow}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARDOVEX_BUILD_BENCH=ON -DPARDOVEX_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target pardovex-batch pardovex-bench-granule >&2
mkdir -p "$work"
[[ -f $work/whole.hdf ]] || "$build/bin/pardovex-bench-granule" "$work/whole.hdf" --quality
[[ -f $work/chunked.hdf ]] || "$build/bin/pardovex-bench-granule" "$work/chunked.hdf" 480 --quality
field="250m 16 days NDVI"

seconds() {
    /usr/bin/time -f '%e' "$@" 2>&1 >/dev/null | tail -1
}
median() {
    sort -n | sed -n "$(((runs + 1) / 2))p"
}

echo "| granule | processors | unmasked (s) | masked (s) | masked / unmasked |"
echo "|---|---|---|---|---|"
for layout in whole chunked; do
    for pin in all two; do
        prefix=()
        [[ $pin == two ]] && prefix=(taskset -c 0,1)
        plain=() masked=()
        for ((i = 0; i < runs; i++)); do
            plain+=("$(seconds "${prefix[@]}" "$build/bin/pardovex-batch" -q --field="$field" "$work/$layout.hdf" \
                "$work/plain.tif")")
            masked+=("$(seconds "${prefix[@]}" "$build/bin/pardovex-batch" -q --field="$field" --mask="$mask" \
                "$work/$layout.hdf" "$work/masked.tif")")
        done
        a=$(printf '%s\n' "${plain[@]}" | median)
        b=$(printf '%s\n' "${masked[@]}" | median)
        echo "| $layout | $pin | $a | $b | $(awk -v a="$a" -v b="$b" 'BEGIN { printf "%.2f", b / a }') |"
    done
done
