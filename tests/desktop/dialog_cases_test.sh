#!/usr/bin/env bash
# Starts Pardovex under Xvfb once per case, with openbox and then with no window manager, and
# checks what a desktop brings to the dialog: nothing written under a fresh home folder, the
# windows' types and size hints, "~" typed in the boxes, files dropped from a drag source (one,
# and several at once), several names typed into the chooser, a path longer than 260 letters
# from the chooser, and the program ended in the middle of a job (held at a read of its input,
# tests/support/hold_job.sh) by the close box, Esc and Alt+F4, and two neighbouring tiles,
# typed or dropped as a list, merged into one mosaic (or refused when their pixels differ).
# Usage: dialog_cases_test.sh PARDOVEX PARDOVEX_SAMPLE PARDOVEX_BATCH DRAG_SOURCE PARDOVEX_MAKE_LARGE HOLD_LIBRARY WORK_FOLDER [CASE...]
set -uo pipefail

source "$(dirname "$0")/../support/on_own_display.sh"
on_own_display xdotool xprop xwininfo xclip tiffinfo openbox python3 -- "$@"
source "$(dirname "$0")/../support/x_waits.sh"
source "$(dirname "$0")/../support/hold_job.sh"

program=$1
sample=$2
batch=$3
drag_source=$4
make_large=$5
hold_so=$6
work=$7
shift 7
rm -rf "$work"
mkdir -p "$work"
source "$(dirname "$0")/../support/typeable_path.sh"
typeable_path work
"$sample" "$work/entrada_NDVI.tif" >/dev/null || { echo "cannot make the input"; exit 1; }
# The sample is tile h13v10; its eastern neighbour h14v10, mirrored so that the two differ, and
# a tile of pixels half as wide, which no mosaic takes beside it. GDAL moves the tie point or
# changes the pixel size and leaves the other GeoKeys as the sample wrote them.
mosaic_west="$work/mosaico.h13v10.NDVI.tif"
mosaic_east="$work/mosaico.h14v10.NDVI.tif"
mosaic_fine="$work/fino.h14v10.NDVI.tif"
cp "$work/entrada_NDVI.tif" "$mosaic_west"
cp "$work/entrada_NDVI.tif" "$mosaic_east"
cp "$work/entrada_NDVI.tif" "$mosaic_fine"
/usr/bin/python3 - "$mosaic_east" "$mosaic_fine" <<'TILES' || { echo "cannot make the neighbouring tiles"; exit 1; }
import sys
from osgeo import gdal
gdal.UseExceptions()
east = gdal.Open(sys.argv[1], gdal.GA_Update)
x0, dx, rx, y0, ry, dy = east.GetGeoTransform()
east.SetGeoTransform((x0 + east.RasterXSize * dx, dx, rx, y0, ry, dy))
band = east.GetRasterBand(1)
band.WriteArray(band.ReadAsArray()[:, ::-1])
east = None
fine = gdal.Open(sys.argv[2], gdal.GA_Update)
fine.SetGeoTransform((x0 + fine.RasterXSize * dx, dx / 2, rx, y0, ry, dy / 2))
fine = None
TILES

passed=0 failed=0
app= manager=
trap '[[ -n $app ]] && kill -KILL "$app" 2>/dev/null; [[ -n $manager ]] && kill "$manager" 2>/dev/null; hold_cleanup; remove_typeable_links' EXIT
hold_library "$hold_so" || { echo "cannot link the hold library"; exit 1; }

wait_exit() { # seconds: the program ends by itself with status 0
    local deadline=$((SECONDS + $1))
    while kill -0 "$app" 2>/dev/null; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
    local status=0
    wait "$app" || status=$?
    app=
    ((status == 0))
}

# The job completes an output name with ".tif" unless the path has the letters of "tif" or "TIF".
has_letters() { [[ $1 == *"${2:0:1}"* && $1 == *"${2:1:1}"* && $1 == *"${2:2:1}"* ]]; }
completed() { # output path as typed
    if has_letters "$1" tif || has_letters "$1" TIF; then echo "$1"; else echo "$1.tif"; fi
}

