#!/usr/bin/env bash
# The realm's status at the right end of the strip, on the real launcher
# under a virtual display, one launcher run per case:
#
# - a listening port on 127.0.0.1: a green mark and "Realm online (N ms)",
#   after a connection that the listener saw, opened and closed;
# - a port just closed: the problem-coloured mark, "Realm unreachable";
# - a black hole (198.51.100.0/24 routed into the loopback of the script's
#   own network namespace, which drops what it is sent): nothing while the
#   first check runs, the window answering the pointer all the while (Play
#   shows its hover look), then "Realm unreachable" at the 3 s limit;
# - RealmStatus=0: no check, no mark, the strip's artwork as it is.
# Screenshots of each case are kept in SHOTS_DIR, to be looked at.
#
# Usage: realm_status.sh LAUNCHER WOW_EXE SHOTS_DIR
# E2E_LAYOUT names the form's layout file (ui/MainFormLayout.txt).
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/own_network.sh"
source "$here/lib.sh"
launcher=${1:?launcher program}
wow=${2:?game executable}
shots=${3:?folder for the screenshots}
mkdir -p "$shots" || e2e_fail "cannot make $shots"

e2e_init
e2e_start_x
e2e_start_wm

# The listener: accepts and closes, and counts the connections it saw.
accepted="$E2E_TMP/accepted"
e2e_spawn python3 -c '
import socket, sys
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
open(sys.argv[1] + ".port", "w").write(str(s.getsockname()[1]))
while True:
    c, _ = s.accept(); c.close()
    open(sys.argv[1], "a").write("accepted\n")
