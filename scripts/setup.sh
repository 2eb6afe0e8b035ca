#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Pardovex needs.
# Safe to run again: apt-get skips what is already there. Never prompts.
set -euo pipefail

packages=(
    build-essential cpp cmake pkg-config ninja-build
    libtiff-dev libdeflate-dev libgeotiff-dev
    libhdfeos-dev libhdf4-alt-dev libgctp-dev libtirpc-dev libjpeg-dev zlib1g-dev hdf4-tools
    libseccomp-dev
    libfltk1.3-dev fonts-dejavu-core
    googletest libgtest-dev libgmock-dev
    clang clang-format libclang-rt-14-dev
    xvfb xauth xdotool x11-utils xclip imagemagick openbox
    gdal-bin python3-gdal python3-pyproj python3-rasterio libtiff-tools geotiff-bin
    valgrind python3 locales libc-l10n
    slurm-wlm munge
    desktop-file-utils appstream lintian parallel groff-base man-db dpkg-dev
    g++-mingw-w64-x86-64-posix mingw-w64-tools libz-mingw-w64-dev libproj-dev wine wine64 nsis zip unzip
)
if [[ "${PARDOVEX_BENCH:-0}" == 1 ]]; then
    packages+=(libbenchmark-dev hyperfine parallel heaptrack linux-perf time)
fi

missing=()
for p in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$p" 2>/dev/null) || true
    [[ $status == "install ok installed" ]] || missing+=("$p")
done
((${#missing[@]} == 0)) && exit 0

sudo=""
if [[ $(id -u) -ne 0 ]]; then sudo="sudo"; fi
# A fresh cloud machine's unattended upgrades hold the package locks for minutes after boot:
# setup waits up to 15 minutes for them instead of failing at once. apt-get waits for the
# dpkg lock itself (DPkg::Lock::Timeout); "apt-get update" takes the package lists' lock,
# which that option does not cover, so it is tried again while another process holds it.
lock_wait=900
apt_get=($sudo env DEBIAN_FRONTEND=noninteractive LC_ALL=C apt-get -o DPkg::Lock::Timeout=$lock_wait)
deadline=$((SECONDS + lock_wait))
until output=$("${apt_get[@]}" update -q 2>&1); do
    if [[ $output != *"Could not get lock"* ]] || ((SECONDS >= deadline)); then
        printf '%s\n' "$output" >&2
        exit 1
    fi
    echo "setup: another process holds the package lists' lock; waiting"
    sleep 5
done
printf '%s\n' "$output"
"${apt_get[@]}" install -y -q --no-install-recommends "${missing[@]}"
