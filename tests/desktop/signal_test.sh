#!/usr/bin/env bash
# Starts Pardovex under Xvfb, starts a conversion with the keyboard, and ends the program
# with SIGTERM, SIGINT and SIGHUP in the middle of it, the job held at a read of its input
# (tests/support/hold_job.sh): the temporary file beside the output is removed, an earlier
# output survives, the input is untouched, and the program ends as the signal would.
# Usage: signal_test.sh PARDOVEX PARDOVEX_MAKE_LARGE HOLD_LIBRARY WORK_FOLDER
set -uo pipefail

source "$(dirname "$0")/../support/on_own_display.sh"
on_own_display xdotool xprop -- "$@"
source "$(dirname "$0")/../support/x_waits.sh"
source "$(dirname "$0")/../support/hold_job.sh"

program=$1
make_large=$2
hold_so=$3
work=$4
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/../support/typeable_path.sh"
typeable_path work
input="$work/entrada_NDVI.tif"
output="$work/saida.tif"
# Large enough for the parallel engine, whose pieces come after the temporary file.
"$make_large" "$input" 32768 32768 16 lerc || { echo "cannot make the input"; exit 1; }
input_digest=$(md5sum < "$input")
passed=0 failed=0
app= manager=
trap '[[ -n $app ]] && kill -KILL "$app" 2> /dev/null; [[ -n $manager ]] && kill "$manager" 2> /dev/null; hold_cleanup; remove_typeable_links' EXIT
hold_library "$hold_so" || { echo "cannot link the hold library"; exit 1; }

# A window manager gives the dialog the keyboard focus, as on a desktop.
if command -v openbox > /dev/null; then
    openbox > /dev/null 2>&1 &
    manager=$!
    wait_window_manager 15 || { echo "FALHA: o openbox não começou"; exit 1; }
fi

pass() { passed=$((passed + 1)); echo "ok    $1"; }
fail() { failed=$((failed + 1)); echo "FALHA $1: $2"; }

# Converts with the keyboard, as the desktop test does, and sends the signal once the job is
# held in the middle, so that it is surely still converting. Prints the exit status; 254 when
# it never got there.
convert_and_signal() {
    local signal=$1
    hold_start "$work.hold" "$input" || { echo 254; return; }
    # Started with every signal at its default action (a background job of a script starts
    # with SIGINT ignored).
    env --default-signal "${hold_vars[@]}" "$program" > "$work/program.log" 2>&1 &
    app=$!
    wait_window "Converter MODIS Geotiff16" 30 || { echo 254; return; }
    local window
    window=$(window_id "Converter MODIS Geotiff16")
    wait_ready "$app" "$window" || { echo 254; return; }
    xdotool key --delay 100 Tab Tab Tab Tab
    xdotool type --delay 30 "$input"
    xdotool key Tab
    xdotool type --delay 30 "$output"
    xdotool key --delay 100 Tab Tab
    xdotool key Return
    if ! wait_held "$app" 120; then
        kill -KILL "$app" 2> /dev/null
        wait "$app" 2> /dev/null
        echo 254
        return
    fi
    kill "-$signal" "$app"
    # Bounded: a program that ignores the signal stays held.
    local deadline=$((SECONDS + 60))
    while kill -0 "$app" 2> /dev/null && [[ $(cut -d" " -f3 "/proc/$app/stat" 2> /dev/null) != Z ]] &&
        ((SECONDS < deadline)); do
        sleep 0.1
    done
    kill -KILL "$app" 2> /dev/null
    local status=0
    wait "$app" 2> /dev/null || status=$?
    app=
    echo "$status"
}

for signal in TERM INT HUP; do
    echo "uma saída anterior" > "$output"
    : > "$work/program.log"
    before=$(ls -A "$work")
    status=$(convert_and_signal "$signal")
    expected=$((128 + $(kill -l "$signal")))
    if [[ $status -eq 254 ]]; then
        fail "SIG$signal" "the conversion was not seen under way: $(cat "$work/program.log")"
    elif [[ $status -ne $expected ]]; then
        fail "SIG$signal" "exit status $status, not $expected: $(cat "$work/program.log")"
    elif [[ $(ls -A "$work") != "$before" ]]; then
        fail "SIG$signal" "left: $(ls -A "$work" | tr '\n' ' ')"
    elif [[ $(cat "$output") != "uma saída anterior" ]]; then
        fail "SIG$signal" "the earlier output changed"
    elif [[ $(md5sum < "$input") != "$input_digest" ]]; then
        fail "SIG$signal" "the input changed"
    else
        pass "SIG$signal durante a conversão: temporário removido, saída anterior intacta"
    fi
    find "$work" -maxdepth 1 -name '.pardovex-tmp-*' -delete
done
echo "$passed passed, $failed failed"
[[ $failed -eq 0 ]]
