#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UBSan, and libgeotiff
# compiled from source with the same instrumentation) in build/fuzz and runs them on the
# conversion job, seeded with a file of every kind the tests write, the real fixtures (where
# there are) and the earlier findings (fuzz/regressions), then on granules, seeded likewise
# (tests/hdf/crashes). What they find lands in build/fuzz/findings, and the script then fails.
#
#   scripts/fuzz.sh [SECONDS [LIBFUZZER OPTIONS...]]
#       A campaign: default 60 s (granules a quarter of it), one job per processor, the
#       options given to both targets; the corpora they grow stay in build/fuzz/corpus and
#       build/fuzz/granule-corpus for the next one.
#   scripts/fuzz.sh --repeatable [RUNS]
#       The test command's run: every seed, fixture and finding converted whole, then RUNS
#       (default 40000; for granules a fortieth of it) inputs mutated from them with a fixed
#       seed, in one process, from no earlier corpus, with no address randomisation, and
#       without coverage from code whose path depends on thread timing; the same commit
#       always gives the same result.
set -euo pipefail
cd "$(dirname "$0")/.."

repeatable=OFF runs='' seconds='' options=()
if [[ ${1:-} == --repeatable ]]; then
    repeatable=ON
    runs=${2:-40000}
else
    seconds=${1:-60}
    shift || true
    options=("$@")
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

# Fuzzes one target from the seeds in SEEDS as the mode asks, passing it OPTIONS. A campaign
# grows build/fuzz/CORPUS; the repeatable run starts from an empty build/fuzz/repeatable-CORPUS.
# Exits when it finds a fault.
fuzz_target() { # what it fuzzes, target, SEEDS, CORPUS, log, repeatable runs, campaign seconds, OPTIONS...
    local what=$1 target=$dir/bin/$2 seeds=$3 corpus=$dir/$4 scratch=$dir/repeatable-$4 log=$dir/$5 runs=$6
    local seconds=$7
    shift 7
    local status=0
    if [[ $repeatable == ON ]]; then
        echo "== fuzzing $what: the seeds, then $runs mutated inputs (log: $log) =="
        rm -rf "$scratch"
        mkdir -p "$scratch"
        local fuzz=(setarch "$(uname -m)" -R "$target" -timeout=120 -rss_limit_mb=4096
            -artifact_prefix="$findings/" "$@")
        {
            "${fuzz[@]}" "$seeds"/* &&
                "${fuzz[@]}" -seed=1 -runs="$runs" -max_len=65536 -reload=0 -use_counters=0 -use_cmp=0 \
                    -use_memmem=0 -use_value_profile=0 "$scratch" "$seeds"
        } > "$log" 2>&1 || status=$?
    else
        echo "== fuzzing $what for $seconds s (log: $log) =="
        mkdir -p "$corpus"
        "$target" -fork="$(nproc)" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=4096 -max_len=65536 \
            -artifact_prefix="$findings/" "$@" "$corpus" "$seeds" > "$log" 2>&1 || status=$?
    fi
    grep -E '^#[0-9]+' "$log" | tail -1 || true
    if [[ $status -ne 0 ]] || [[ -n $(ls -A "$findings") ]]; then
        grep -m 20 -E 'pardovex-fuzz:|ERROR: |SUMMARY: ' "$log" || true
        echo "fuzzing $what found a fault; the input is in $findings (status $status)"
        ls -l "$findings"
        exit 1
    fi
}

findings=$dir/findings
rm -rf "$findings"
mkdir -p "$findings"

seeds=$dir/seeds
rm -rf "$seeds"
mkdir -p "$seeds"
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
fuzz_target "the conversion job" pardovex-fuzz-convert "$seeds" corpus fuzz.log "$runs" "$seconds" "${options[@]}"

# Granules: fewer runs, since each one starts the job's helper process twice.
granuleSeeds=$dir/granule-seeds
rm -rf "$granuleSeeds"
mkdir -p "$granuleSeeds"
"$dir/bin/pardovex-make-granule-seeds" "$granuleSeeds"
cp tests/hdf/crashes/*.hdf "$granuleSeeds"/
fuzz_target granules pardovex-fuzz-granule "$granuleSeeds" granule-corpus fuzz-granule.log "$((runs / 40))" \
    "$((seconds / 4 + 1))" "${options[@]}"
echo "fuzzing found nothing"
