#!/usr/bin/env bash
# Sets up the machine, builds Pardovex from scratch in a release and a sanitizer
# (AddressSanitizer + UBSan) configuration, and runs every test in both, the real-window
# test under Xvfb included.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh

jobs=$(nproc)
status=0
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
    ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600 || status=1
done
# A bounded fuzzing run of the conversion job (clang, libFuzzer, ASan + UBSan) in build/fuzz.
rm -rf build/fuzz
scripts/fuzz.sh 60 || status=1
exit $status
