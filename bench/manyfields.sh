#!/usr/bin/env bash
# Granules of many small fields: pardovex-batch -j2 converting every field of a granule of
# 1000 int16 fields of 4 x 4 in one grid, and of one of 300 grids of one such field, and
# --list of each, beside 1000 GeoTIFFs of 4 x 4 converted in one run. Prints a Markdown
# table of wall times. Not part of the test suite.
#
#   bench/manyfields.sh [FIELDS] [GRIDS]    (default 1000 and 300)
#
# Environment: BUILD (default build-bench), WORK (default $TMPDIR/pardovex-bench-manyfields),
# INPUT (the 4 x 4 GeoTIFF, default the fixture in ../shared/fixtures).
set -euo pipefail
cd "$(dirname "$0")/.."
fields=${1:-1000}
grids=${2:-300}
build=${BUILD:-build-bench}
work=${WORK:-${TMPDIR:-/tmp}/pardovex-bench-manyfields}
input=${INPUT:-$PWD/../shared/fixtures/wgs84_int16_4x4_pixelispoint.tif}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARDOVEX_BUILD_BENCH=ON -DPARDOVEX_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j "$(nproc)" --target pardovex-batch pardovex-hdf-reader pardovex-bench-many-fields >&2
batch=$PWD/$build/bin/pardovex-batch
mkdir -p "$work/tiffs"
[[ -f $work/fields.hdf ]] || "$build/bin/pardovex-bench-many-fields" "$work/fields.hdf" fields "$fields"
[[ -f $work/grids.hdf ]] || "$build/bin/pardovex-bench-many-fields" "$work/grids.hdf" grids "$grids"
for ((i = 0; i < fields; i++)); do
    [[ -f $work/tiffs/t$i.tif ]] || cp "$input" "$work/tiffs/t$i.tif"
done

seconds() {
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { printf "%.2f", b - a }'
}

echo "| input | --list (s) | -j2, every field (s) |"
echo "|---|---|---|"
for granule in fields grids; do
    rm -rf "$work/out" && mkdir "$work/out"
    list=$(seconds "$batch" --list "$work/$granule.hdf")
    convert=$(seconds "$batch" -q -j2 -o "$work/out" "$work/$granule.hdf")
    echo "| $granule.hdf ($(find "$work/out" -name '*.tif' | wc -l) fields) | $list | $convert |"
done
rm -rf "$work/out" && mkdir "$work/out"
echo "| $fields GeoTIFFs of 4 x 4 | - | $(seconds "$batch" -q -j2 -o "$work/out" "$work"/tiffs/*.tif) |"
