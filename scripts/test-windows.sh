#!/usr/bin/env bash
# The Windows stage of the test command: cross-builds the Windows programs into build/windows
# and tests them under Wine, in a Wine prefix of the build's own (build/windows/wine, made
# once): the GoogleTest suites that need no window, the dialog driven with xdotool on an Xvfb
# of its own, the converter against the Linux build's on the same inputs,
# byte for byte, and the installer (silent install, a conversion, silent uninstall).
# Usage: test-windows.sh [LINUX_BUILD_DIR]   (default build/release, which must be built)
set -euo pipefail
cd "$(dirname "$0")/.."
linux_dir="${1:-build/release}"
dir=build/windows
fixtures=../shared/fixtures

scripts/build-windows.sh "$dir"

export WINEPREFIX="$PWD/$dir/wine" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY
if [[ ! -f "$WINEPREFIX/system.reg" ]]; then
    wineboot -i >/dev/null 2>&1
    wineserver -w
fi

status=0
run() { # name, command...
    local name=$1
    shift
    echo "-- $name"
    if "$@"; then echo "-- $name: passou"; else echo "-- $name: FALHOU"; status=1; fi
}

run unit-tests wine "$dir/bin/windows_tests.exe" --gtest_brief=1
# The prefix's server ends before the dialog's test, so that the session it starts has the
# test's display.
wineserver -w
run dialog tests/windows/dialog_test.sh "$dir/bin" "$linux_dir/bin" "$dir/dialog-test"
wineserver -w
run batch-outputs python3 tests/windows/batch_compare.py "$dir/bin" "$linux_dir/bin" \
    "$linux_dir/tests/robust/corpus" "$fixtures" "$dir/batch-compare"
wineserver -w
run installer tests/windows/installer_test.sh "$dir" "$linux_dir/bin" "$dir/installer-test"
wineserver -k || true
exit $status
