#!/usr/bin/env bash
# Cross-compiles Pardovex for 64-bit Windows into build/windows (or the folder given), with
# Debian's MinGW-w64 compilers and the libraries compiled from ../shared/src: pardovex-batch.exe
# (console), statically linked, and the test suites that run under Wine. Further CMake options may follow the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build/windows}"
shift || true
jobs=$(($(nproc) < 8 ? $(nproc) : 8))

cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DPARDOVEX_WERROR=ON -DPARDOVEX_BUILD_UI=OFF -DPARDOVEX_BUILD_TESTS=ON "$@" >/dev/null
cmake --build "$dir" -j "$jobs"
