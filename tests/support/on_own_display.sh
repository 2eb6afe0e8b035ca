# Starts the test script that sources it again on a 1024 x 768 display of its own
# (with_xvfb.sh), once the tools it needs are there; in the run on that display the call
# returns and the script goes on. Sourced first by the tests that drive real windows:
#   on_own_display TOOL... -- "$@"
#   need_tools TOOL...: for a test that starts with_xvfb.sh itself, on other screens
own_display_support=$(dirname "${BASH_SOURCE[0]}")

need_tools() { # tool...: the first one missing ends the script
    local tool
    for tool; do
        command -v "$tool" >/dev/null || { echo "falta $tool: execute scripts/setup.sh"; exit 1; }
    done
}

on_own_display() { # tool... -- the script's arguments
    if [[ -n ${PARDOVEX_IN_XVFB:-} ]]; then return 0; fi
    local tools=()
    while [[ $1 != -- ]]; do
        tools+=("$1")
        shift
    done
    shift
    need_tools Xvfb "${tools[@]}"
    export PARDOVEX_IN_XVFB=1
    # -noreset: otherwise the server resets whenever its last client leaves, and a program
    # started at that moment cannot connect.
    exec bash "$own_display_support/with_xvfb.sh" -screen 0 1024x768x24 -noreset -- bash "$0" "$@"
}
