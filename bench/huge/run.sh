#!/usr/bin/env bash
# Times the conversion of a 65,536 x 70,000 image whose 8-bit output (4.6 GB, uncompressed)
# passes the 4 GiB of a classic TIFF and is written as a BigTIFF. The input is LERC
# compressed (190 MB). Needs about 6 GB free in the folder given (default /tmp).
#
#   bench/huge/run.sh [BUILD_DIR [FOLDER]]      (BUILD_DIR default build/release)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/release}
folder=$(mktemp -d "${2:-/tmp}/pardovex-huge-XXXXXX")
trap 'rm -rf "$folder"' EXIT
cmake --build "$build" --target pardovex-batch pardovex-make-large > /dev/null
free=$(df --output=avail -B1 "$folder" | tail -1)
if ((free < 6 * 1024 * 1024 * 1024)); then
    echo "needs 6 GB free in $folder"
    exit 1
fi
"$build/bin/pardovex-make-large" "$folder/grande.tif" 65536 70000 16 lerc
for run in 1 2 3; do
    rm -f "$folder/saida.tif"
    sync
    start=$(date +%s.%N)
    "$build/bin/pardovex-batch" -q --rule=default "$folder/grande.tif" "$folder/saida.tif"
    end=$(date +%s.%N)
    printf 'run %d: %.1f s, output %s bytes\n' "$run" "$(awk "BEGIN { print $end - $start }")" "$(stat -c %s "$folder/saida.tif")"
done
