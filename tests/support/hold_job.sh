# Holds a program's job in the middle, for the tests that interrupt one: with
# HoldInputRead.cpp preloaded, the job stops at its first read from the second half of its
# input once its temporary file is open, and says so. The test then acts on a job that is
# surely under way and cannot finish by itself, and lets it go on or ends it. Sourced.
#   hold_library LIBRARY: once, in the script's own shell (not in a subshell)
#   hold_start FOLDER INPUT: a fresh FOLDER for the exchange; sets hold_vars, the
#       assignments that env puts before the program
#   wait_held PID SECONDS: the program is held; fails when it ends first or, as a fail-safe
#       only, when SECONDS pass
#   hold_release: the held read goes on
#   hold_cleanup: for the script's EXIT trap

hold_link=
hold_library() { # library
    # The dynamic loader splits LD_PRELOAD at spaces and colons, which a checkout path may
    # have: the library goes in through a link whose path has neither.
    hold_link=$(mktemp -d /tmp/pardovex-hold.XXXXXX) && ln -s "$1" "$hold_link/hold.so"
}

hold_start() { # folder, input
    hold_folder=$1
    rm -rf "$hold_folder" && mkdir -p "$hold_folder" && mkfifo "$hold_folder/release" || return 1
    # A sanitized program wants its run time first among the libraries.
    hold_vars=(LD_PRELOAD="$hold_link/hold.so" PARDOVEX_HOLD_FOLDER="$hold_folder" PARDOVEX_HOLD_INPUT="$2"
        ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0")
}

wait_held() { # pid, seconds
    local deadline=$((SECONDS + $2)) line
    while :; do
        # The line is whole once read finds its newline.
        if read -r line 2>/dev/null <"$hold_folder/held" && [[ $line == "$1" ]]; then
            return 0
        fi
        kill -0 "$1" 2>/dev/null || return 1
        [[ $(cut -d" " -f3 "/proc/$1/stat" 2>/dev/null) != Z ]] || return 1
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

hold_release() {
    # Opening the FIFO waits for the held read; bounded in case the program has gone.
    timeout 60 bash -c ': >"$1"' _ "$hold_folder/release"
}

hold_cleanup() {
    if [[ -n $hold_link ]]; then rm -rf "$hold_link"; fi
}
