# Common part of the end-to-end tests: a private X display with a window
# manager, finding windows, screenshots and cleaning up. Source it from a
# bash script:
#
#   source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
#   e2e_init                      # temp folder $E2E_TMP, cleanup on exit
#   e2e_start_x [WxHxDEPTH]       # private Xvfb (default 1920x1080x24);
#                                 # exports DISPLAY
#   e2e_start_wm                  # openbox; returns once it manages the screen
#   e2e_spawn PROGRAM ARGS...     # starts a program in the background and
#                                 # sets E2E_LAST_PID (the program's own pid);
#                                 # it is killed at cleanup. To start it in
#                                 # another folder: e2e_spawn env -C DIR PROGRAM
#   wid=$(e2e_wait_window_pid PID [TIMEOUT])     # a visible window of PID
#   wid=$(e2e_wait_window_name REGEX [TIMEOUT])  # a visible window by title
#   e2e_wait_no_window_pid PID [TIMEOUT]         # all windows of PID gone
#   e2e_wait_exit PID [TIMEOUT]   # waits for a process from e2e_spawn to
#                                 # end; prints its exit status (works inside
#                                 # $(...), unlike bash's own wait)
#   e2e_wait_pid_gone PID [TIMEOUT]  # waits for any process to end
#   e2e_window_geometry WID       # prints "X Y WIDTH HEIGHT" (root coordinates)
#   e2e_screenshot PATH           # the whole screen (import -window root);
#                                 # the format follows the extension
#   e2e_pixel PATH X Y            # prints "R G B" (0..255) of a screenshot
#   out=$(e2e_poll TIMEOUT WHAT COMMAND...)  # reruns COMMAND until it
#                                 # succeeds with output; prints the output
#   e2e_fail MESSAGE              # message to stderr, exit 1
#
# Every wait is bounded: TIMEOUT is in seconds and defaults to $E2E_TIMEOUT
# (10). A wait that runs out prints what it waited for and returns 1.
# Set E2E_KEEP=1 to keep $E2E_TMP (logs, screenshots) after the run.

E2E_TIMEOUT=${E2E_TIMEOUT:-10}
E2E_PIDS=()

e2e_fail() {
    echo "e2e: $*" >&2
    exit 1
}

e2e_init() {
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/tolv-e2e.XXXXXX") || e2e_fail "no temp folder"
    export E2E_TMP
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
    # GTK programs on a bare display: no accessibility bus to wait for, and
    # no settings daemon or desktop portal to ask.
    export NO_AT_BRIDGE=1
    export GDK_BACKEND=x11
    export GTK_USE_PORTAL=0
    export XDG_RUNTIME_DIR="$E2E_TMP/runtime"
    mkdir -m 700 -p "$XDG_RUNTIME_DIR"
}

