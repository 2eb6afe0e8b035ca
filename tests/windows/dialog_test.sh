#!/usr/bin/env bash
# Pardovex.exe under Wine on a private Xvfb, driven as a user would with xdotool: both paths
# typed, "Converter", the output byte for byte the Linux program's; a conversion that fails
# shows "Erro no arquivo" in a message box captioned "Pardovex"; the system menu's last entry
# opens the About box; Esc ends the program. Wine draws the windows' frames and system menus
# itself (no window manager), as Windows does.
# Usage: dialog_test.sh WINDOWS_BIN LINUX_BIN WORK_DIR [SCREENSHOT]
set -euo pipefail
source "$(dirname "$0")/../support/on_own_display.sh"
on_own_display -- "$@"
windows_bin=$(realpath "$1") linux_bin=$(realpath "$2") work=$3 screenshot=${4:-}
: "${WINEPREFIX:?set WINEPREFIX to the Wine prefix of the build}"

rm -rf "$work"
mkdir -p "$work"
work=$(realpath "$work")
source "$(dirname "$0")/../support/typeable_path.sh"
typeable_path work
# The folder as a Windows user types it: Wine's drive Z: is the root.
windows_work=Z:$(sed 's|/|\\|g' <<<"$work")
"$linux_bin/pardovex-sample" "$work/amostra_NDVI.tif" >/dev/null
"$linux_bin/pardovex-batch" -q "$work/amostra_NDVI.tif" "$work/esperada.tif"

program=
cleanup() {
    if [[ -n $program ]]; then kill "$program" 2>/dev/null || true; fi
    wait 2>/dev/null || true
    remove_typeable_links
}
trap cleanup EXIT
wine reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1

# Waits, up to 120 s (Wine starts slowly on a busy machine), for a window named exactly $1;
# prints its id.
window() {
    local ids
    ids=$(timeout 120 xdotool search --sync --name "^$1\$") || return 1
    echo "${ids%%$'\n'*}"
}
# Waits until window $1 is the active one, which has the keyboard: Wine, drawing the frames
# itself, paints the active window's title bar in colour and the others' in grey. The X
# focus tells nothing here, since Wine passes keys that reach any of its windows on to the
# active one. Up to 120 s, a fail-safe only.
active() {
    local width colour
    for _ in $(seq 1200); do
        width=$(xdotool getwindowgeometry "$1" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
        # The commonest colour of a row across the title bar, as #RRRRGGGGBBBB.
        colour=$(import -window "$1" -crop "${width:-1}x1+0+8" txt:- 2>/dev/null | awk 'NR > 1 {print $3}' |
            sort | uniq -c | sort -rn | awk 'NR == 1 {print $2}')
        if [[ $colour =~ ^#(....)(....)(....)$ ]] &&
            [[ ${BASH_REMATCH[1]} != "${BASH_REMATCH[2]}" || ${BASH_REMATCH[2]} != "${BASH_REMATCH[3]}" ]]; then
            return 0
        fi
        sleep 0.1
    done
    return 1
}
# Waits, up to 120 s, until no window is named exactly $1.
gone() {
    for _ in $(seq 1200); do xdotool search --name "^$1\$" >/dev/null 2>&1 || return 0; sleep 0.1; done
    return 1
}
fail() { echo "FAIL: $*"; exit 1; }

wine "$windows_bin/Pardovex.exe" >"$work/program.log" 2>&1 &
program=$!
main=$(window "Converter MODIS Geotiff16 para Geotiff8") || fail "the dialog did not open"
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
active "$main" || fail "the dialog did not become the active window"
[[ -n $screenshot ]] && import -window "$main" "$screenshot"

# The focus starts on "Converter"; four tabs reach the input box, one more the output box,
# two more come back to "Converter".
xdotool key --delay 20 Tab Tab Tab Tab
xdotool type --delay 5 "$windows_work\\amostra_NDVI.tif"
xdotool key Tab
xdotool type --delay 5 "$windows_work\\resultado"
xdotool key --delay 20 Tab Tab Return
# ".tif" is added unless the typed path, folder included, holds the letters of "TIF" or "tif".
has_letters_of() { # text, word
    local i
    for ((i = 0; i < ${#2}; i++)); do [[ $1 == *"${2:i:1}"* ]] || return 1; done
}
output=$work/resultado
has_letters_of "$windows_work\\resultado" TIF || has_letters_of "$windows_work\\resultado" tif || output+=.tif
for _ in $(seq 1200); do [[ -s $output ]] && break; sleep 0.1; done
[[ -s $output ]] || fail "no output $output after Converter"
cmp "$output" "$work/esperada.tif" || fail "the output differs from the Linux program's"
compgen -G "$work/.pardovex-tmp-*" >/dev/null && fail "a temporary file was left"

# Back to the input box, a file that is not there, Converter: the message box.
active "$main" || fail "the dialog is not the active window after the conversion"
xdotool key --delay 20 shift+Tab shift+Tab shift+Tab ctrl+a
xdotool type --delay 5 'Z:\nao\existe.tif'
xdotool key --delay 20 Tab Tab Tab Return
box=$(window Pardovex) || fail "no message box for a missing input"
xdotool windowactivate --sync "$box" >/dev/null 2>&1 || true
active "$box" || fail "the message box did not become the active window"
xdotool key Return
gone Pardovex || fail "the message box did not close"

# The system menu (Alt+Space) ends with the About entry: Up from the first reaches it.
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
active "$main" || fail "the dialog did not become the active window again after the message box"
xdotool key alt+space
xdotool key --delay 100 Up Return
about=$(window "About Pardovex") || fail "the system menu's last entry did not open the About box"
xdotool windowactivate --sync "$about" >/dev/null 2>&1 || true
active "$about" || fail "the About box did not become the active window"
xdotool key Escape
gone "About Pardovex" || fail "Esc did not close the About box"

# Esc ends the program.
xdotool windowactivate --sync "$main" >/dev/null 2>&1 || true
active "$main" || fail "the dialog did not become the active window again after the About box"
xdotool key Escape
for _ in $(seq 1200); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
kill -0 "$program" 2>/dev/null && fail "Esc did not end the program"
program=
echo "dialog: paths typed, converted, message box, About from the system menu, Esc: ok"
