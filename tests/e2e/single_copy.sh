#!/usr/bin/env bash
# One copy at a time, seen from outside on a virtual display with openbox: a
# second start brings the running window forward (from minimised and from
# behind another window) and ends with 0 without ever mapping a window of
# its own; copies started in separate network namespaces with one runtime
# folder still meet, and a killed holder does not block the next start.
#
# Usage: single_copy.sh LAUNCHER WOW_EXE MAP_WATCH
#   LAUNCHER   the built Launcher program
#   WOW_EXE    a Windows executable with a version resource
#   MAP_WATCH  the map-event watcher (map_watch.c)
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/own_network.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

launcher=$(realpath "${1:?launcher program}")
wow=$(realpath "${2:?game executable with a version resource}")
map_watch=$(realpath "${3:?map watcher}")

# A game folder with the launcher copied in (its own folder is the game
# folder), Wow.exe and Data/enGB.
new_game() {
    local dir="$E2E_TMP/game-$1"
    mkdir -p "$dir/Data/enGB"
    cp "$launcher" "$dir/Launcher"
    cp "$wow" "$dir/Wow.exe"
    echo "$dir"
}

# Starts a copy from the temp folder, optionally through a wrapper such as
# `unshare -n` (which execs the launcher in place: the pid stays); sets $pid.
start_copy() {
    local dir=$1
    shift
    e2e_spawn env -C "$E2E_TMP" "$@" "$dir/Launcher"
    pid=$E2E_LAST_PID
}

# A killed process is reported gone (a zombie) while its other threads may
# still be on their way out, holding its files; the lock goes with the last.
lock_free() {
    local f
    for f in "$XDG_RUNTIME_DIR"/tolvendrik-*.lock; do
        [[ -e $f ]] || continue
        flock -n "$f" true || return 1
    done
}
wait_lock_free() { e2e_wait 10 "the lock to be free" lock_free; }

# At least one of the two processes has ended.
one_ended() { [[ $(e2e_alive "$1") == no || $(e2e_alive "$2") == no ]]; }  # one_ended PID PID

mapped_by() {  # the map lines of process PID: "map WINDOW PID WIDTH HEIGHT"
    cat "$E2E_TMP"/maps*.log | awk -v p="$1" '$1 == "map" && $3 == p'
}

active_window() { printf '%d\n' "$(xdotool getactivewindow 2>/dev/null)" 2>/dev/null; }

# The window is the active one and on the screen.
is_active() { [[ $(active_window) == $(($1)) ]] && xwininfo -id "$1" | grep -q IsViewable; }  # is_active WID
wait_active() { e2e_wait 10 "window $1 to be the active, viewable window" is_active "$1"; }

# The watcher reports maps in the order the server made them: once it has
# reported a window that was mapped after every copy had ended, it has also
# reported any window of theirs. Maps a marker window on DISPLAY and waits
# for its line in LOG.
watcher_caught_up() {  # watcher_caught_up DISPLAY LOG
    local marker wid
    DISPLAY=$1 xmessage -title "map watcher marker" "the copies have ended" &
    marker=$!
    E2E_PIDS+=("$marker")
    wid=$(DISPLAY=$1 e2e_wait_window_name '^map watcher marker$') &&
        e2e_wait_journal "$2" "^map $(printf '0x%x' "$wid") "
    local caught=$?
    kill "$marker" 2>/dev/null
    return "$caught"
}

# Every copy that was to end: none of them may ever map a window. The
# watchers' displays and logs, to be caught up with at the end.
ended_copies=()
watched=()

e2e_init
e2e_start_x
e2e_start_wm
"$map_watch" >"$E2E_TMP/maps.log" 2>"$E2E_TMP/map_watch.err" &
E2E_PIDS+=($!)
e2e_poll 10 "the map watcher" grep -x ready "$E2E_TMP/maps.log" >/dev/null || e2e_fail "the map watcher did not start"
watched+=("$DISPLAY" "$E2E_TMP/maps.log")

# --- A second start brings the first window forward ------------------------
dir=$(new_game forward)
start_copy "$dir"
first=$pid
wid=$(e2e_wait_window_pid "$first" 30) || e2e_fail "the first copy shows no window"
check "the watcher sees the first copy's window" \
    "$(e2e_poll 5 "the first copy's map" sh -c "awk '\$1 == \"map\" && \$3 == $first {print \$4, \$5}' '$E2E_TMP/maps.log' | sort -u")" \
    "806 633"

# From minimised.
xdotool windowminimize --sync "$wid"
check "minimised" "$(xwininfo -id "$wid" | grep -o IsUnMapped)" "IsUnMapped"
printf 'stale\r\n' >"$dir/Data/enGB/realmlist.wtf"
start_copy "$dir"
ended_copies+=("$pid")
check "second copy (first minimised) ends with 0" "$(e2e_wait_exit "$pid" 20)" "0"
check "second copy still rewrote the realm list" "$(head -c 14 "$dir/Data/enGB/realmlist.wtf")" "set realmlist "
wait_active "$wid"
check "a minimised first window comes back as the active window" "$(active_window)" "$((wid))"

# From behind another window that has the focus.
xmessage -geometry 1400x1000+200+40 "a window over the launcher" &
E2E_PIDS+=($!)
cover=$(e2e_wait_window_name '^xmessage$' 10) || e2e_fail "no covering window"
xdotool windowactivate --sync "$cover" 2>/dev/null
wait_active "$cover"
check "the covering window has the focus" "$(active_window)" "$((cover))"
start_copy "$dir"
ended_copies+=("$pid")
check "second copy (first covered) ends with 0" "$(e2e_wait_exit "$pid" 20)" "0"
wait_active "$wid"
check "a covered first window becomes the active window" "$(active_window)" "$((wid))"
top=$(xprop -root _NET_CLIENT_LIST_STACKING | grep -o '0x[0-9a-f]*' | tail -1)
check "and lies on top" "$((top))" "$((wid))"
check "the first copy runs on" "$(e2e_alive "$first")" "yes"
e2e_stop "$first"

