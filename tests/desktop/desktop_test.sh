#!/usr/bin/env bash
# Starts Pardovex under Xvfb. With openbox: converts a sample tile with the keyboard alone
# (Tab through the template order, both paths typed, Enter on "Converter"), then three more
# through the two choosers with names typed in them (full, "~" and relative to the folder
# shown), checks each output, measures the About box against its template, moves the window
# with "Mover" and the mouse, and ends the program with Esc. Without a window manager: Esc
# still ends the program after the "Erro no arquivo" box and after the About box, and
# "Mover" moves the window with the arrow keys. Keeps the screenshots.
# Usage: desktop_test.sh PARDOVEX PARDOVEX_SAMPLE WORK_FOLDER
set -euo pipefail

source "$(dirname "$0")/../support/on_own_display.sh"
on_own_display xdotool xprop import tiffinfo openbox python3 -- "$@"
source "$(dirname "$0")/../support/x_waits.sh"

program=$1
sample=$2
work=$3
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/../support/typeable_path.sh"
typeable_path work
input="$work/MOD13Q1.A2024001.h13v10.250m_16_days_NDVI.tif"
# ASCII only: XTEST types a non-ASCII letter by remapping a spare key, and under load that
# letter is sometimes lost on the way. Accented texts are the dialog's own labels, which the
# screenshots show.
output_typed="$work/saida_NDVI"
"$sample" "$input" >/dev/null

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    remove_typeable_links
}
trap cleanup EXIT

# A window manager gives the windows frames and the keyboard focus, as on a desktop.
openbox >/dev/null 2>&1 &
openbox_pid=$!
pids+=($openbox_pid)
wait_window_manager 15 || { echo "FALHOU: o openbox não começou"; exit 1; }

fail() {
    echo "FALHOU: $*"
    import -window root "$work/failure.png" 2>/dev/null || true
    exit 1
}

# Window names are ASCII patterns.
has_8_bits() { # path: tiffinfo reports 8 bits per sample
    local info
    info=$(tiffinfo "$1" 2>/dev/null) || return 1
    [[ $info == *"Bits/Sample: 8"* ]]
}

wait_exit() { # pid, what: the program ends within 20 s
    local deadline=$((SECONDS + 20))
    while kill -0 "$1" 2>/dev/null; do
        ((SECONDS < deadline)) || fail "$2 não terminou o programa"
        sleep 0.2
    done
    local status=0
    wait "$1" || status=$?
    ((status == 0)) || fail "o programa terminou com o código $status"
}

wait_output() { # path: a complete 8-bit TIFF appears there, and the dialog takes keys again
    local deadline=$((SECONDS + 60))
    until [[ -s $1 ]] && tiffinfo "$1" >/dev/null 2>&1; do
        ((SECONDS < deadline)) || fail "a saída $1 não apareceu"
        kill -0 "$app" 2>/dev/null || fail "o programa terminou durante a conversão"
        sleep 0.1
    done
    has_8_bits "$1" || fail "a saída $1 não tem 8 bits por amostra"
    wait_ready "$app" "$window" || fail "o diálogo não voltou a aceitar teclas depois da conversão"
}

