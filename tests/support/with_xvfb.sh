#!/usr/bin/env bash
# Runs COMMAND on a display of its own: an Xvfb server that picks a free display number
# itself (-displayfd), so that runs starting at the same moment never meet on one display,
# with an authorization cookie of its own. The server is ready when it reports the number;
# it ends with the command, whose status this script returns.
# Usage: with_xvfb.sh [XVFB OPTIONS... --] COMMAND...
#   e.g. with_xvfb.sh -screen 0 1024x768x24 -noreset -- bash desktop_test.sh ...
set -euo pipefail
server_options=()
if [[ " $* " == *" -- "* ]]; then
    while [[ $1 != -- ]]; do
        server_options+=("$1")
        shift
    done
    shift
fi
for tool in Xvfb xauth mcookie; do
    command -v "$tool" >/dev/null || { echo "falta $tool: execute scripts/setup.sh"; exit 1; }
done

state=$(mktemp -d "${TMPDIR:-/tmp}/pardovex-xvfb.XXXXXX")
server=
cleanup() {
    if [[ -n $server ]]; then
        kill "$server" 2>/dev/null || true
        wait "$server" 2>/dev/null || true
    fi
    rm -rf "$state"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# The server takes every cookie in its file, whatever display the entry names.
cookie=$(mcookie)
touch "$state/server" "$state/client"
xauth -q -f "$state/server" add :0 MIT-MAGIC-COOKIE-1 "$cookie"
mkfifo "$state/display"
Xvfb -displayfd 3 -auth "$state/server" -nolisten tcp "${server_options[@]}" 3>"$state/display" \
    >"$state/xvfb.log" 2>&1 &
server=$!
display=
# Bounded only in case the server hangs before it reports.
read -r -t 120 display <"$state/display" || true
if [[ -z $display ]]; then
    echo "o Xvfb não começou:"
    cat "$state/xvfb.log"
    exit 1
fi
export DISPLAY=:$display XAUTHORITY=$state/client
xauth -q -f "$XAUTHORITY" add "$DISPLAY" MIT-MAGIC-COOKIE-1 "$cookie"
status=0
"$@" || status=$?
exit $status
