#!/usr/bin/env bash
# Builds the Debian packages with cpack from this build folder (pardovex, the programs, and
# pardovex-dev, the library's files), checks their file lists, permissions and dependencies,
# has lintian look at them, unpacks them with dpkg -x and converts a sample tile with the
# unpacked pardovex-batch: the same bytes as the build's own program writes; the unpacked
# pardovex.pc names the unpacked headers and library.
# Usage: deb_test.sh BUILD_DIR VERSION PARDOVEX_BATCH PARDOVEX_SAMPLE WORK_FOLDER [static|shared]
# (how libgeotiff is linked; shared unless told)
set -euo pipefail
build=$1
version=$2
batch=$3
sample=$4
work=$5
geotiff=${6:-shared}
failures=0
fail() {
    echo "FALHA: $*"
    failures=$((failures + 1))
}

rm -rf "$work"
mkdir -p "$work"
# -B keeps cpack's staging and its output in the scratch folder, away from the build's own.
if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$work/out" >"$work/cpack.log" 2>&1; then
    cat "$work/cpack.log"
    exit 1
fi
debs=("$work"/out/pardovex_*.deb)
if ((${#debs[@]} != 1)) || [[ ! -f ${debs[0]} ]]; then
    echo "FALHA: cpack não fez exatamente um pardovex_*.deb"
    exit 1
fi
deb=${debs[0]}
[[ $(basename "$deb") == "pardovex_${version}_$(dpkg --print-architecture).deb" ]] || fail "nome do pacote: $(basename "$deb")"
dev="$work/out/pardovex-dev_${version}_$(dpkg --print-architecture).deb"
[[ -f $dev ]] || { echo "FALHA: cpack não fez $(basename "$dev")"; exit 1; }

# Every file, with its mode and owner; anything missing or extra (a stray install rule,
# a test program, a library) fails.
id=io.github.pardovex.pardovex
expected="-rwxr-xr-x root/root ./usr/bin/Pardovex
-rwxr-xr-x root/root ./usr/bin/pardovex-batch
-rwxr-xr-x root/root ./usr/libexec/pardovex/pardovex-hdf-reader
-rw-r--r-- root/root ./usr/libexec/pardovex/pardovex-proj.so
-rw-r--r-- root/root ./usr/share/applications/$id.desktop
-rw-r--r-- root/root ./usr/share/doc/pardovex/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/pardovex/copyright"
for size in 16 24 32 48 64 128 256; do
    expected+=$'\n'"-rw-r--r-- root/root ./usr/share/icons/hicolor/${size}x${size}/apps/pardovex.png"
done
expected+="
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/pardovex.svg
-rw-r--r-- root/root ./usr/share/man/man1/Pardovex.1.gz
-rw-r--r-- root/root ./usr/share/man/man1/pardovex-batch.1.gz
-rw-r--r-- root/root ./usr/share/metainfo/$id.metainfo.xml"
actual=$(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ {print $1, $2, $6}' | LC_ALL=C sort -k3)
expected=$(LC_ALL=C sort -k3 <<<"$expected")
[[ $actual == "$expected" ]] || fail "conteúdo do pacote:"$'\n'"$(diff <(echo "$expected") <(echo "$actual"))"
libdir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
expected_dev="-rw-r--r-- root/root ./$libdir/libpardovex.a
-rw-r--r-- root/root ./$libdir/pkgconfig/pardovex.pc
-rw-r--r-- root/root ./usr/share/doc/pardovex-dev/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/pardovex-dev/copyright"
for file in PardovexConfig PardovexConfigVersion PardovexTargets PardovexTargets-*; do
    expected_dev+=$'\n'"-rw-r--r-- root/root ./$libdir/cmake/Pardovex/$file.cmake"
done
# Every header of the library's face, and nothing else of the source tree.
for header in "$(dirname "$0")"/../../include/pardovex/*.h; do
    expected_dev+=$'\n'"-rw-r--r-- root/root ./usr/include/pardovex/$(basename "$header")"
done
# The targets file of the build type is named after it: its name is left open.
actual_dev=$(dpkg-deb --contents "$dev" | awk '$1 !~ /^d/ {print $1, $2, $6}' |
             sed 's|/PardovexTargets-[a-z]*\.cmake$|/PardovexTargets-*.cmake|' | LC_ALL=C sort -k3)
expected_dev=$(LC_ALL=C sort -k3 <<<"$expected_dev")
[[ $actual_dev == "$expected_dev" ]] ||
    fail "conteúdo de pardovex-dev:"$'\n'"$(diff <(echo "$expected_dev") <(echo "$actual_dev"))"
for package in "$deb" "$dev"; do
    dirs=$(dpkg-deb --contents "$package" | awk '$1 ~ /^d/ && ($1 != "drwxr-xr-x" || $2 != "root/root") {print}')
    [[ -z $dirs ]] || fail "pastas sem drwxr-xr-x root/root em $(basename "$package"): $dirs"
done

# dpkg-shlibdeps names the libraries the programs and the PROJ module link: the programs,
# linked from libgeotiff.a, load neither libgeotiff nor PROJ (link.without_proj), and the
# module that a box in degrees loads brings both.
depends=$(dpkg-deb --field "$deb" Depends)
names=$(tr ',' '\n' <<<"$depends" | awk '{print $1}')
libraries=(libc6 libstdc++6 libtiff6 libfltk1.3 libgeotiff5 libproj25)
for library in "${libraries[@]}"; do
    grep -qxF "$library" <<<"$names" || fail "Depends sem $library: $depends"
done
[[ $(dpkg-deb --field "$deb" Version) == "$version" ]] || fail "versão do pacote não é $version"
# The library's users need the headers and libraries it links, and the granule reader.
dev_depends=$(dpkg-deb --field "$dev" Depends)
dev_names=$(tr ',' '\n' <<<"$dev_depends" | sed 's/^ *//')
for package in "pardovex (= $version)" libtiff-dev libgeotiff-dev libdeflate-dev libhdfeos-dev libhdf4-alt-dev; do
    grep -qxF "$package" <<<"$dev_names" || fail "Depends de pardovex-dev sem $package: $dev_depends"
done
[[ $(dpkg-deb --field "$dev" Version) == "$version" ]] || fail "versão de pardovex-dev não é $version"

# Errors and warnings fail, and so does lintian failing to run; its informational tags
# (hardening flags, the .comment section) do not.
if ! command -v lintian >/dev/null; then
    fail "falta lintian: execute scripts/setup.sh"
elif ! report=$(lintian --fail-on error,warning "$deb" "$dev" 2>&1); then
    fail "lintian:"$'\n'"$report"
fi

# The unpacked files work where they land.
root=$work/root
dpkg -x "$deb" "$root"
dpkg -x "$dev" "$root"
[[ $("$root/usr/bin/pardovex-batch" --version) == "pardovex-batch $version" ]] || fail "pardovex-batch --version"
"$sample" "$work/MOD13A2.h13v10_NDVI.tif" >/dev/null
"$root/usr/bin/pardovex-batch" -q "$work/MOD13A2.h13v10_NDVI.tif" "$work/pacote_NDVI8.tif" || fail "pardovex-batch do pacote falhou"
"$batch" -q "$work/MOD13A2.h13v10_NDVI.tif" "$work/build_NDVI8.tif"
cmp -s "$work/pacote_NDVI8.tif" "$work/build_NDVI8.tif" || fail "o pardovex-batch do pacote grava outros bytes"
desktop-file-validate "$root/usr/share/applications/$id.desktop" || fail "desktop-file-validate na entrada instalada"
for page in "$root"/usr/share/man/man1/*.1.gz; do
    if ! errors=$(MANWIDTH=80 LC_ALL=C.UTF-8 man --warnings -l "$page" 2>&1 >/dev/null) || [[ -n $errors ]]; then
        fail "man -l $(basename "$page"): $errors"
    fi
done

pc_dir="$root/$libdir/pkgconfig"
# pkgconf escapes the spaces of a path with backslashes, as a shell word.
pc_variable() { # NAME
    local value words
    value=$(PKG_CONFIG_PATH="$pc_dir" pkg-config --variable="$1" pardovex) || return 1
    eval "words=($value)"
    printf '%s' "${words[0]}"
}
includedir=$(pc_variable includedir) || fail "pkg-config pardovex"
[[ -f $includedir/pardovex/Conversion.h ]] || fail "pardovex.pc: includedir $includedir sem pardovex/Conversion.h"
pc_libdir=$(pc_variable libdir)
[[ -f $pc_libdir/libpardovex.a ]] || fail "pardovex.pc: libdir $pc_libdir sem libpardovex.a"

((failures == 0)) || exit 1
echo "pacotes $(basename "$deb") e $(basename "$dev"): ok"
