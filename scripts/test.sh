#!/usr/bin/env bash
# Sets up the machine, builds Pardovex from scratch in a release and a sanitizer
# (AddressSanitizer + UBSan) configuration, and runs every test in both, the real-window
# test under Xvfb included.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
status=0
passed=0
failed=0
for config in release sanitize; do
    dir="build/$config"
    flags=(-G Ninja -DPARDOVEX_WERROR=ON)
    if [[ $config == sanitize ]]; then
        flags+=(-DPARDOVEX_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
    else
        flags+=(-DCMAKE_BUILD_TYPE=RelWithDebInfo)
    fi
    rm -rf "$dir"
    cmake -S . -B "$dir" "${flags[@]}"
    cmake --build "$dir" -j "$jobs"
    echo "== tests: $config =="
    log="$dir/ctest-output.txt"
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 900 2>&1 | tee "$log" || status=1
    # "100% tests passed, 0 tests failed out of 247"
    if summary=$(grep -E 'tests failed out of [0-9]+' "$log" | tail -n 1); then
        total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$summary")
        bad=$(sed -E 's/.* ([0-9]+) tests failed.*/\1/' <<<"$summary")
        passed=$((passed + total - bad))
        failed=$((failed + bad))
    else
        status=1
    fi
done
# Formatting: every C++ file as .clang-format lays it out.
if scripts/check-format.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi
# A bounded, repeatable fuzzing run of the conversion job (clang, libFuzzer, ASan + UBSan) in
# build/fuzz: a fixed seed and number of inputs, so that a commit always passes or always fails.
rm -rf build/fuzz
if scripts/fuzz.sh --repeatable; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi

echo "Resumo: $passed passed, $failed failed"
exit $status