# --- Separate network namespaces, one runtime folder ------------------------
# A copy in another network namespace reaches the X server only through its
# socket in /tmp/.X11-unix. Servers started with -displayfd in namespaces of
# their own all take the same low numbers there and replace each other's
# socket, so this part gets a server of its own with a number nobody uses.
# It sets DISPLAY itself: inside $(...) the server's pid would not reach
# E2E_PIDS, and the server would outlive the script.
private_display() {
    local n
    for ((n = 400 + $$ % 400; n < 1200; n++)); do
        [[ -e /tmp/.X11-unix/X$n || -e /tmp/.X$n-lock ]] && continue
        Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >"$E2E_TMP/xvfb-$n.log" 2>&1 &
        E2E_PIDS+=($!)
        if e2e_poll 10 "Xvfb :$n" sh -c "[ -S /tmp/.X11-unix/X$n ] && xdpyinfo -display :$n >/dev/null && echo up" \
            >/dev/null; then
            export DISPLAY=":$n"
            return 0
        fi
    done
    return 1
}

if [[ $(id -u) == 0 ]] && unshare -n true 2>/dev/null; then
    private_display || e2e_fail "no private display: $(cat "$E2E_TMP"/xvfb-*.log | tail -3)"
    "$map_watch" >"$E2E_TMP/maps-sandboxed.log" 2>>"$E2E_TMP/map_watch.err" &
    E2E_PIDS+=($!)
    e2e_poll 10 "the map watcher" grep -x ready "$E2E_TMP/maps-sandboxed.log" >/dev/null ||
        e2e_fail "the map watcher did not start"
    watched+=("$DISPLAY" "$E2E_TMP/maps-sandboxed.log")

    dir=$(new_game sandboxed)
    start_copy "$dir" unshare -n
    first=$pid
    check_that "a copy in its own network namespace shows its window" e2e_wait_window_pid "$first" 30 >/dev/null
    start_copy "$dir" unshare -n
    ended_copies+=("$pid")
    check "a copy in another network namespace ends with 0" "$(e2e_wait_exit "$pid" 20)" "0"
    check "the first copy runs on" "$(e2e_alive "$first")" "yes"

    # A crashed holder leaves nothing that blocks the next start.
    kill -9 "$first"
    e2e_wait_pid_gone "$first" 5
    wait_lock_free
    check "the killed holder's lock is free" "$(lock_free && echo yes)" "yes"
    start_copy "$dir" unshare -n
    next=$pid
    e2e_wait_window_pid "$next" 30 >/dev/null
    check "after the holder was killed, the next copy runs" "$(e2e_alive "$next")" "yes" ||
        echo "  it ended with $(e2e_wait_exit "$next" 1)" >&2
    e2e_stop "$next"
    wait_lock_free

    # Started together, each in a namespace of its own: exactly one runs.
    for round in 1 2 3; do
        start_copy "$dir" unshare -n
        a=$pid
        start_copy "$dir" unshare -n
        b=$pid
        e2e_wait 20 "one of two copies to end" one_ended "$a" "$b"
        # The one left runs on for good once it shows its window: a copy
        # that is to end never maps one.
        if [[ $(e2e_alive "$a") != $(e2e_alive "$b") ]]; then
            e2e_wait_window_pid "$([[ $(e2e_alive "$a") == yes ]] && echo "$a" || echo "$b")" 30 >/dev/null
        fi
        check "round $round: exactly one of two copies runs" "$(e2e_alive "$a") $(e2e_alive "$b")" \
            "$([[ $(e2e_alive "$a") == yes ]] && echo 'yes no' || echo 'no yes')" ||
            echo "  they ended with $(e2e_wait_exit "$a" 1) and $(e2e_wait_exit "$b" 1)" >&2
        for p in "$a" "$b"; do
            if [[ $(e2e_alive "$p") == yes ]]; then
                e2e_stop "$p"
                wait_lock_free
            else
                ended_copies+=("$p")
            fi
        done
    done

    # Without a runtime folder the guard falls back to the abstract socket,
    # which the namespaces do keep apart: this is what the folder fixes, and
    # shows that the namespaces above really were separate.
    start_copy "$dir" env -u XDG_RUNTIME_DIR unshare -n
    a=$pid
    start_copy "$dir" env -u XDG_RUNTIME_DIR unshare -n
    b=$pid
    e2e_wait_window_pid "$a" 30 >/dev/null
    e2e_wait_window_pid "$b" 30 >/dev/null
    check "without a runtime folder, separate namespaces do not meet" "$(e2e_alive "$a") $(e2e_alive "$b")" "yes yes"
    e2e_stop "$a"
    e2e_stop "$b"
else
    echo "e2e: network namespaces need root and unshare; those cases are skipped" >&2
fi

# --- No copy that ended ever mapped a window --------------------------------
for ((i = 0; i < ${#watched[@]}; i += 2)); do
    watcher_caught_up "${watched[i]}" "${watched[i + 1]}" || e2e_fail "the map watcher on ${watched[i]} fell behind"
done
for p in "${ended_copies[@]}"; do
    check "copy $p that ended mapped no window" "$(mapped_by "$p")" ""
done

e2e_summary
