#!/usr/bin/env bash
# One copy at a time, seen from outside on a virtual display with openbox: a
# second start brings the running window forward (from minimised and from
# behind another window) and ends with 0 without ever mapping a window of
# its own; whatever keeps the guard from its lock or its name (a read-only
# runtime folder, something planted at the lock's path, another user holding
# the name) neither stops a copy nor keeps the second from meeting it; copies
# started in separate network namespaces with one runtime folder still meet,
# and a killed holder does not block the next start. Given another brand's
# launcher, a copy of it runs beside them. (Two brands side by side also in
# components/one_instance/tests, with real processes.)
#
# Usage: single_copy.sh LAUNCHER WOW_EXE MAP_WATCH [OTHER_BRAND_LAUNCHER]
#   LAUNCHER   the built Launcher program
#   WOW_EXE    a Windows executable with a version resource
#   MAP_WATCH  the map-event watcher (map_watch.c)
#   OTHER_BRAND_LAUNCHER  optional: a Launcher built with another brand file
#              (cmake -DTOLV_BRAND_FILE=...), to run beside LAUNCHER's copies
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/own_network.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

launcher=$(realpath "${1:?launcher program}")
wow=$(realpath "${2:?game executable with a version resource}")
map_watch=$(realpath "${3:?map watcher}")
other_brand=${4:+$(realpath "$4")}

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

# --- Whatever stands in the guard's way -------------------------------------
# Each case starts a copy, which shows its window and runs on, and then a
# second copy of the same brand, which ends with 0 and brings the first one
# forward from minimised. A copy that cannot take its lock uses the abstract
# name instead, and so does every other copy of the user.

# The lock file's name, as the copy above made it.
lock_name=$(cd "$XDG_RUNTIME_DIR" && echo tolvendrik-*.lock)
[[ $lock_name != *' '* && -e $XDG_RUNTIME_DIR/$lock_name ]] || e2e_fail "expected one lock file, found: $lock_name"