' "$accepted"
listening=$(e2e_poll 10 "the listener" cat "$accepted.port") || e2e_fail "the listener did not start"
free_port() { python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'; }
closed=$(free_port)
news_closed=$(free_port)

read -r sx sy sw sh < <(e2e_layout stripUpdate)
read -r px py pw ph < <(e2e_layout btnPlay)

# The strip's right end, where the realm's mark stands.
mark_crop="200x$sh+$((sx + sw - 200))+$sy"
# Which mark a picture of that part shows: online (#7ACF6A), unreachable
# (#E08A6A) or none.
mark_of() {
    local green red
    green=$(convert "$1" -fx 'abs(r-0.478)<0.06 && abs(g-0.812)<0.06 && abs(b-0.416)<0.06' \
        -format '%[fx:mean*w*h]' info: 2>/dev/null)
    red=$(convert "$1" -fx 'abs(r-0.878)<0.06 && abs(g-0.541)<0.06 && abs(b-0.416)<0.06' \
        -format '%[fx:mean*w*h]' info: 2>/dev/null)
    if ((${green%.*} >= 20)); then echo online
    elif ((${red%.*} >= 20)); then echo unreachable
    else echo none; fi
}
mark_in() {  # mark_in WINDOW_PICTURE
    convert "$1" -crop "$mark_crop" +repage "$E2E_TMP/mark.ppm" && mark_of "$E2E_TMP/mark.ppm"
}
# The mark on the screen now: only the strip's end is taken, as an
# uncompressed picture, which is quick on a busy machine.
mark_now() {
    import -window "$wid" -crop "$mark_crop" +repage "$E2E_TMP/mark-now.ppm" 2>/dev/null
    mark_of "$E2E_TMP/mark-now.ppm"
}
shot() { import -window "$wid" "$1" 2>/dev/null; }
# Waits for MARK; sets $last_other to the seconds (since $since) of the last
# look that still saw another one.
wait_mark() {  # wait_mark MARK TIMEOUT
    local deadline=$((SECONDS + $2)) seen looked
    last_other=
    while :; do
        looked=$(date +%s.%N)
        seen=$(mark_now)
        [[ $seen == "$1" ]] && return 0
        last_other=$(awk -v a="${since:-0}" -v b="$looked" 'BEGIN { printf "%.2f", b - a }')
        ((SECONDS < deadline)) || return 1
        sleep 0.05
    done
}

# One launcher run with these options; sets $pid and $wid, and returns once
# the window's first frame is on the screen.
run=0
start() {  # start OPTION_LINES...
    run=$((run + 1))
    local dir="$E2E_TMP/game-$run" home="$E2E_TMP/home-$run"
    mkdir -p "$dir/Data/enGB" "$home"
    cp "$launcher" "$dir/Launcher"
    cp "$wow" "$dir/Wow.exe"
    printf '[Options]\nLauncherURL=http://127.0.0.1:%s/\n' "$news_closed" >"$dir/Launcher.ini"
    printf '%s\n' "$@" >>"$dir/Launcher.ini"
    journal="$E2E_TMP/journal-$run"
    : >"$journal"
    e2e_spawn env -C "$dir" HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" \
        XDG_CACHE_HOME="$home/.cache" XDG_STATE_HOME="$home/.local/state" WEBKIT_DISABLE_COMPOSITING_MODE=1 \
        TOLVENDRIK_TEST_JOURNAL="$journal" "$dir/Launcher"
    pid=$E2E_LAST_PID
    wid=$(e2e_wait_window_pid "$pid" 20) || e2e_fail "no window (run $run)"
    e2e_wait_journal "$journal" '^painted$' 20 || e2e_fail "the window was not painted (run $run)"
}

# --- A listening port ---------------------------------------------------------
start "RealmListURL=127.0.0.1:$listening"
if wait_mark online 10; then check "listening port: the strip says online" yes yes
else check "listening port: the strip says online" no yes; fi
shot "$shots/realm-online.png"
check "listening port: the launcher connected" "$(e2e_poll 5 "a connection" cat "$accepted" | head -n1)" accepted
check "listening port: the window runs on" "$(e2e_alive "$pid")" yes
e2e_stop "$pid"

# --- A closed port ------------------------------------------------------------
start "RealmListURL=127.0.0.1:$closed"
if wait_mark unreachable 10; then check "closed port: the strip says unreachable" yes yes
else check "closed port: the strip says unreachable" no yes; fi
shot "$shots/realm-closed.png"
e2e_stop "$pid"

# --- A black hole -------------------------------------------------------------
# Only in a network namespace of the script's own (own_network.sh), whose
# routes are its own to change.
if [[ $(readlink /proc/self/ns/net) != "$(readlink /proc/1/ns/net)" ]] &&
    ip route add 198.51.100.0/24 dev lo 2>/dev/null; then
    start "RealmListURL=198.51.100.7"
    painted_at=$(date +%s.%N)
    # The strip while the check runs, looked at first: on a busy machine the
    # looks at the pointer below can take the whole 3 s.
    shot "$shots/realm-checking.png"
    shot_after=$(awk -v a="$painted_at" -v b="$(date +%s.%N)" 'BEGIN { printf "%.2f", b - a }')
    # While the check waits on the network the window answers the pointer:
    # Play takes its hover look.
    import -window "$wid" -crop "${pw}x${ph}+$px+$py" +repage "$E2E_TMP/play-before.ppm"
    xdotool mousemove --window "$wid" $((px + pw / 2)) $((py + ph / 2))
    hovered=no
    for _ in $(seq 1 40); do
        import -window "$wid" -crop "${pw}x${ph}+$px+$py" +repage "$E2E_TMP/play-now.ppm"
        if [[ $(compare -metric AE "$E2E_TMP/play-before.ppm" "$E2E_TMP/play-now.ppm" null: 2>&1 | cut -d' ' -f1) != 0 ]]; then
            # Only an answer while the check still waits counts: a window
            # held by the check would answer once it is over, mark and all.
            [[ $(mark_now) == none ]] && hovered=yes || hovered="only after the check"
            break
        fi
        sleep 0.05
    done
    # A look that came after the limit tells nothing of the time before it.
    if awk -v t="$shot_after" 'BEGIN { exit !(t < 2.5) }'; then
        check "black hole: nothing shows while the first check runs" "$(mark_in "$shots/realm-checking.png")" none
    else
        echo "black hole: not judged whether nothing shows during the check: the first look came $shot_after s after the first frame"
    fi
    check "black hole: the window answers the pointer during the check" "$hovered" yes
    since=$painted_at
    if wait_mark unreachable 8; then check "black hole: the strip says unreachable" yes yes
    else check "black hole: the strip says unreachable" no yes; fi
    # The mark appeared between the last look without it and the first with
    # it: no look after the 3 s limit (and a little for the look itself on a
    # busy machine) may have missed it.
    echo "black hole: the last look without the mark came ${last_other:-0} s after the first frame"
    check_that "black hole: unreachable shown by the 3 s limit (last look without it at ${last_other:-0} s)" \
        awk -v t="${last_other:-0}" 'BEGIN { exit !(t <= 3.5) }'
    shot "$shots/realm-black-hole.png"
    e2e_stop "$pid"
else
    echo "black hole: skipped, no network namespace of the script's own to route it in (run as root with unshare)"
fi

# --- Switched off -------------------------------------------------------------
before=$(wc -l <"$accepted")
start "RealmListURL=127.0.0.1:$listening" "RealmStatus=0"
# The news panel's note comes once the browser engine has started and the
# page has failed, well after the first frame, when a check would have
# started and, on loopback, ended: by then a mark would show.
read -r bx by _ _ < <(e2e_layout WebBrowser)
note_shows() {
    import -window "$wid" -crop "300x24+$((bx + 250))+$((by + 228))" +repage "$E2E_TMP/note.ppm" 2>/dev/null &&
        convert "$E2E_TMP/note.ppm" -fx 'r > 0.8 && g > 0.7 && b > 0.5 && b < 0.75 ? 1 : 0' \
            -format '%[fx:maxima > 0 ? 1 : 0]' info: 2>/dev/null | grep -q 1
}
check_that "RealmStatus=0: the news panel's note shows (the window is well past its start)" e2e_wait 20 "the note" note_shows
shot "$shots/realm-off.png"
check "RealmStatus=0: no mark" "$(mark_in "$shots/realm-off.png")" none
check "RealmStatus=0: no connection" "$(wc -l <"$accepted")" "$before"
e2e_stop "$pid"

e2e_summary
