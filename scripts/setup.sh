#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Pardovex needs.
# Safe to run again: apt-get skips what is already there. Never prompts.
set -euo pipefail

packages=(
    build-essential cpp cmake pkg-config ninja-build
    libtiff-dev libdeflate-dev libgeotiff-dev
    libfltk1.3-dev fonts-dejavu-core
    googletest libgtest-dev libgmock-dev
    clang clang-format libclang-rt-14-dev
    xvfb xauth xdotool x11-utils imagemagick openbox
    gdal-bin libtiff-tools geotiff-bin
    valgrind python3
    desktop-file-utils appstream lintian parallel groff-base man-db dpkg-dev
)
if [[ "${PARDOVEX_BENCH:-0}" == 1 ]]; then
    packages+=(libbenchmark-dev hyperfine parallel heaptrack linux-perf time)
fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
$sudo apt-get install -y -q --no-install-recommends "${missing[@]}"
