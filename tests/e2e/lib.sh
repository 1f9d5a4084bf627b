# Common part of the end-to-end tests: a private X display with a window
# manager, starting programs, waiting for what they do, checks and cleaning
# up. Source it from a bash script:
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
#   e2e_stop PID                  # ends a program (TERM, then KILL)
#   e2e_alive PID                 # prints yes or no
#
# Checks (each counts towards the summary):
#   check WHAT ACTUAL EXPECTED    # passes when the two texts are equal
#   check_that WHAT COMMAND...    # passes when COMMAND succeeds
#   e2e_summary                   # prints "N passed, M failed"; fails if any did
#
# Waiting: nothing sleeps for a fixed time, every wait is for an event.
#   out=$(e2e_poll TIMEOUT WHAT COMMAND...)  # reruns COMMAND until it
#                                 # succeeds with output; prints the output
#   e2e_wait TIMEOUT WHAT COMMAND...          # reruns COMMAND until it succeeds
#   e2e_wait_journal FILE REGEX [TIMEOUT]     # a line of a test journal
#                                 # (grep -P: '^shown\t', '^quit$', ...)
#   e2e_journal_value FILE KEY    # the last value the journal gave KEY
#   e2e_wait_file FILE [TIMEOUT]  # the file exists and is not empty
#   wid=$(e2e_wait_window_pid PID [TIMEOUT])     # a visible window of PID
#   wid=$(e2e_wait_window_name REGEX [TIMEOUT])  # a visible window by title
#   e2e_wait_no_window_pid PID [TIMEOUT]         # all windows of PID gone
#   e2e_wait_unmapped WID [TIMEOUT]              # the window is gone from screen
#   e2e_wait_wm_state WID STATE [TIMEOUT]        # WM_STATE is Normal or Iconic
#   e2e_wait_geometry WID "X Y W H" [TIMEOUT]    # the window is there; prints
#                                 # where it is in the end, there or not
#   e2e_drag_to WID X Y "X Y W H"  # moves the held pointer to (X, Y) until
#                                 # the window manager has moved the window
#   e2e_answer_box CAPTION [TIMEOUT]  # presses Enter on the message box of
#                                 # that caption until it is gone
#   e2e_wait_exit PID [TIMEOUT]   # waits for a process from e2e_spawn to
#                                 # end; prints its exit status (works inside
#                                 # $(...), unlike bash's own wait)
#   e2e_wait_pid_gone PID [TIMEOUT]  # waits for any process to end
#
# The screen and the window's layout:
#   e2e_window_geometry WID       # prints "X Y WIDTH HEIGHT" (root coordinates)
#   e2e_layout NAME               # "LEFT TOP WIDTH HEIGHT" of a control of the
#                                 # main window, from the file $E2E_LAYOUT
#   e2e_layout_centre NAME        # "X Y", the control's middle in the window
#   e2e_screenshot PATH           # the whole screen (import -window root);
#                                 # the format follows the extension
#   e2e_pixel PATH X Y            # prints "R G B" (0..255) of a screenshot
#   e2e_fail MESSAGE              # message to stderr, exit 1
#
# Every wait is bounded: TIMEOUT is in seconds and defaults to $E2E_TIMEOUT
# (10). A wait that runs out prints what it waited for and returns 1.
# Set E2E_KEEP=1 to keep $E2E_TMP (logs, screenshots) after the run.

E2E_TIMEOUT=${E2E_TIMEOUT:-10}
[[ -v E2E_PIDS ]] || E2E_PIDS=()

e2e_fail() {
    echo "e2e: $*" >&2
    exit 1
}

E2E_PASSED=${E2E_PASSED:-0}
E2E_FAILED=${E2E_FAILED:-0}

check() {  # check WHAT ACTUAL EXPECTED
    if [[ "$2" == "$3" ]]; then
        E2E_PASSED=$((E2E_PASSED + 1))
        return 0
    fi
    E2E_FAILED=$((E2E_FAILED + 1))
    printf 'FAIL %s\n  expected: %q\n  actual:   %q\n' "$1" "$3" "$2" >&2
    return 1
}

