#!/usr/bin/env bash
# Builds the fuzz target with clang (libFuzzer, AddressSanitizer, UBSan) in build/fuzz and
# runs it on the conversion job for a bounded time, seeded with a file of every kind the
# tests write, the real fixtures and the earlier findings (fuzz/regressions). The corpus it
# grows stays in build/fuzz/corpus for the next run; what it finds lands in
# build/fuzz/findings, and the script then fails.
#
#   scripts/fuzz.sh [SECONDS [LIBFUZZER OPTIONS...]]     (default 60 s, one job per processor)
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
dir=build/fuzz
mkdir -p build
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DPARDOVEX_FUZZ=ON -DPARDOVEX_BUILD_UI=OFF \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$dir.configure.log" 2>&1 || { cat "$dir.configure.log"; exit 1; }
cmake --build "$dir" -j "$(nproc)" --target pardovex-fuzz-convert pardovex-make-seeds

seeds=$dir/seeds corpus=$dir/corpus findings=$dir/findings
rm -rf "$seeds" "$findings"
mkdir -p "$seeds" "$corpus" "$findings"
ASAN_OPTIONS=detect_leaks=0 "$dir/bin/pardovex-make-seeds" "$seeds"
cp ../shared/fixtures/*.tif fuzz/regressions/*.tif "$seeds"/

echo "== fuzzing the conversion job for $seconds s (log: $dir/fuzz.log) =="
status=0
"$dir/bin/pardovex-fuzz-convert" -fork="$(nproc)" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
    -max_len=65536 -artifact_prefix="$findings/" "$@" "$corpus" "$seeds" > "$dir/fuzz.log" 2>&1 || status=$?
grep -E '^#[0-9]+' "$dir/fuzz.log" | tail -1 || true
if [[ $status -ne 0 ]] || [[ -n $(ls -A "$findings") ]]; then
    grep -E 'pardovex-fuzz:|ERROR: |SUMMARY: ' "$dir/fuzz.log" | head -20 || true
    echo "fuzzing found a fault; the input is in $findings (status $status)"
    ls -l "$findings"
    exit 1
fi
echo "fuzzing found nothing"
