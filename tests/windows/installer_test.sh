#!/usr/bin/env bash
# The Windows installer under Wine: a silent install for the current user with the PATH
# asked for, the Start-menu entries and the licence texts in place, the installed batch
# converter turns the sample tile into the Linux program's bytes, and the silent uninstall
# leaves no file, Start-menu entry, PATH entry or uninstall record behind; the .zip holds
# both programs.
# Usage: installer_test.sh WINDOWS_BUILD_DIR LINUX_BIN WORK_DIR
set -euo pipefail
build=$(realpath "$1") linux_bin=$(realpath "$2") work=$3
: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix of the build}"
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
"$linux_bin/pardovex-sample" "$work/amostra_NDVI.tif" >/dev/null
"$linux_bin/pardovex-batch" -q "$work/amostra_NDVI.tif" "$work/esperada.tif"

installer=$(ls "$build"/Pardovex-*-setup.exe)
archive=$(ls "$build"/Pardovex-*-windows-x86_64.zip)
listing=$(unzip -l "$archive")
grep -qF "Pardovex/Pardovex.exe" <<<"$listing" || fail "Pardovex.exe is not in the archive"
grep -qF "Pardovex/pardovex-batch.exe" <<<"$listing" || fail "pardovex-batch.exe is not in the archive"

user_dir=$(winepath -u 'C:\users' 2>/dev/null)/$(whoami)
folder="$user_dir/AppData/Local/Programs/Pardovex"
menu="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Pardovex"
key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Pardovex'
path_now() { wine reg query 'HKCU\Environment' /v Path 2>/dev/null | tr -d '\r' | grep -i path || true; }

wine "$installer" /S /PATH
wineserver -w
for file in Pardovex.exe pardovex-batch.exe Desinstalar.exe licencas/libtiff.txt licencas/libgeotiff.txt \
    licencas/libdeflate.txt licencas/zlib.txt licencas/Pardovex.txt; do
    [[ -f $folder/$file ]] || fail "$file was not installed"
done
[[ -f $menu/Pardovex.lnk ]] || fail "no Start-menu entry"
grep -qF 'AppData\Local\Programs\Pardovex' <<<"$(path_now)" || fail "the PATH was not extended"
wine reg query "$key" >/dev/null 2>&1 || fail "no uninstall record"

wine "$folder/pardovex-batch.exe" -q "$work/amostra_NDVI.tif" "$work/instalada.tif" || fail "the installed converter failed"
cmp "$work/instalada.tif" "$work/esperada.tif" || fail "the installed converter's output differs"

wine "$folder/Desinstalar.exe" /S
wineserver -w
[[ ! -e $folder ]] || fail "the uninstaller left $(ls -A "$folder")"
[[ ! -e $menu ]] || fail "the uninstaller left the Start-menu folder"
grep -qF 'Programs\Pardovex' <<<"$(path_now)" && fail "the uninstaller left the PATH entry"
wine reg query "$key" >/dev/null 2>&1 && fail "the uninstaller left the uninstall record"
echo "installer: installed, converted, uninstalled without a trace: ok"