check_that() {  # check_that WHAT COMMAND...
    local what=$1
    shift
    if "$@"; then
        E2E_PASSED=$((E2E_PASSED + 1))
        return 0
    fi
    E2E_FAILED=$((E2E_FAILED + 1))
    printf 'FAIL %s\n  command: %s\n' "$what" "$*" >&2
    return 1
}

e2e_summary() {
    echo "$E2E_PASSED passed, $E2E_FAILED failed"
    ((E2E_FAILED == 0))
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

# Reruns COMMAND until it succeeds, at most TIMEOUT seconds. For events that
# leave no output to print: a line in a file, a state of a window.
# Usage: e2e_wait TIMEOUT WHAT COMMAND...
e2e_wait() {
    local timeout=$1 what=$2
    shift 2
    local deadline=$((SECONDS + timeout))
    until "$@" >/dev/null 2>&1; do
        if ((SECONDS >= deadline)); then
            echo "e2e: timed out after ${timeout}s waiting for $what" >&2
            return 1
        fi
        sleep 0.05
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

# --- Programs ----------------------------------------------------------------

e2e_alive() {
    kill -0 "$1" 2>/dev/null && [[ $(ps -o stat= -p "$1" 2>/dev/null) != Z* ]] && echo yes || echo no
}

# A process from e2e_spawn has ended for good once its exit status is
# written: the zombie that e2e_wait_pid_gone accepts may still have threads
# that hold its files and sockets.
e2e_stop() {
    kill "$1" 2>/dev/null
    e2e_wait_pid_gone "$1" 5 || kill -9 "$1" 2>/dev/null
    [[ -e $E2E_TMP/exit/$1.spawned ]] && e2e_wait 5 "the exit status of $1" test -e "$E2E_TMP/exit/$1"
    return 0
}

# --- The test journal ----------------------------------------------------------
# Builds for tests write what the window system did to the file named by
# TOLVENDRIK_TEST_JOURNAL, one line each, fields split by tabs: "title T",
# "caption T", "shown LEFT TOP", "messagebox FLAGS CAPTION TEXT", "quit", and
# possibly "painted". Those lines are the events the scripts wait for.

e2e_wait_journal() {  # e2e_wait_journal FILE REGEX [TIMEOUT]
    local timeout
    timeout=$(e2e__timeout "${3:-}")
    if ! e2e_wait "$timeout" "'$2' in $1" grep -m1 -P -- "$2" "$1"; then
        [[ -f $1 ]] && sed 's/^/  | /' "$1" >&2
        return 1
    fi
}

e2e_journal_value() {  # e2e_journal_value FILE KEY
    awk -F'\t' -v k="$2" '$1 == k { v = $2 } END { print v }' "$1" 2>/dev/null
}

e2e_wait_file() {  # e2e_wait_file FILE [TIMEOUT]
    local timeout
    timeout=$(e2e__timeout "${2:-}")
    e2e_wait "$timeout" "$1 to be written" test -s "$1"
}

# --- Windows -------------------------------------------------------------------

e2e__viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
e2e__not() { ! "$@"; }
e2e__geometry_is() { [[ $(e2e_window_geometry "$1") == "$2" ]]; }

e2e_wait_unmapped() {  # e2e_wait_unmapped WID [TIMEOUT]
    local timeout
    timeout=$(e2e__timeout "${2:-}")
    e2e_wait "$timeout" "window $1 to leave the screen" e2e__not e2e__viewable "$1"
}

e2e_wait_wm_state() {  # e2e_wait_wm_state WID Normal|Iconic [TIMEOUT]
    local timeout
    timeout=$(e2e__timeout "${3:-}")
    e2e_wait "$timeout" "window $1 to become $2" \
        sh -c 'xprop -id "$0" WM_STATE | grep -q "window state: $1"' "$1" "$2"
}

# Waits until the window has the place and size given, then prints its
# geometry as it is: the caller's check shows the difference if it never
# got there.
e2e_wait_geometry() {  # e2e_wait_geometry WID "X Y W H" [TIMEOUT]
    local timeout
    timeout=$(e2e__timeout "${3:-}")
    e2e_wait "$timeout" "window $1 at $2" e2e__geometry_is "$1" "$2" 2>/dev/null
    e2e_window_geometry "$1"
}

# Moves the held pointer to (X, Y) of the screen until the window has
# followed to GEOMETRY ("X Y W H"), for a drag that the window manager
# carries out. It takes the pointer only once the program has asked it to
# move the window; a move before that goes to the program, so the pointer
# goes there again (by way of a pixel beside it, or the server would see no
# motion) until the window comes.
e2e_drag_to() {  # e2e_drag_to WID X Y GEOMETRY
    local try poll
    for ((try = 0; try < 20; try++)); do
        xdotool mousemove $(($2 - 1)) "$3" mousemove "$2" "$3"
        for ((poll = 0; poll < 5; poll++)); do
            e2e__geometry_is "$1" "$4" 2>/dev/null && return 0
            sleep 0.05
        done
    done
    echo "e2e: window $1 did not follow the pointer to $4" >&2
    return 1
}

# A message box takes keys only once its toolkit has given it the focus,
# which may be a moment after it shows; Enter goes again until the box has
# left the screen.
e2e_answer_box() {  # e2e_answer_box CAPTION [TIMEOUT]
    local timeout box deadline
    timeout=$(e2e__timeout "${2:-}")
    deadline=$((SECONDS + timeout))
    box=$(e2e_poll "$timeout" "a message box '$1'" \
        sh -c 'xdotool search --onlyvisible --name "^$0\$" | tail -n 1' "$1") || return 1
    while ((SECONDS < deadline)); do
        xdotool windowactivate --sync "$box" key --clearmodifiers Return 2>/dev/null ||
            xdotool windowfocus --sync "$box" key --clearmodifiers Return 2>/dev/null ||
            xdotool key Return
        e2e_wait_unmapped "$box" 1 2>/dev/null && return 0
    done
    echo "e2e: the message box '$1' did not close" >&2
    return 1
}

# --- The main window's layout --------------------------------------------------
# The build writes where every control of the main window lies, one line
# each: "NAME LEFT TOP WIDTH HEIGHT", the form itself first. Its path comes in
# E2E_LAYOUT, so that scripts click and look where the form says, not where a
# copy of it says.

e2e_layout() {  # e2e_layout NAME
    [[ -r ${E2E_LAYOUT:-} ]] || e2e_fail "no layout file (E2E_LAYOUT=${E2E_LAYOUT:-})"
    local found
    found=$(awk -v n="$1" '$1 == n { print $2, $3, $4, $5; exit }' "$E2E_LAYOUT")
    [[ -n $found ]] || e2e_fail "no control $1 in $E2E_LAYOUT"
    echo "$found"
}

e2e_layout_centre() {  # e2e_layout_centre NAME
    local left top width height
    read -r left top width height < <(e2e_layout "$1")
    echo "$((left + width / 2)) $((top + height / 2))"
}

# --- The launcher's application id ----------------------------------------------
# The id of the launcher in FOLDER (its desktop entry's name, the window's app
# id and WM_CLASS): the brand's application id, a dash and the 32-bit FNV-1a
# hash of the folder's path in hex. FOLDER is taken as the program sees it:
# with every link resolved.
e2e_app_id() {  # e2e_app_id FOLDER [BRAND_APPLICATION_ID]
    python3 - "$(realpath "$1")" "${2:-tolvendrik-launcher}" <<'PY'
import os, sys
h = 2166136261
for c in os.fsencode(sys.argv[1]):
    h = ((h ^ c) * 16777619) & 0xFFFFFFFF
print("%s-%08x" % (sys.argv[2], h))
PY
}