# The abstract names that process PID holds, from the kernel's socket table.
abstract_names_of() {
    local fd inode
    for fd in /proc/"$1"/fd/*; do
        inode=$(readlink "$fd" 2>/dev/null) || continue
        [[ $inode == socket:* ]] || continue
        inode=${inode#socket:\[}
        grep -a " ${inode%]} @tolvendrik-" /proc/net/unix | sed -E 's/^([^ ]+ +){7}@//'
    done
    return 0  # whatever the last descriptor was: the output tells
}

# The abstract name a copy without a runtime folder holds.
dir=$(new_game probe)
start_copy "$dir" env -u XDG_RUNTIME_DIR
e2e_wait_window_pid "$pid" 30 >/dev/null || e2e_fail "a copy without a runtime folder shows no window"
abstract_name=$(e2e_poll 5 "the abstract name" abstract_names_of "$pid")
e2e_stop "$pid"
# "tolvendrik-UID-" (the user's own), the brand's application id, the title.
matches() { [[ $1 == $2 ]]; }  # matches TEXT PATTERN
check_that "the abstract name is this user's and carries the brand's id: $abstract_name" \
    matches "$abstract_name" "tolvendrik-$(id -u)-*-launcher World of Warcraft"

# Binds and listens on the abstract name NAME as the user nobody, for good.
squat() {
    setpriv --reuid=65534 --regid=65534 --clear-groups perl -MSocket -e '
        socket(my $s, AF_UNIX, SOCK_STREAM, 0) or die "socket: $!";
        bind($s, pack_sockaddr_un("\0" . $ARGV[0])) or die "bind: $!";
        listen($s, 1) or die "listen: $!";
        $| = 1;
        print "ready\n";
        sleep;' "$1" >"$E2E_TMP/squatter.out" 2>&1 &
    squatter=$!
    E2E_PIDS+=("$squatter")
    e2e_poll 5 "the squatter" grep -x ready "$E2E_TMP/squatter.out" >/dev/null || e2e_fail "no squatter: $(cat "$E2E_TMP/squatter.out")"
}

# The first copy's set-up and how both copies start: a runtime folder of the
# case's own (or none), and the command put before the launcher.
case_number=0
guard_case() {  # guard_case WHAT COMMAND...
    local what=$1 dir first wid
    shift
    dir=$(new_game "case-$((++case_number))")
    start_copy "$dir" "$@"
    first=$pid
    wid=$(e2e_wait_window_pid "$first" 30)
    if ! check "$what: the copy runs and shows its window" "$([[ -n $wid ]] && e2e_alive "$first")" "yes"; then
        echo "  it ended with $(e2e_wait_exit "$first" 1)" >&2
        return
    fi
    xdotool windowminimize --sync "$wid"
    start_copy "$dir" "$@"
    ended_copies+=("$pid")
    check "$what: a second copy ends with 0" "$(e2e_wait_exit "$pid" 20)" "0"
    check_that "$what: and brings the first forward" wait_active "$wid"
    check "$what: the first copy runs on" "$(e2e_alive "$first")" "yes"
    e2e_stop "$first"
}

runtime_for() {  # runtime_for CASE: a fresh private runtime folder
    local rt="$E2E_TMP/runtime-$1"
    mkdir -m 700 "$rt"
    echo "$rt"
}

rt=$(runtime_for readonly)
chmod 500 "$rt"
# Root writes into any folder; without its capabilities it cannot.
without_root_powers=()
[[ $(id -u) == 0 ]] && without_root_powers=(setpriv --inh-caps=-all --ambient-caps=-all --bounding-set=-all)
# GSettings would try to make its folder there.
guard_case "runtime folder of mode 0500" env XDG_RUNTIME_DIR="$rt" GSETTINGS_BACKEND=memory "${without_root_powers[@]}"
check "nothing was written to the read-only folder" "$(ls -A "$rt")" ""

rt=$(runtime_for fifo)
mkfifo "$rt/$lock_name"
guard_case "a FIFO at the lock's path" env XDG_RUNTIME_DIR="$rt"
check "the FIFO stays" "$(stat -c %F "$rt/$lock_name")" "fifo"

rt=$(runtime_for link)
echo keep >"$E2E_TMP/elsewhere"
ln -s "$E2E_TMP/elsewhere" "$rt/$lock_name"
guard_case "a symbolic link at the lock's path" env XDG_RUNTIME_DIR="$rt"
check "the link's target is untouched" "$(cat "$E2E_TMP/elsewhere")" "keep"

rt=$(runtime_for folder)
mkdir "$rt/$lock_name"
guard_case "a folder at the lock's path" env XDG_RUNTIME_DIR="$rt"

if [[ $(id -u) == 0 ]]; then
    squat "$abstract_name"
    guard_case "another user holds the abstract name" env -u XDG_RUNTIME_DIR
    check "the squatter still holds its name" "$(e2e_alive "$squatter")" "yes"
    e2e_stop "$squatter"
else
    echo "e2e: acting as another user needs root; the squatter case is skipped" >&2
fi

# Another brand's copy runs beside this brand's two, both in the runtime
# folder and on the abstract name.
if [[ -n $other_brand ]]; then
    for where in "runtime folder" "abstract name"; do
        if [[ $where == "runtime folder" ]]; then
            how=(env XDG_RUNTIME_DIR="$(runtime_for brands)")
        else
            how=(env -u XDG_RUNTIME_DIR)
        fi
        dir=$(new_game "other-brand-${where// /-}")
        cp "$other_brand" "$dir/Launcher"
        start_copy "$dir" "${how[@]}"
        other=$pid
        e2e_wait_window_pid "$other" 30 >/dev/null
        check "another brand's copy runs (${where})" "$(e2e_alive "$other")" "yes"
        guard_case "beside another brand's copy (${where})" "${how[@]}"
        check "the other brand's copy runs on (${where})" "$(e2e_alive "$other")" "yes"
        e2e_stop "$other"
    done
else
    echo "e2e: no other brand's launcher given; the case of two brands is skipped" >&2
fi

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
