# Waits for what a test under X needs before it acts: a window shown or gone, the window
# manager up, a program ready for keys. Each polls its condition; none waits a fixed time.
# The seconds a caller gives are only a fail-safe against a condition that never comes, and
# are at least x_fail_safe, which a loaded machine starting a program may need. Sourced by
# the real-window tests.

x_fail_safe=60
deadline_in() { # seconds: the SECONDS at which a wait gives up
    local seconds=$1
    ((seconds >= x_fail_safe)) || seconds=$x_fail_safe
    echo $((SECONDS + seconds))
}

window_id() { # name pattern: the first visible window with that name, or nothing
    local ids
    ids=$(xdotool search --onlyvisible --name "$1" 2>/dev/null) || true
    printf '%s' "${ids%%$'\n'*}"
}

# The client window of that name: the one with the program's size hints.
window_of() { # name pattern
    local id hints
    for id in $(xdotool search --onlyvisible --name "$1" 2>/dev/null); do
        hints=$(xprop -id "$id" WM_NORMAL_HINTS 2>/dev/null) || continue
        [[ $hints == *"minimum size"* ]] && { echo "$id"; return 0; }
    done
    return 1
}

wait_window() { # name pattern, seconds
    local deadline
    deadline=$(deadline_in "$2")
    until [[ -n $(window_id "$1") ]]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

wait_no_window() { # name pattern, seconds
    local deadline
    deadline=$(deadline_in "$2")
    until [[ -z $(window_id "$1") ]]; do
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

wait_window_manager() { # seconds: the manager names its check window on the root window
    local deadline check
    deadline=$(deadline_in "$1")
    while :; do
        check=$(xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null) || true
        [[ $check == *"window id"* ]] && return 0
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}

# The FLTK program waits for input in its event loop: its main thread sleeps in select()
# (the pselect6 system call), which it calls nowhere else; the X library's replies and the
# conversion's threads sleep in poll() and futexes. Input that reaches it before then, during
# a conversion, is thrown away.
case $(uname -m) in
aarch64) select_calls=" 72 " ;;
*) select_calls=" 270 23 " ;; # x86-64: pselect6, select
esac
in_event_loop() { # pid
    local call rest
    read -r call rest <"/proc/$1/syscall" 2>/dev/null || return 1
    [[ $select_calls == *" $call "* ]]
}

wait_ready() { # pid, window id: the keyboard focus is on the window and the program waits for input
    local deadline focus
    deadline=$(deadline_in "${3:-0}")
    while :; do
        focus=$(xdotool getwindowfocus 2>/dev/null) || true
        [[ $focus == "$2" ]] && in_event_loop "$1" && return 0
        ((SECONDS < deadline)) || return 1
        sleep 0.1
    done
}
