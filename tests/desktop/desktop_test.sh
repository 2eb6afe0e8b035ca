#!/usr/bin/env bash
# Starts Pardovex under Xvfb, converts a sample tile with the keyboard alone (Tab through
# the template order, both paths typed, Enter on "Converter"), checks the output, opens and
# closes the About box with "Sobre", ends the program with Esc, and keeps screenshots.
# Usage: desktop_test.sh PARDOVEX PARDOVEX_SAMPLE WORK_FOLDER
set -euo pipefail

if [[ -z ${PARDOVEX_IN_XVFB:-} ]]; then
    for tool in xvfb-run xdotool import tiffinfo; do
        command -v "$tool" >/dev/null || { echo "falta $tool: execute scripts/setup.sh"; exit 1; }
    done
    export PARDOVEX_IN_XVFB=1
    exec xvfb-run -a -s "-screen 0 1024x768x24" bash "$0" "$@"
fi

program=$1
sample=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
input="$work/MOD13Q1.A2024001.h13v10.250m_16_days_NDVI.tif"
# ASCII only: XTEST types a non-ASCII letter by remapping a spare key, and under load that
# letter is sometimes lost on the way. Accented texts are the dialog's own labels, which the
# screenshots show.
output_typed="$work/saida_NDVI"
"$sample" "$input" >/dev/null

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
}
trap cleanup EXIT

# A window manager gives the windows frames and the keyboard focus, as on a desktop.
if command -v openbox >/dev/null; then
    openbox >/dev/null 2>&1 &
    pids+=($!)
    sleep 1
fi

fail() {
    echo "FALHOU: $*"
    import -window root "$work/failure.png" 2>/dev/null || true
    exit 1
}

wait_window() { # name pattern (ASCII), seconds
    local deadline=$((SECONDS + $2))
    while ((SECONDS < deadline)); do
        if xdotool search --onlyvisible --name "$1" >/dev/null 2>&1; then return 0; fi
        sleep 0.2
    done
    return 1
}

"$program" >"$work/program.log" 2>&1 &
app=$!
pids+=($app)
wait_window "Converter MODIS Geotiff16" 30 || fail "a janela principal não abriu"
sleep 1
window=$(xdotool search --onlyvisible --name "Converter MODIS Geotiff16" | head -1)
if command -v openbox >/dev/null; then
    # Keys go where the window manager put the focus: wait until it is on the dialog.
    deadline=$((SECONDS + 15))
    until [[ $(xdotool getactivewindow 2>/dev/null) == "$window" ]]; do
        ((SECONDS < deadline)) || fail "a janela principal não recebeu o foco"
        sleep 0.2
    done
else
    # Without a window manager the focus follows the pointer.
    xdotool mousemove --window "$window" 20 20
fi
import -window root "$work/start.png"

# The focus starts on "Converter"; the template order is Converter, Terminar, the two
# choosers, the input box, the output box, Sobre.
xdotool key --delay 100 Tab Tab Tab Tab
xdotool type --delay 30 "$input"
xdotool key Tab
xdotool type --delay 30 "$output_typed"
xdotool key --delay 100 Tab Tab
xdotool key Return

# The job completes the name with ".tif" unless the path has the letters of "tif" or "TIF".
has_letters() { [[ $1 == *"${2:0:1}"* && $1 == *"${2:1:1}"* && $1 == *"${2:2:1}"* ]]; }
output="$output_typed.tif"
if has_letters "$output_typed" tif || has_letters "$output_typed" TIF; then output=$output_typed; fi

deadline=$((SECONDS + 60))
until [[ -s $output ]] && tiffinfo "$output" >/dev/null 2>&1; do
    ((SECONDS < deadline)) || fail "a saída $output não apareceu"
    kill -0 "$app" 2>/dev/null || fail "o programa terminou durante a conversão"
    sleep 0.3
done
sleep 1
tiffinfo "$output" 2>/dev/null | grep -q "Bits/Sample: 8" || fail "a saída não tem 8 bits por amostra"
tiffinfo "$output" 2>/dev/null | grep -q "Image Width: 1200 Image Length: 1200" || fail "a saída não tem o tamanho da entrada"
import -frame -window "$window" "$work/Pardovex.png"

# Shift+Tab from "Converter" reaches "Sobre"; Enter presses it.
xdotool key shift+Tab
xdotool key Return
wait_window "About Pardovex" 10 || fail "a caixa Sobre não abriu"
sleep 0.5
import -window root "$work/about.png"
xdotool key Return
sleep 1
xdotool search --onlyvisible --name "About Pardovex" >/dev/null 2>&1 && fail "OK não fechou a caixa Sobre"
kill -0 "$app" 2>/dev/null || fail "fechar a caixa Sobre terminou o programa"

xdotool key Escape
deadline=$((SECONDS + 20))
while kill -0 "$app" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "Esc não terminou o programa"
    sleep 0.2
done
status=0
wait "$app" || status=$?
((status == 0)) || { cat "$work/program.log"; fail "o programa terminou com o código $status"; }
echo "1 passed, 0 failed"
