#!/usr/bin/env bash
# A 4800 x 4800 granule field through pardovex-batch and through gdal_translate -ot Byte
# -scale of the same subdataset, side by side in one alternation, on all processors and
# pinned to two (taskset -c 0,1); the field compressed whole with Deflate, as the archive's
# granules are, and in 480 x 480 chunks. Prints a Markdown table of medians and peak memory.
# Not part of the test suite.
#
#   bench/granules.sh [RUNS]    (default 5)
#
# Environment: BUILD (default build-bench), WORK (default $TMPDIR/pardovex-bench-granules).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${BUILD:-build-bench}
work=${WORK:-${TMPDIR:-/tmp}/pardovex-bench-granules}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARDOVEX_BUILD_BENCH=ON -DPARDOVEX_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target pardovex-batch pardovex-bench-granule >&2
mkdir -p "$work"
[[ -f $work/whole.hdf ]] || "$build/bin/pardovex-bench-granule" "$work/whole.hdf"
[[ -f $work/chunked.hdf ]] || "$build/bin/pardovex-bench-granule" "$work/chunked.hdf" 480
field="250m 16 days NDVI"
grid=MODIS_Grid_16DAY_250m_500m_VI

# Median wall time in seconds and peak resident memory in MB of "$@", over $runs runs.
measure() {
    local times=() peak=0 line
    for ((i = 0; i < runs; i++)); do
        line=$(/usr/bin/time -f '%e %M' "$@" 2>&1 >/dev/null | tail -1)
        times+=("${line% *}")
        ((${line#* } > peak)) && peak=${line#* }
    done
    printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")" $((peak / 1024))
}

echo "| granule | processors | pardovex-batch (s) | gdal_translate (s) | ratio | peak MB ours / gdal |"
echo "|---|---|---|---|---|---|"
for layout in whole chunked; do
    for pin in all two; do
        prefix=()
        [[ $pin == two ]] && prefix=(taskset -c 0,1)
        rm -f "$work/ours.tif" "$work/gdal.tif"
        ours=$(measure "${prefix[@]}" "$build/bin/pardovex-batch" -q --field="$field" "$work/$layout.hdf" \
            "$work/ours.tif")
        gdal=$(measure "${prefix[@]}" gdal_translate -q -ot Byte -scale \
            "HDF4_EOS:EOS_GRID:\"$work/$layout.hdf\":$grid:$field" "$work/gdal.tif")
        ratio=$(awk -v a="${ours% *}" -v b="${gdal% *}" 'BEGIN { printf "%.2f", a / b }')
        echo "| $layout | $pin | ${ours% *} | ${gdal% *} | $ratio | ${ours#* } / ${gdal#* } |"
    done
done
