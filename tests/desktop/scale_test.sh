#!/usr/bin/env bash
# Starts Pardovex on screens of 96 and 192 dots per inch, with the desktop's scale settings
# (GDK_SCALE, Xft.dpi in the X resources, PARDOVEX_SCALE) and without, under openbox and with
# no window manager, and checks the layout against the templates: the main window has the
# template's size in the dialog units of the scaled font (twice those of 96 dots per inch at
# 192), the About box's icon and texts stand where its template puts them, and the file
# chooser grows by the same scale.
# Usage: scale_test.sh PARDOVEX WORK_FOLDER
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)

source "$here/../support/on_own_display.sh"
if [[ -z ${PARDOVEX_SCALE_DPI:-} ]]; then
    need_tools Xvfb xdotool xprop import openbox python3
    rm -rf "$2"
    mkdir -p "$2"
    status=0
    for dpi in 96 192; do
        PARDOVEX_SCALE_DPI=$dpi bash "$here/../support/with_xvfb.sh" -screen 0 2560x1600x24 -dpi "$dpi" -noreset -- \
            bash "$0" "$@" || status=1
    done
    exit $status
fi
source "$here/../support/x_waits.sh"

program=$1
work=$2
dpi=$PARDOVEX_SCALE_DPI
passed=0 failed=0
app= manager=
trap '[[ -n $app ]] && kill -KILL "$app" 2>/dev/null; [[ -n $manager ]] && kill "$manager" 2>/dev/null' EXIT

mul_div() { echo $((($1 * $2 + $3 / 2) / $3)); }

# The base units of the dialog font at 96 dots per inch, 8-point Helvetica as the back end
# measures it: 7 × 14 pixels make the main window 590 × 208.
base_x=7 base_y=14

# Runs the program with the environment given, checks both windows and ends it with Esc.
# Prints why it failed.
check_layout() { # scale, name, options of env (-u first, then assignments)...
    local scale=$1 name=$2
    shift 2
    local units_x units_y
    units_x=$(python3 -c "print(int($base_x * $scale + 0.5))")
    units_y=$(python3 -c "print(int($base_y * $scale + 0.5))")
    (cd "$work" && exec env "$@" "$program") >"$work/program.log" 2>&1 &
    app=$!
    wait_window "Converter MODIS Geotiff16" 30 || { echo "a janela principal não abriu"; return 1; }
    local main
    main=$(window_of "Converter MODIS Geotiff16") || { echo "a janela principal não tem tamanho fixo"; return 1; }
    wait_ready "$app" "$main" || { echo "a janela principal não recebeu o foco"; return 1; }
    local WIDTH HEIGHT geometry
    geometry=$(xdotool getwindowgeometry --shell "$main")
    eval "$(grep -E '^(WIDTH|HEIGHT)=' <<<"$geometry")"
    local want_w want_h
    want_w=$(mul_div 337 "$units_x" 4)
    want_h=$(mul_div 119 "$units_y" 8)
    import -window "$main" "$work/$name.png"
    ((WIDTH == want_w && HEIGHT == want_h)) ||
        { echo "a janela principal tem $WIDTH x $HEIGHT, não $want_w x $want_h (unidades $units_x x $units_y)"; return 1; }
    xdotool key shift+Tab Return
    wait_window "About Pardovex" 10 || { echo "a caixa Sobre não abriu"; return 1; }
    local about
    about=$(window_of "About Pardovex")
    wait_ready "$app" "$about" || { echo "a caixa Sobre não recebeu o foco"; return 1; }
    import -depth 8 -window "$about" "$work/${name}_sobre.ppm"
    python3 "$here/about_layout.py" "$work/${name}_sobre.ppm" >"$work/layout.txt" ||
        { echo "a caixa Sobre não segue o modelo: $(cat "$work/layout.txt")"; return 1; }
    xdotool key Return
    wait_no_window "About Pardovex" 10 || { echo "Enter não fechou a caixa Sobre"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não recebeu o foco de volta"; return 1; }
    # The file chooser, 490 x 380 at 96 dots per inch, grows by the scale too. From "Sobre",
    # "Arquivo de entrada" is three tab stops on.
    xdotool key --delay 100 Tab Tab Tab Return
    wait_window "^Abrir$" 15 || { echo "o seletor não abriu"; return 1; }
    local chooser
    chooser=$(window_of "^Abrir$")
    wait_ready "$app" "$chooser" || { echo "o seletor não recebeu o foco"; return 1; }
    geometry=$(xdotool getwindowgeometry --shell "$chooser")
    eval "$(grep -E '^(WIDTH|HEIGHT)=' <<<"$geometry")"
    import -window "$chooser" "$work/${name}_seletor.png"
    want_w=$(python3 -c "print(int(490 * $scale + 0.5))")
    want_h=$(python3 -c "print(int(380 * $scale + 0.5))")
    ((WIDTH == want_w && HEIGHT == want_h)) || { echo "o seletor tem $WIDTH x $HEIGHT, não $want_w x $want_h"; return 1; }
    xdotool key Escape
    wait_no_window "^Abrir$" 15 || { echo "Esc não fechou o seletor"; return 1; }
    wait_ready "$app" "$main" || { echo "o diálogo não recebeu o foco de volta"; return 1; }
    xdotool key Escape
    local deadline=$((SECONDS + 20))
    while kill -0 "$app" 2>/dev/null; do
        ((SECONDS < deadline)) || { echo "Esc não terminou o programa"; return 1; }
        sleep 0.1
    done
    wait "$app" 2>/dev/null
    app=
}

run() { # scale, name, environment assignments...
    local label="$2 ($dpi ppp, $with)"
    check_layout "$@" >"$work/why.txt" 2>&1
    local result=$?
    if [[ -n $app ]]; then
        import -window root "$work/falha_$2_$with.png" 2>/dev/null
        kill -KILL "$app" 2>/dev/null
        wait "$app" 2>/dev/null
        app=
    fi
    if ((result == 0)); then
        passed=$((passed + 1))
        echo "ok    $label"
    else
        failed=$((failed + 1))
        echo "FALHA $label: $(cat "$work/why.txt")"
    fi
}

for with in openbox nenhum; do
    if [[ $with == openbox ]]; then
        openbox >/dev/null 2>&1 &
        manager=$!
        wait_window_manager 15 || { echo "FALHA o openbox não começou"; exit 1; }
    else
        kill "$manager" && wait "$manager" 2>/dev/null
        manager=
        xdotool mousemove 0 0
    fi
    # The environment is the test's own: the desktop's settings are set here only.
    if ((dpi == 96)); then
        run 1 dpi96 -u GDK_SCALE -u PARDOVEX_SCALE
        run 2 gdk_scale_2 -u PARDOVEX_SCALE GDK_SCALE=2
        run 1.5 pardovex_scale_1.5 -u GDK_SCALE PARDOVEX_SCALE=1.5
        # The desktop's font settings, as xrdb loads them.
        xprop -root -format RESOURCE_MANAGER 8s -set RESOURCE_MANAGER $'Xft.dpi:\t192\nXft.antialias:\t1\n'
        run 2 xft_dpi_192 -u GDK_SCALE -u PARDOVEX_SCALE
        xprop -root -remove RESOURCE_MANAGER
    else
        run 2 dpi192 -u GDK_SCALE -u PARDOVEX_SCALE
        run 1 pardovex_scale_1 -u GDK_SCALE PARDOVEX_SCALE=1
    fi
done
echo "$passed passed, $failed failed"
((failed == 0))
