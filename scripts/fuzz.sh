#!/usr/bin/env bash
# Builds the fuzz target with clang (libFuzzer, AddressSanitizer, UBSan, and libgeotiff
# compiled from source with the same instrumentation) in build/fuzz and runs it on the
# conversion job, seeded with a file of every kind the tests write, the real fixtures (where
# there are) and the earlier findings (fuzz/regressions). What it finds lands in
# build/fuzz/findings, and the script then fails.
#
#   scripts/fuzz.sh [SECONDS [LIBFUZZER OPTIONS...]]
#       A campaign: default 60 s, one job per processor; the corpus it grows stays in
#       build/fuzz/corpus for the next one.
#   scripts/fuzz.sh --repeatable [RUNS]
#       The test command's run: every seed, fixture and finding converted whole, then RUNS
#       (default 40000) inputs mutated from them with a fixed seed, in one process, from no
#       earlier corpus, with no address randomisation, and without coverage from code whose
#       path depends on thread timing; the same commit always gives the same result.
set -euo pipefail
cd "$(dirname "$0")/.."

repeatable=OFF
if [[ ${1:-} == --repeatable ]]; then
    repeatable=ON
    runs=${2:-40000}
else
    seconds=${1:-60}
    shift || true
fi
dir=build/fuzz
mkdir -p build
CC=clang CXX=clang++ cmake -S . -B "$dir" -G Ninja -DPARDOVEX_FUZZ=ON -DPARDOVEX_FUZZ_REPEATABLE=$repeatable \
    -DPARDOVEX_BUILD_UI=OFF -DCMAKE_BUILD_TYPE=RelWithDebInfo > "$dir.configure.log" 2>&1 ||
    { cat "$dir.configure.log"; exit 1; }
# What the configuration found missing beside the project (libgeotiff's source, the fixtures).
grep -E 'not found in|No real fixtures' "$dir.configure.log" || true
cmake --build "$dir" -j "$(nproc)" --target pardovex-fuzz-convert pardovex-make-seeds pardovex-fuzz-granule \
    pardovex-make-granule-seeds

seeds=$dir/seeds corpus=$dir/corpus findings=$dir/findings
rm -rf "$seeds" "$findings"
mkdir -p "$seeds" "$corpus" "$findings"
ASAN_OPTIONS=detect_leaks=0 "$dir/bin/pardovex-make-seeds" "$seeds"
# The real fixtures where the build found them (PARDOVEX_FIXTURES_DIR); the seeds and the
# regression files alone otherwise.
fixtures=$(sed -n 's/^PARDOVEX_FIXTURES_DIR:PATH=//p' "$dir/CMakeCache.txt")
if compgen -G "$fixtures/*.tif" >/dev/null; then
    cp "$fixtures"/*.tif "$seeds"/
else
    echo "no real fixtures in $fixtures: fuzzing from the generated seeds and the regression files"
fi
cp fuzz/regressions/*.tif "$seeds"/

status=0
if [[ $repeatable == ON ]]; then
    echo "== fuzzing the conversion job: the seeds, then $runs mutated inputs (log: $dir/fuzz.log) =="
    scratch=$dir/repeatable-corpus
    rm -rf "$scratch"
    mkdir -p "$scratch"
    fuzz=(setarch "$(uname -m)" -R "$dir/bin/pardovex-fuzz-convert" -timeout=120 -rss_limit_mb=4096
        -artifact_prefix="$findings/")
    {
        "${fuzz[@]}" "$seeds"/* &&
            "${fuzz[@]}" -seed=1 -runs="$runs" -max_len=65536 -reload=0 -use_counters=0 -use_cmp=0 \
                -use_memmem=0 -use_value_profile=0 "$scratch" "$seeds"
    } > "$dir/fuzz.log" 2>&1 || status=$?
else
    echo "== fuzzing the conversion job for $seconds s (log: $dir/fuzz.log) =="
    "$dir/bin/pardovex-fuzz-convert" -fork="$(nproc)" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 \
        -max_len=65536 -artifact_prefix="$findings/" "$@" "$corpus" "$seeds" > "$dir/fuzz.log" 2>&1 || status=$?
fi
grep -E '^#[0-9]+' "$dir/fuzz.log" | tail -1 || true
if [[ $status -ne 0 ]] || [[ -n $(ls -A "$findings") ]]; then
    grep -m 20 -E 'pardovex-fuzz:|ERROR: |SUMMARY: ' "$dir/fuzz.log" || true
    echo "fuzzing found a fault; the input is in $findings (status $status)"
    ls -l "$findings"
    exit 1
fi

# Granules: fewer runs, since each one starts the job's helper process twice.
granuleSeeds=$dir/granule-seeds granuleCorpus=$dir/granule-corpus
rm -rf "$granuleSeeds"
mkdir -p "$granuleSeeds" "$granuleCorpus"
"$dir/bin/pardovex-make-granule-seeds" "$granuleSeeds"
cp tests/hdf/crashes/*.hdf "$granuleSeeds"/
if [[ $repeatable == ON ]]; then
    granuleRuns=$((runs / 40))
    echo "== fuzzing granules: the seeds, then $granuleRuns mutated inputs (log: $dir/fuzz-granule.log) =="
    scratch=$dir/repeatable-granule-corpus
    rm -rf "$scratch"
    mkdir -p "$scratch"
    fuzz=(setarch "$(uname -m)" -R "$dir/bin/pardovex-fuzz-granule" -timeout=120 -rss_limit_mb=4096
        -artifact_prefix="$findings/")
    {
        "${fuzz[@]}" "$granuleSeeds"/* &&
            "${fuzz[@]}" -seed=1 -runs="$granuleRuns" -max_len=65536 -reload=0 -use_counters=0 -use_cmp=0 \
                -use_memmem=0 -use_value_profile=0 "$scratch" "$granuleSeeds"
    } > "$dir/fuzz-granule.log" 2>&1 || status=$?
else
    echo "== fuzzing granules for $((seconds / 4 + 1)) s (log: $dir/fuzz-granule.log) =="
    "$dir/bin/pardovex-fuzz-granule" -fork="$(nproc)" -max_total_time="$((seconds / 4 + 1))" -timeout=60 \
        -rss_limit_mb=4096 -max_len=65536 -artifact_prefix="$findings/" "$granuleCorpus" "$granuleSeeds" \
        > "$dir/fuzz-granule.log" 2>&1 || status=$?
fi
grep -E '^#[0-9]+' "$dir/fuzz-granule.log" | tail -1 || true
if [[ $status -ne 0 ]] || [[ -n $(ls -A "$findings") ]]; then
    grep -m 20 -E 'pardovex-fuzz:|ERROR: |SUMMARY: ' "$dir/fuzz-granule.log" || true
    echo "fuzzing granules found a fault; the input is in $findings (status $status)"
    ls -l "$findings"
    exit 1
fi
echo "fuzzing found nothing"