# Presses a chooser button (focus on it), types each text into the chooser's name box, which
# opens holding the folder selected, and presses Enter after each: a folder opens, with its
# path selected in the name box again; the last text must be the file.
choose() { # screenshot name, typed text...
    xdotool key Return
    wait_window "^Abrir$" 15 || fail "o seletor de arquivos não abriu"
    local chooser
    chooser=$(window_id "^Abrir$")
    wait_ready "$app" "$chooser" || fail "o seletor não recebeu o foco"
    # Some text first, then Ctrl+A and the name over it: nothing of the first may remain.
    xdotool type --delay 30 "lixo"
    xdotool key ctrl+a
    local shot=$1
    shift
    while (($# > 1)); do
        xdotool type --delay 30 "$1"
        xdotool key Return
        shift
    done
    xdotool type --delay 30 "$1"
    import -window root "$work/$shot.png"
    xdotool key Return
    wait_no_window "^Abrir$" 15 || fail "Enter não fechou o seletor ($1)"
    wait_ready "$app" "$window" || fail "o diálogo não recebeu o foco de volta"
}

# "~" in the choosers is this folder; relative paths start in the work folder.
home="$work/home"
mkdir -p "$work/in" "$home/dados" "$work/out"
cp "$input" "$work/in/entrada_NDVI.tif"
cp "$input" "$home/dados/casa_NDVI.tif"
start_program() { # log name
    (cd "$work" && HOME="$home" exec "$program") >"$work/$1.log" 2>&1 &
    app=$!
    pids+=($app)
}

start_program program
pids+=($app)
wait_window "Converter MODIS Geotiff16" 30 || fail "a janela principal não abriu"
window=$(window_id "Converter MODIS Geotiff16")
wait_ready "$app" "$window" || fail "a janela principal não recebeu o foco"
import -window root "$work/start.png"

# "Converter" with both paths empty: "Erro no arquivo", and the keys come back to it.
xdotool key Return
wait_window "^Pardovex$" 10 || fail "Converter sem caminhos não mostrou \"Erro no arquivo\""
xdotool key Return
wait_no_window "^Pardovex$" 10 || fail "Enter não fechou a mensagem"
wait_ready "$app" "$window" || fail "o diálogo não recebeu o foco de volta depois da mensagem"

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

wait_output "$output"
info=$(tiffinfo "$output" 2>/dev/null) || true
[[ $info == *"Image Width: 1200 Image Length: 1200"* ]] || fail "a saída não tem o tamanho da entrada"
import -frame -window "$window" "$work/Pardovex.png"

# Shift+Tab from "Converter" reaches "Sobre"; Enter presses it.
xdotool key shift+Tab
xdotool key Return
wait_window "About Pardovex" 10 || fail "a caixa Sobre não abriu"
wait_ready "$app" "$(window_id "About Pardovex")" || fail "a caixa Sobre não recebeu o foco"
import -window root "$work/about.png"
xdotool key Return
wait_no_window "About Pardovex" 10 || fail "OK não fechou a caixa Sobre"
wait_ready "$app" "$window" || fail "o diálogo não recebeu o foco de volta depois da caixa Sobre"

# The choosers: each opens in the folder of the last file chosen and takes a full path,
# a "~" path or a name relative to the folder it shows; the output gets ".tif".
# From "Sobre", Tab wraps to "Converter"; "Arquivo de entrada" is two further on.
xdotool key --delay 100 Tab Tab Tab
choose chooser_input_full "$work/in/entrada_NDVI.tif"
xdotool key Tab
choose chooser_output_relative "saida_relativa"
xdotool key --delay 100 shift+Tab shift+Tab shift+Tab Return
wait_output "$work/in/saida_relativa.tif"
import -window root "$work/paths.png"

xdotool key --delay 100 Tab Tab
choose chooser_input_home "~/dados/casa_NDVI.tif"
xdotool key Tab
choose chooser_output_home "~/saida_casa"
xdotool key --delay 100 shift+Tab shift+Tab shift+Tab Return
wait_output "$home/saida_casa.tif"

xdotool key --delay 100 Tab Tab
choose chooser_input_relative "dados" "casa_NDVI.tif"
xdotool key Tab
choose chooser_output_full "$work/out/saida_cheia"
xdotool key --delay 100 shift+Tab shift+Tab shift+Tab Return
wait_output "$work/out/saida_cheia.tif"

# "Mover" from the system menu (right click on the background), then the mouse: the window
# manager moves the window until a click.
eval "$(xdotool getwindowgeometry --shell "$window")"
start_x=$X
start_y=$Y
count_windows() { xdotool search --onlyvisible --pid "$app" 2>/dev/null | wc -l; }
windows=$(count_windows)
xdotool mousemove --window "$window" 10 60 click 3
deadline=$((SECONDS + 10))
until (($(count_windows) > windows)); do
    ((SECONDS < deadline)) || fail "o menu do sistema não abriu"
    sleep 0.2
done
import -window root "$work/system_menu.png"
# The menu opens at the pointer with "Mover" first.
xdotool mousemove_relative 20 8 click 1
deadline=$((SECONDS + 10))
until (($(count_windows) == windows)); do
    ((SECONDS < deadline)) || fail "o menu do sistema não fechou"
    sleep 0.2
done
xdotool mousemove_relative 100 60
deadline=$((SECONDS + 15))
while :; do
    eval "$(xdotool getwindowgeometry --shell "$window")"
    ((X == start_x + 100 && Y == start_y + 60)) && break
    ((SECONDS < deadline)) || fail "Mover e o mouse não moveram a janela (de $start_x,$start_y a $X,$Y)"
    # The move may have begun after the pointer went: a step there and back is seen.
    xdotool mousemove_relative 1 0 mousemove_relative -- -1 0
    sleep 0.2
done
import -window root "$work/moving.png"
# The click ends the move: the pointer's next step leaves the window where it was. openbox
# handles its events in order, so once it has acted on a later request (one more desktop)
# it has seen the click and the step.
xdotool click 1 mousemove_relative 40 40
desktops=$(xdotool get_num_desktops)
xdotool set_num_desktops $((desktops + 1))
deadline=$((SECONDS + 10))
until [[ $(xdotool get_num_desktops) == $((desktops + 1)) ]]; do
    ((SECONDS < deadline)) || fail "o openbox não respondeu depois do clique"
    sleep 0.1
done
eval "$(xdotool getwindowgeometry --shell "$window")"
((X == start_x + 100 && Y == start_y + 60)) || fail "o clique não deixou a janela onde estava ($X,$Y)"
wait_ready "$app" "$window" || fail "a janela perdeu o foco depois de mover"

xdotool key Escape
wait_exit "$app" "Esc"

# Without a window manager the server's focus follows the pointer, which stays in a corner
# away from the windows: the program gives each box the keys and the dialog gets them back.
# The root window still names openbox's check window after it ends (the server does not
# reset), as after a window manager's crash: the program starts all the same.
kill "$openbox_pid"
wait "$openbox_pid" 2>/dev/null || true
xdotool mousemove 0 0

start_program program_error
wait_window "Converter MODIS Geotiff16" 30 || fail "a janela principal não abriu sem gerenciador"
window=$(window_id "Converter MODIS Geotiff16")
wait_ready "$app" "$window" || fail "a janela principal não recebeu o foco sem gerenciador"
xdotool key Return
wait_window "^Pardovex$" 10 || fail "Converter sem caminhos não mostrou \"Erro no arquivo\""
import -window root "$work/error_box.png"
xdotool key Return
wait_no_window "^Pardovex$" 10 || fail "Enter não fechou a mensagem"
wait_ready "$app" "$window" || fail "o diálogo não recebeu o foco de volta sem gerenciador"
# No manager to hand the move to: "Mover" moves the window with the arrow keys, 8 pixels a
# step, until Enter.
eval "$(xdotool getwindowgeometry --shell "$window")"
start_x=$X
start_y=$Y
windows=$(count_windows)
xdotool key shift+F10
deadline=$((SECONDS + 10))
until (($(count_windows) > windows)); do
    ((SECONDS < deadline)) || fail "Shift+F10 não abriu o menu do sistema"
    sleep 0.2
done
xdotool key Down Return
deadline=$((SECONDS + 10))
until (($(count_windows) == windows)); do
    ((SECONDS < deadline)) || fail "o menu do sistema não fechou"
    sleep 0.2
done
xdotool key --delay 100 Right Right Down Return
deadline=$((SECONDS + 10))
until eval "$(xdotool getwindowgeometry --shell "$window")" && ((X == start_x + 16 && Y == start_y + 8)); do
    ((SECONDS < deadline)) || fail "as setas não moveram a janela (de $start_x,$start_y a $X,$Y)"
    sleep 0.2
done
xdotool key Escape
wait_exit "$app" "Esc depois da mensagem"

start_program program_about
wait_window "Converter MODIS Geotiff16" 30 || fail "a janela principal não abriu sem gerenciador"
window=$(window_id "Converter MODIS Geotiff16")
wait_ready "$app" "$window" || fail "a janela principal não recebeu o foco sem gerenciador"
xdotool key shift+Tab Return
wait_window "About Pardovex" 10 || fail "a caixa Sobre não abriu sem gerenciador"
about=$(window_id "About Pardovex")
wait_ready "$app" "$about" || fail "a caixa Sobre não recebeu o foco sem gerenciador"
# The box has drawn itself once the server has its drawing: measured until it matches, or
# the last measurement's complaint after 10 s.
deadline=$((SECONDS + 10))
until import -depth 8 -window "$about" "$work/about_client.ppm" &&
    layout=$(python3 "$(dirname "$0")/about_layout.py" "$work/about_client.ppm"); do
    ((SECONDS < deadline)) || fail "a caixa Sobre não segue o modelo: $layout"
    sleep 0.2
done
import -window "$about" "$work/about_client.png"
xdotool key Return
wait_no_window "About Pardovex" 10 || fail "Enter não fechou a caixa Sobre"
xdotool key Escape
wait_exit "$app" "Esc depois da caixa Sobre"
echo "1 passed, 0 failed"