# Kills what this script started, newest first and one by one: a program
# goes before the waiting shell that reaps it, the display last.
e2e_cleanup() {
    local i pid
    for ((i = ${#E2E_PIDS[@]} - 1; i >= 0; i--)); do
        pid=${E2E_PIDS[i]}
        kill "$pid" 2>/dev/null || continue
        e2e_wait_pid_gone "$pid" 3 || kill -9 "$pid" 2>/dev/null
    done
    E2E_PIDS=()
    if [[ -n ${E2E_TMP:-} && -d $E2E_TMP ]]; then
        if [[ ${E2E_KEEP:-0} == 1 ]]; then
            echo "e2e: kept $E2E_TMP" >&2
        else
            rm -rf "$E2E_TMP"
        fi
    fi
}

e2e__wait_pid_gone() { e2e_wait_pid_gone "$@"; }  # the name it had first
e2e_wait_pid_gone() {
    local pid=$1 deadline=$((SECONDS + ${2:-$E2E_TIMEOUT}))
    while kill -0 "$pid" 2>/dev/null; do
        # A child that has ended but not been reaped still answers kill -0.
        [[ $(ps -o stat= -p "$pid" 2>/dev/null) == Z* ]] && return 0
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
    return 0
}

e2e__timeout() { echo "${1:-$E2E_TIMEOUT}"; }
e2e__poll() { e2e_poll "$@"; }  # the name it had first

# Polls COMMAND until it succeeds and prints something, at most TIMEOUT
# seconds; prints the output. Usage: e2e_poll TIMEOUT WHAT COMMAND...
e2e_poll() {
    local timeout=$1 what=$2 out
    shift 2
    local deadline=$((SECONDS + timeout))
    while :; do
        out=$("$@" 2>/dev/null) && [[ -n $out ]] && {
            echo "$out"
            return 0
        }
        if ((SECONDS >= deadline)); then
            echo "e2e: timed out after ${timeout}s waiting for $what" >&2
            return 1
        fi
        sleep 0.1
    done
}

e2e_start_x() {
    local screen=${1:-1920x1080x24} numfile="$E2E_TMP/display"
    : >"$numfile"
    # -displayfd picks a free display number and writes it once the server
    # accepts connections, so there is no guessing and no race on lock files.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$numfile" \
        >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_PIDS+=($!)
    local n
    n=$(e2e_poll "$E2E_TIMEOUT" "Xvfb to start" grep -m1 -o '[0-9]\+' "$numfile") ||
        e2e_fail "Xvfb did not start: $(tail -3 "$E2E_TMP/xvfb.log")"
    export DISPLAY=":$n"
}

e2e__wm_running() {
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'
}

e2e_start_wm() {
    [[ -n ${DISPLAY:-} ]] || e2e_fail "e2e_start_wm needs a display (e2e_start_x)"
    openbox --sm-disable >"$E2E_TMP/openbox.log" 2>&1 &
    E2E_PIDS+=($!)
    e2e_poll "$E2E_TIMEOUT" "openbox to manage the screen" \
        sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -o "0x[0-9a-f]*"' >/dev/null ||
        e2e_fail "openbox did not start: $(tail -3 "$E2E_TMP/openbox.log")"
}

# The program runs under a small waiting shell that writes its exit status
# to a file, so that e2e_wait_exit can tell it also from inside $(...),
# where the script's own children are out of reach of `wait`.
e2e_spawn() {
    mkdir -p "$E2E_TMP/exit"
    local handoff
    handoff=$(mktemp "$E2E_TMP/exit/spawn.XXXXXX")
    (
        "$@" &
        child=$!
        echo "$child" >"$handoff"
        wait "$child"
        echo $? >"$E2E_TMP/exit/$child"
    ) &
    E2E_PIDS+=($!)
    E2E_LAST_PID=$(e2e_poll 5 "$1 to start" cat "$handoff") || e2e_fail "could not start $1"
    E2E_PIDS+=("$E2E_LAST_PID")
    : >"$E2E_TMP/exit/$E2E_LAST_PID.spawned"
}

e2e_wait_window_pid() {
    local pid=$1 timeout
    timeout=$(e2e__timeout "${2:-}")
    e2e_poll "$timeout" "a window of process $pid" \
        sh -c "xdotool search --onlyvisible --pid '$pid' | head -1"
}

e2e_wait_window_name() {
    local name=$1 timeout
    timeout=$(e2e__timeout "${2:-}")
    e2e_poll "$timeout" "a window named '$name'" \
        sh -c "xdotool search --onlyvisible --name \"\$0\" | head -1" "$name"
}

e2e_wait_no_window_pid() {
    local pid=$1 timeout
    timeout=$(e2e__timeout "${2:-}")
    local deadline=$((SECONDS + timeout))
    while [[ -n $(xdotool search --onlyvisible --pid "$pid" 2>/dev/null) ]]; do
        if ((SECONDS >= deadline)); then
            echo "e2e: timed out after ${timeout}s waiting for the windows of $pid to go" >&2
            return 1
        fi
        sleep 0.1
    done
}

e2e_wait_exit() {
    local pid=$1 timeout
    timeout=$(e2e__timeout "${2:-}")
    if ! e2e_wait_pid_gone "$pid" "$timeout"; then
        echo "e2e: timed out after ${timeout}s waiting for process $pid to end" >&2
        return 1
    fi
    if [[ -e $E2E_TMP/exit/$pid.spawned ]]; then
        e2e_poll 5 "the exit status of $pid" cat "$E2E_TMP/exit/$pid"
        return
    fi
    # Not started by e2e_spawn: a child of this shell, if anything.
    wait "$pid" 2>/dev/null
    echo $?
}

# xwininfo's absolute corner is right also for windows inside a window
# manager's frame (xdotool getwindowgeometry counts the frame's offset twice).
e2e_window_geometry() {
    xwininfo -id "$1" | awk -F: '
        /Absolute upper-left X/ { x = $2 + 0 }
        /Absolute upper-left Y/ { y = $2 + 0 }
        /^  Width/ { w = $2 + 0 }
        /^  Height/ { h = $2 + 0 }
        END { if (w == "") exit 1; print x, y, w, h }'
}

e2e_screenshot() {
    import -window root "$1"
}

e2e_pixel() {
    # One pixel as text: "x,y: (r,g,b)  #RRGGBB  srgb(...)"; keep r g b.
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | tail -1 |
        sed -n 's/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}
