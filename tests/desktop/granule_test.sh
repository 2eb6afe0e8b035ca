#!/usr/bin/env bash
# Starts Pardovex under Xvfb with openbox and converts two fields of a granule chosen with
# the input chooser: the field dialog opens over the main window with the first field of its
# list selected, which Enter takes; the down arrow and Enter take the next one. Each output is
# named after the granule and the field, beside the granule. Keeps the screenshots.
# Usage: granule_test.sh PARDOVEX PARDOVEX_MAKE_GRANULE_SEEDS WORK_FOLDER
set -euo pipefail

source "$(dirname "$0")/../support/on_own_display.sh"
on_own_display xdotool import tiffinfo openbox -- "$@"
source "$(dirname "$0")/../support/x_waits.sh"

program=$1
seeds=$2
work=$3
rm -rf "$work"
mkdir -p "$work/seeds" "$work/home"
source "$(dirname "$0")/../support/typeable_path.sh"
typeable_path work
"$seeds" "$work/seeds"
granule="$work/MOD13Q1.A2011081.h12v10.006.hdf"
cp "$work/seeds/inteiro.hdf" "$granule"

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    remove_typeable_links
}
trap cleanup EXIT

openbox >/dev/null 2>&1 &
pids+=($!)
wait_window_manager 15 || { echo "FALHOU: o openbox não começou"; exit 1; }

fail() {
    echo "FALHOU: $*"
    import -window root "$work/failure.png" 2>/dev/null || true
    exit 1
}

wait_output() { # path: a complete 8-bit TIFF of the granule's 12 x 9 grid appears there
    local deadline=$((SECONDS + 60)) info
    until [[ -s $1 ]] && info=$(tiffinfo "$1" 2>/dev/null); do
        ((SECONDS < deadline)) || fail "a saída $1 não apareceu"
        kill -0 "$app" 2>/dev/null || fail "o programa terminou durante a conversão"
        sleep 0.1
    done
    [[ $info == *"Bits/Sample: 8"* && $info == *"Image Width: 12 Image Length: 9"* ]] ||
        fail "a saída $1 não é a imagem de 8 bits da grade"
    wait_ready "$app" "$window" || fail "o diálogo não voltou a aceitar teclas depois da conversão"
}

# From "Converter", two Tabs reach "Arquivo de entrada": the chooser takes the granule's
# path, and the field dialog opens with the list focused; the down arrow goes down the list.
choose_field() { # screenshot name, how many times to press the down arrow
    xdotool key --delay 100 Tab Tab Return
    wait_window "^Abrir$" 15 || fail "o seletor de arquivos não abriu"
    wait_ready "$app" "$(window_id "^Abrir$")" || fail "o seletor não recebeu o foco"
    xdotool key ctrl+a
    xdotool type --delay 30 "$granule"
    xdotool key Return
    wait_no_window "^Abrir$" 15 || fail "Enter não fechou o seletor"
    wait_window "Campo do arquivo HDF-EOS" 15 || fail "o diálogo do campo não abriu"
    local fields
    fields=$(window_id "Campo do arquivo HDF-EOS")
    wait_ready "$app" "$fields" || fail "o diálogo do campo não recebeu o foco"
    local presses
    for ((presses = 0; presses < $2; ++presses)); do
        xdotool key Down
    done
    import -window root "$work/$1.png"
    xdotool key Return
    wait_no_window "Campo do arquivo HDF-EOS" 15 || fail "Enter não fechou o diálogo do campo"
    wait_ready "$app" "$window" || fail "o diálogo não recebeu o foco de volta"
}

(cd "$work" && HOME="$work/home" exec "$program") >"$work/program.log" 2>&1 &
app=$!
pids+=($app)
wait_window "Converter MODIS Geotiff16" 30 || fail "a janela principal não abriu"
window=$(window_id "Converter MODIS Geotiff16")
wait_ready "$app" "$window" || fail "a janela principal não recebeu o foco"

# The first field, as selected; then "Converter", two back from "Arquivo de entrada".
choose_field field_first 0
xdotool key --delay 100 shift+Tab shift+Tab Return
wait_output "$work/MOD13Q1.A2011081.h12v10.006.250m_16_days_NDVI.tif"

# The next field in the list. The focus is back on "Converter".
choose_field field_next 1
xdotool key --delay 100 shift+Tab shift+Tab Return
wait_output "$work/MOD13Q1.A2011081.h12v10.006.250m_16_days_VI_Quality.tif"
import -frame -window "$window" "$work/Pardovex.png"

xdotool key Escape
deadline=$((SECONDS + 20))
while kill -0 "$app" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "Esc não terminou o programa"
    sleep 0.2
done
echo "ok: dois campos de um granulo convertidos pelo diálogo"