wait_file() { # path, seconds: a complete 8-bit TIFF appears there
    local deadline=$((SECONDS + $2))
    local info
    until [[ -s $1 ]] && info=$(tiffinfo "$1" 2>/dev/null) && [[ $info == *"Bits/Sample: 8"* ]]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# Starts the program in the work folder with that home folder, and the assignments in
# program_env, and waits until its dialog has the keyboard. Sets app and main.
program_env=()
start_program() { # home folder
    (cd "$work" && HOME="$1" exec env --default-signal "${program_env[@]}" "$program") >"$work/program.log" 2>&1 &
    app=$!
    wait_window "Converter MODIS Geotiff16" 30 || return 1
    main=$(window_of "Converter MODIS Geotiff16") || return 1
    wait_ready "$app" "$main"
}

end_program() { # Esc ends the program; a program left over is killed
    [[ -z $app ]] && return 0
    xdotool key Escape
    wait_exit 20 && return 0
    kill -KILL "$app" 2>/dev/null
    wait "$app" 2>/dev/null
    app=
    return 1
}

# From "Converter", where the focus starts: the input box is four tab stops on, the output
# box five, "Converter" again seven.
type_paths() { # input, output
    xdotool key --delay 100 Tab Tab Tab Tab
    xdotool type --delay 30 "$1"
    xdotool key Tab
    xdotool type --delay 30 "$2"
    xdotool key --delay 100 Tab Tab
}

# --- the cases: each prints nothing and returns 0 when it passes, or prints why not ---

# A run with a chooser opened and cancelled, a conversion and the About box leaves nothing
# in a home folder that starts empty.
case_fresh_home() {
    local home="$work/home_vazia"
    rm -rf "$home" && mkdir -p "$home"
    start_program "$home" || { echo "o programa não abriu"; return 1; }
    xdotool key --delay 100 Tab Tab Return
    wait_window "^Abrir$" 15 || { echo "o seletor não abriu"; return 1; }
    wait_ready "$app" "$(window_of "^Abrir$")" || { echo "o seletor não recebeu o foco"; return 1; }
    xdotool key Escape
    wait_no_window "^Abrir$" 15 || { echo "Esc não fechou o seletor"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não recebeu o foco de volta"; return 1; }
    # The focus is back on "Arquivo de entrada": Shift+Tab twice is "Converter".
    xdotool key --delay 100 shift+Tab shift+Tab
    type_paths "$work/entrada_NDVI.tif" "$work/saida_casa_vazia"
    xdotool key Return
    wait_file "$(completed "$work/saida_casa_vazia")" 60 || { echo "a conversão não terminou"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não voltou a aceitar teclas"; return 1; }
    xdotool key shift+Tab Return
    wait_window "About Pardovex" 10 || { echo "a caixa Sobre não abriu"; return 1; }
    xdotool key Return
    wait_no_window "About Pardovex" 10 || { echo "a caixa Sobre não fechou"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
    local left
    left=$(find "$home" -mindepth 1)
    [[ -z $left ]] || { echo "deixou na pasta pessoal: $left"; return 1; }
}

# The main window is a fixed-size window, message boxes and the About box are dialogs.
case_window_types() {
    start_program "$work" || { echo "o programa não abriu"; return 1; }
    local hints
    hints=$(xprop -id "$main" WM_NORMAL_HINTS)
    local min max
    min=$(sed -n 's/.*minimum size: //p' <<<"$hints")
    max=$(sed -n 's/.*maximum size: //p' <<<"$hints")
    [[ -n $min && $min == "$max" ]] || { echo "a janela principal não tem tamanho fixo ($min, $max)"; return 1; }
    local type actions
    type=$(xprop -id "$main" _NET_WM_WINDOW_TYPE)
    [[ $type == *_NET_WM_WINDOW_TYPE_DIALOG* ]] && { echo "a janela principal é do tipo diálogo"; return 1; }
    actions=$(xprop -id "$main" _NET_WM_ALLOWED_ACTIONS)
    if [[ -n $manager && $actions == *MAXIMIZE* ]]; then
        echo "o gerenciador permite maximizar a janela principal"
        return 1
    fi
    xdotool key Return
    wait_window "^Pardovex$" 10 || { echo "a mensagem não abriu"; return 1; }
    local box
    box=$(window_of "^Pardovex$")
    type=$(xprop -id "$box" _NET_WM_WINDOW_TYPE)
    [[ $type == *_NET_WM_WINDOW_TYPE_DIALOG* ]] || { echo "a mensagem não é do tipo diálogo"; return 1; }
    xdotool key Return
    wait_no_window "^Pardovex$" 10 || { echo "Enter não fechou a mensagem"; return 1; }
    xdotool key shift+Tab Return
    wait_window "About Pardovex" 10 || { echo "a caixa Sobre não abriu"; return 1; }
    box=$(window_of "About Pardovex")
    type=$(xprop -id "$box" _NET_WM_WINDOW_TYPE)
    [[ $type == *_NET_WM_WINDOW_TYPE_DIALOG* ]] || { echo "a caixa Sobre não é do tipo diálogo"; return 1; }
    xdotool key Return
    wait_no_window "About Pardovex" 10 || { echo "Enter não fechou a caixa Sobre"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
}

# "~" typed at the start of both boxes is the home folder.
case_tilde() {
    local home="$work/home_til"
    rm -rf "$home" && mkdir -p "$home/dados"
    cp "$work/entrada_NDVI.tif" "$home/dados/casa_NDVI.tif"
    start_program "$home" || { echo "o programa não abriu"; return 1; }
    type_paths "~/dados/casa_NDVI.tif" "~/saida_til"
    xdotool key Return
    wait_file "$(completed "$home/saida_til")" 60 || { echo "a saída não apareceu em ~/saida_til.tif"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não voltou a aceitar teclas"; return 1; }
    [[ ! -e "$work/~" ]] || { echo "o til foi tomado ao pé da letra"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
}

# Drops a file manager's way: "drop_at BOX DATA TYPE..." with BOX input, output or dialog (its
# background, left of the group box). Points in dialog units of the template (337 x 119).
drop_at() {
    local where=$1 data=$2
    shift 2
    local WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$main" | grep -E '^(WIDTH|HEIGHT)=')"
    local ux uy
    case $where in
    input) ux=87 uy=35 ;;
    output) ux=245 uy=35 ;;
    dialog) ux=5 uy=47 ;;
    esac
    "$drag_source" "$main" $((WIDTH * ux / 337)) $((HEIGHT * uy / 119)) "$data" "$@"
}

uri_of() { # path: the file URI a file manager sends, every byte but the unreserved escaped
    python3 -c 'import sys, urllib.parse; print("file://" + urllib.parse.quote(sys.argv[1]), end="")' "$1"
}

# A file manager's list of one file on the input box, a non-ASCII name, and a plain path on
# the output box: "Converter" converts the file into that path.
case_drop_boxes() {
    local input="$work/ação_NDVI.tif"
    cp "$work/entrada_NDVI.tif" "$input"
    start_program "$work" || { echo "o programa não abriu"; return 1; }
    drop_at input "$(uri_of "$input")"$'\r\n' text/uri-list ||
        { echo "a caixa de entrada recusou a lista de arquivos"; return 1; }
    drop_at output "$work/saida_solta" text/plain || { echo "a caixa de saída recusou o caminho"; return 1; }
    # The box that took the drop has the keyboard; Enter there is "Converter".
    xdotool key Return
    wait_file "$(completed "$work/saida_solta")" 60 || { echo "a saída não apareceu: $(cat "$work/program.log")"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não voltou a aceitar teclas"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
}

# A file on the dialog's background goes into the input box, a web address changes nothing.
case_drop_dialog() {
    start_program "$work" || { echo "o programa não abriu"; return 1; }
    drop_at dialog "file://localhost$work/entrada_NDVI.tif" text/uri-list ||
        { echo "o diálogo recusou o arquivo"; return 1; }
    drop_at output "$work/saida_fundo" text/plain || { echo "a caixa de saída recusou o caminho"; return 1; }
    drop_at input "https://example.org/x.tif" text/uri-list
    drop_at dialog "https://example.org/y.tif" text/uri-list
    xdotool key Return
    wait_file "$(completed "$work/saida_fundo")" 60 || { echo "a saída não apareceu: $(cat "$work/program.log")"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não voltou a aceitar teclas"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
}

# The text of the box that has the keyboard, as the user copies it (Ctrl+A, Ctrl+C).
box_text() {
    xdotool key --delay 100 ctrl+a ctrl+c
    local deadline=$((SECONDS + 10)) text
    until text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) && [[ -n $text && $text != "$1" ]]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
    printf '%s' "$text"
}

# A file manager's list of two files on the input box: the box shows both, each in quotes, as
# the Windows file dialogs show several; one file dropped on the background afterwards is
# alone in it again, and "Converter" converts it.
case_drop_several() {
    local a="$work/vários a_NDVI.tif" b="$work/vários b_NDVI.tif"
    cp "$work/entrada_NDVI.tif" "$a"
    cp "$work/entrada_NDVI.tif" "$b"
    start_program "$work" || { echo "o programa não abriu"; return 1; }
    drop_at input "$(uri_of "$a")"$'\r\n'"$(uri_of "$b")"$'\r\n' text/uri-list ||
        { echo "a caixa de entrada recusou a lista de arquivos"; return 1; }
    local shown
    shown=$(box_text "") || { echo "não se copiou o texto da caixa de entrada"; return 1; }
    [[ $shown == "\"$a\" \"$b\"" ]] || { echo "a caixa de entrada mostra: $shown"; return 1; }
    drop_at dialog "file://localhost$a" text/uri-list || { echo "o diálogo recusou o arquivo"; return 1; }
    drop_at output "$work/saida_varios" text/plain || { echo "a caixa de saída recusou o caminho"; return 1; }
    xdotool key --delay 100 shift+Tab
    shown=$(box_text "$shown") || { echo "não se copiou o texto da caixa de entrada"; return 1; }
    [[ $shown == "$a" ]] || { echo "depois de um arquivo solto no fundo, a caixa mostra: $shown"; return 1; }
    xdotool key Return
    wait_file "$(completed "$work/saida_varios")" 60 || { echo "a saída não apareceu: $(cat "$work/program.log")"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não voltou a aceitar teclas"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
}

# Two names typed in quotes into the input chooser's name box, as Windows' own chooser takes
# several: the input box shows both, with their folder.
case_choose_several() {
    local a="$work/vários a_NDVI.tif" b="$work/vários b_NDVI.tif"
    cp "$work/entrada_NDVI.tif" "$a"
    cp "$work/entrada_NDVI.tif" "$b"
    start_program "$work" || { echo "o programa não abriu"; return 1; }
    xdotool key --delay 100 Tab Tab Return
    wait_window "^Abrir$" 15 || { echo "o seletor não abriu"; return 1; }
    wait_ready "$app" "$(window_of "^Abrir$")" || { echo "o seletor não recebeu o foco"; return 1; }
    xdotool type --delay 30 '"vários a_NDVI.tif" "vários b_NDVI.tif"'
    xdotool key Return
    wait_no_window "^Abrir$" 15 || { echo "Enter não fechou o seletor"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não recebeu o foco de volta"; return 1; }
    # The focus is back on "Arquivo de entrada": the input box is two tab stops on.
    xdotool key --delay 100 Tab Tab
    # The chooser names its folder as the system gives the current one, links resolved (the
    # test's folder may be reached through a link, typeable_path.sh).
    local shown real_a real_b
    real_a=$(realpath "$a") && real_b=$(realpath "$b")
    shown=$(box_text "") || { echo "não se copiou o texto da caixa de entrada"; return 1; }
    [[ $shown == "\"$real_a\" \"$real_b\"" ]] || { echo "a caixa de entrada mostra: $shown"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
}

# Two neighbouring tiles given the dialog as a list, "typed" into the input box or "dropped"
# on it, and an output name typed: "Converter" writes the mosaic, byte for byte the one
# pardovex-batch --mosaic writes of them.
convert_mosaic() { # typed or dropped, output name
    local output reference="$work/referencia_mosaico.tif"
    output=$(completed "$work/$2")
    if [[ ! -s $reference ]]; then
        "$batch" --mosaic -q "$mosaic_west" "$mosaic_east" "$reference" ||
            { echo "pardovex-batch --mosaic falhou"; return 1; }
    fi
    start_program "$work" || { echo "o programa não abriu"; return 1; }
    if [[ $1 == typed ]]; then
        type_paths "\"$mosaic_west\" \"$mosaic_east\"" "$work/$2"
    else
        drop_at input "$(uri_of "$mosaic_west")"$'\r\n'"$(uri_of "$mosaic_east")"$'\r\n' text/uri-list ||
            { echo "a caixa de entrada recusou a lista de arquivos"; return 1; }
        drop_at output "$work/$2" text/plain || { echo "a caixa de saída recusou o caminho"; return 1; }
    fi
    # Focus on "Converter" after typing, or on the box that took the last drop: Enter converts.
    xdotool key Return
    wait_file "$output" 120 || { echo "a saída não apareceu: $(cat "$work/program.log")"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não voltou a aceitar teclas"; return 1; }
    cmp -s "$output" "$reference" || { echo "o mosaico difere do de pardovex-batch --mosaic"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
}
case_mosaic_typed() { convert_mosaic typed saida_mosaico_digitado; }
case_mosaic_dropped() { convert_mosaic dropped saida_mosaico_solto; }

# The text of the message box the program shows, as the user copies it (Ctrl+C).
message_text() {
    xdotool key ctrl+c
    local deadline=$((SECONDS + 10)) text
    until text=$(timeout 5 xclip -o -selection clipboard 2>/dev/null) && [[ $text == *Pardovex* ]]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
    printf '%s' "$text"
}

# Tiles whose pixels differ in size: the mosaic's message in the message box, and no output.
case_mosaic_pixel_size() {
    local output
    output=$(completed "$work/saida_mosaico_fino")
    start_program "$work" || { echo "o programa não abriu"; return 1; }
    type_paths "\"$mosaic_west\" \"$mosaic_fine\"" "$work/saida_mosaico_fino"
    xdotool key Return
    wait_window "^Pardovex$" 60 || { echo "a mensagem não abriu: $(cat "$work/program.log")"; return 1; }
    local box shown
    box=$(window_of "^Pardovex$") || { echo "a mensagem não tem janela própria"; return 1; }
    wait_ready "$app" "$box" || { echo "a mensagem não recebeu o foco"; return 1; }
    shown=$(message_text) || { echo "não se copiou o texto da mensagem"; return 1; }
    [[ $shown == *"Tamanho do pixel diferente do primeiro arquivo do mosaico"* ]] ||
        { echo "a mensagem diz: $shown"; return 1; }
    xdotool key Return
    wait_no_window "^Pardovex$" 10 || { echo "Enter não fechou a mensagem"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não recebeu o foco de volta"; return 1; }
    [[ ! -e $output ]] || { echo "ficou uma saída: $output"; return 1; }
    local left
    left=$(find "$work" -maxdepth 1 -name '.pardovex-tmp-*')
    [[ -z $left ]] || { echo "deixou: $left"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
}

# The About box has no box to drop into: it refuses the drag.
case_drop_about() {
    start_program "$work" || { echo "o programa não abriu"; return 1; }
    xdotool key shift+Tab Return
    wait_window "About Pardovex" 10 || { echo "a caixa Sobre não abriu"; return 1; }
    local about status=0
    about=$(window_of "About Pardovex")
    "$drag_source" "$about" 20 100 "file://$work/entrada_NDVI.tif" text/uri-list || status=$?
    ((status == 2)) || { echo "a caixa Sobre não recusou o arquivo (estado $status)"; return 1; }
    xdotool key Return
    wait_no_window "About Pardovex" 10 || { echo "Enter não fechou a caixa Sobre"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
}

# A path of more than 260 letters typed into FLTK's chooser comes back whole: "Converter"
# converts that file.
case_long_path() {
    local folder="$work/longo" i
    for i in 1 2 3 4 5 6; do folder+="/pasta-de-nome-comprido-com-muitas-letras-numero-$i"; done
    mkdir -p "$folder"
    local input="$folder/entrada_NDVI.tif"
    cp "$work/entrada_NDVI.tif" "$input"
    ((${#input} > 300)) || { echo "o caminho de teste é curto demais"; return 1; }
    start_program "$work" || { echo "o programa não abriu"; return 1; }
    xdotool key --delay 100 Tab Tab Return
    wait_window "^Abrir$" 15 || { echo "o seletor não abriu"; return 1; }
    wait_ready "$app" "$(window_of "^Abrir$")" || { echo "o seletor não recebeu o foco"; return 1; }
    xdotool type --delay 10 "$input"
    xdotool key Return
    wait_no_window "^Abrir$" 15 || { echo "Enter não fechou o seletor"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não recebeu o foco de volta"; return 1; }
    # From "Arquivo de entrada": the output box is three tab stops on, "Converter" two more.
    xdotool key --delay 100 Tab Tab Tab
    xdotool type --delay 30 "$work/saida_longa"
    xdotool key --delay 100 Tab Tab Return
    wait_file "$(completed "$work/saida_longa")" 60 || { echo "a saída não apareceu: $(cat "$work/program.log")"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não voltou a aceitar teclas"; return 1; }
    end_program || { echo "Esc não terminou o programa"; return 1; }
}

# Large enough for the parallel engine, whose pieces come after the temporary file.
large_input() {
    local input="$work/grande_NDVI.tif"
    [[ -s $input ]] || "$make_large" "$input" 32768 32768 16 lerc >/dev/null || return 1
    echo "$input"
}

# Starts a conversion onto an earlier output, closes the dialog the given way while the job
# is held in the middle, lets the job go on, and checks that the program ended by itself
# with the temporary file removed and the earlier output as it was: the job did not run to
# its end.
stop_with() { # close-box, Escape or alt+F4
    local input output="$work/saida_anterior.tif"
    input=$(large_input) || { echo "não foi possível criar a entrada grande"; return 1; }
    echo "uma saída anterior" >"$output"
    hold_start "$work.hold" "$input" || { echo "não foi possível preparar a espera"; return 1; }
    program_env=("${hold_vars[@]}")
    start_program "$work"
    local started=$?
    program_env=()
    ((started == 0)) || { echo "o programa não abriu"; return 1; }
    type_paths "$input" "$output"
    xdotool key Return
    wait_held "$app" 120 || { echo "a conversão não chegou ao meio"; return 1; }
    if [[ $1 == close-box ]]; then
        # The window manager's close button, at the right end of the title bar.
        local info extents x y width top
        info=$(xwininfo -id "$main")
        x=$(sed -n 's/.*Absolute upper-left X: *//p' <<<"$info")
        y=$(sed -n 's/.*Absolute upper-left Y: *//p' <<<"$info")
        width=$(sed -n 's/.*Width: *//p' <<<"$info")
        extents=$(xprop -id "$main" _NET_FRAME_EXTENTS)
        top=$(sed -E 's/.*= *[0-9]+, *[0-9]+, *([0-9]+).*/\1/' <<<"$extents")
        xdotool mousemove $((x + width - 8)) $((y - top / 2)) click 1
    else
        xdotool key "$1"
    fi
    # The close box and Alt+F4 reach the program through the window manager, which handles
    # its events in order: once it has acted on a later request (one more desktop), it has
    # sent the program the request to close.
    if [[ -n $manager ]]; then
        local desktops
        desktops=$(xdotool get_num_desktops)
        xdotool set_num_desktops $((desktops + 1))
        local deadline=$((SECONDS + 30))
        until [[ $(xdotool get_num_desktops) == $((desktops + 1)) ]]; do
            ((SECONDS < deadline)) || { echo "o gerenciador de janelas não respondeu"; return 1; }
            sleep 0.1
        done
        xdotool set_num_desktops "$desktops"
    fi
    hold_release || { echo "a leitura retida não seguiu"; return 1; }
    wait_exit 60 || { echo "o programa não terminou por si (ou terminou com erro): $(cat "$work/program.log")"; return 1; }
    [[ $(cat "$output") == "uma saída anterior" ]] || { echo "a saída anterior mudou: a conversão foi até o fim"; return 1; }
    local left
    left=$(find "$work" -maxdepth 1 -name '.pardovex-tmp-*')
    [[ -z $left ]] || { echo "deixou: $left"; return 1; }
}

case_stop_close_box() {
    # Without a window manager there is no close box.
    [[ -z $manager ]] && return 0
    stop_with close-box
}
case_stop_escape() { stop_with Escape; }
case_stop_alt_f4() { stop_with alt+F4; }

all_cases=(fresh_home window_types tilde drop_boxes drop_several choose_several mosaic_typed mosaic_dropped mosaic_pixel_size drop_dialog drop_about long_path stop_close_box stop_escape stop_alt_f4)
cases=("$@")
((${#cases[@]})) || cases=("${all_cases[@]}")

for with in openbox nenhum; do
    if [[ $with == openbox ]]; then
        openbox >/dev/null 2>&1 &
        manager=$!
        wait_window_manager 15 || { echo "FALHA o openbox não começou"; exit 1; }
    else
        kill "$manager" && wait "$manager" 2>/dev/null
        manager=
        # Without a window manager the program gives its windows the keys itself; the
        # pointer stays away from them.
        xdotool mousemove 0 0
    fi
    for name in "${cases[@]}"; do
        # Not in a subshell: the case's program is killed here if it is left over.
        "case_$name" >"$work/why.txt" 2>&1
        result=$?
        why=$(cat "$work/why.txt")
        ((result == 0)) || import -window root "$work/falha_${name}_$with.png" 2>/dev/null
        if [[ -n $app ]]; then
            kill -KILL "$app" 2>/dev/null
            wait "$app" 2>/dev/null
            app=
        fi
        if ((result == 0)); then
            passed=$((passed + 1))
            echo "ok    $name ($with)"
        else
            failed=$((failed + 1))
            echo "FALHA $name ($with): $why"
            sed 's/^/      /' "$work/program.log"
        fi
    done
done
echo "$passed passed, $failed failed"
((failed == 0))
