#!/usr/bin/env bash
# A 2 x 2 mosaic of 4800 x 4800 NDVI tiles (cells h12..13, v9..10): uncompressed strips,
# Deflate strips, and four granules' fields, through the library (pardovex-mosaic-bench),
# beside the four tiles converted one by one with pardovex-batch -j on all processors, and
# beside gdalbuildvrt followed by gdal_translate -ot Byte -scale on all processors. Prints a
# Markdown table of medians and peak resident memory. Not part of the test suite.
#
#   bench/mosaic.sh [RUNS]    (default 5)
#
# Environment: BUILD (default build-bench), WORK (default $TMPDIR/pardovex-bench-mosaic), JOBS (the
# build's, default all processors).
set -euo pipefail
shopt -s inherit_errexit
cd "$(dirname "$0")/.."
runs=${1:-5}
build=${BUILD:-build-bench}
work=${WORK:-${TMPDIR:-/tmp}/pardovex-bench-mosaic}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARDOVEX_BUILD_BENCH=ON -DPARDOVEX_BUILD_UI=OFF >/dev/null
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target pardovex-batch pardovex-bench-input pardovex-bench-granule \
    pardovex-mosaic-bench >&2
mkdir -p "$work"
cell=1111950.5197665
field="250m 16 days NDVI"
grid=MODIS_Grid_16DAY_250m_500m_VI

names() { # FOLDER ENDING: the four tiles' paths
    for v in 9 10; do for h in 12 13; do
        printf '%s\n' "$work/$1/MOD13Q1.A2024001.h${h}v$(printf %02d $v).061$2"
    done; done
}
for layout in strips deflate; do
    mkdir -p "$work/$layout"
    [[ -f $work/$layout.tif ]] || "$build/bin/pardovex-bench-input" "$layout" 4800 4800 "$work/$layout.tif"
    for v in 9 10; do for h in 12 13; do
        tile="$work/$layout/MOD13Q1.A2024001.h${h}v$(printf %02d $v).061.250m_16_days_NDVI.tif"
        [[ -f $tile ]] && continue
        cp "$work/$layout.tif" "$tile"
        read -r ulx uly lrx lry < <(awk -v h=$h -v v=$v -v c=$cell 'BEGIN {
            x = -20015109.354 + h * c; y = 10007554.677 - v * c; printf "%.9f %.9f %.9f %.9f\n", x, y, x + c, y - c }')
        gdal_edit.py -a_ullr "$ulx" "$uly" "$lrx" "$lry" "$tile"
    done; done
done
mkdir -p "$work/granules"
for v in 9 10; do for h in 12 13; do
    tile="$work/granules/MOD13Q1.A2024001.h${h}v$(printf %02d $v).061.hdf"
    [[ -f $tile ]] || "$build/bin/pardovex-bench-granule" "$tile" 0 $h $v
done; done

# Median wall time in seconds and peak resident memory in MB of "$@", over $runs runs.
measure() {
    local times=() peak=0 start end kb
    for ((i = 0; i < runs; i++)); do
        rm -rf "$work/out" && mkdir -p "$work/out"
        start=$(date +%s%N)
        /usr/bin/time -f '%M' -o "$work/peak" "$@" >/dev/null
        end=$(date +%s%N)
        times+=("$(awk -v n=$((end - start)) 'BEGIN { printf "%.3f", n / 1e9 }')")
        kb=$(tail -1 "$work/peak")
        ((kb > peak)) && peak=$kb
    done
    printf '%s %s\n' "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")" $((peak / 1024))
}
# gdalbuildvrt VRT INPUTS..., then gdal_translate of the VRT, on all processors.
gdal=(bash -c 'vrt=$1 out=$2 && shift 2 && gdalbuildvrt -q "$vrt" "$@" &&
    gdal_translate -q --config GDAL_NUM_THREADS ALL_CPUS -ot Byte -scale "$vrt" "$out"' gdal)

echo "| tiles | mosaic (s) | batch -j$(nproc), 4 tiles (s) | gdalbuildvrt + gdal_translate (s) | mosaic / batch | mosaic / gdal | peak MB mosaic / batch / gdal |"
echo "|---|---|---|---|---|---|---|"
for kind in strips deflate granules; do
    if [[ $kind == granules ]]; then
        mapfile -t tiles < <(names granules .hdf)
        fieldOption=(--field="$field")
        gdalInputs=()
        for t in "${tiles[@]}"; do gdalInputs+=("HDF4_EOS:EOS_GRID:\"$t\":$grid:$field"); done
    else
        mapfile -t tiles < <(names $kind .250m_16_days_NDVI.tif)
        fieldOption=()
        gdalInputs=("${tiles[@]}")
    fi
    ours=$(measure "$build/bin/pardovex-mosaic-bench" "${fieldOption[@]}" "$work/out/mosaic.tif" "${tiles[@]}")
    batch=$(measure "$build/bin/pardovex-batch" -q -j "$(nproc)" "${fieldOption[@]}" -o "$work/out" "${tiles[@]}")
    theirs=$(measure "${gdal[@]}" "$work/out/m.vrt" "$work/out/gdal.tif" "${gdalInputs[@]}")
    ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
    echo "| $kind | ${ours% *} | ${batch% *} | ${theirs% *} | $(ratio "${ours% *}" "${batch% *}") |" \
        "$(ratio "${ours% *}" "${theirs% *}") | ${ours#* } / ${batch#* } / ${theirs#* } |"
done
