#!/usr/bin/env bash
# Cross-compiles Pardovex for 64-bit Windows into build/windows (or the folder given), with
# Debian's MinGW-w64 compilers and the libraries compiled from ../shared/src: Pardovex.exe (GUI)
# and pardovex-batch.exe (console), statically linked, the test suites that run under Wine,
# and (target windows-packages) the installer Pardovex-VERSION-setup.exe and a .zip of the two
# programs. The resource compiler runs on this machine, so it is built for it first, in
# build/windows/host. Further CMake options may follow the folder.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build/windows}"
shift || true
jobs=$(($(nproc) < 8 ? $(nproc) : 8))

cmake -S . -B "$dir/host" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPARDOVEX_BUILD_TESTS=OFF >/dev/null
cmake --build "$dir/host" -j "$jobs" --target pardovex-rc

cmake -S . -B "$dir" -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64.cmake \
    -DCMAKE_BUILD_TYPE=Release -DPARDOVEX_WERROR=ON -DPARDOVEX_BUILD_UI=ON -DPARDOVEX_BUILD_TESTS=ON -DPARDOVEX_HOST_RC="$PWD/$dir/host/bin/pardovex-rc" "$@" >/dev/null
cmake --build "$dir" -j "$jobs" --target all windows-packages
