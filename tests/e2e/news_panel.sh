#!/usr/bin/env bash
# The news panel of the real launcher under a virtual display, against a page
# server on 127.0.0.1 and a recording browser that stands in for the
# desktop's default browser:
#
# - the launcher page (at an address that redirects) loads inside the panel
#   with its pictures, style sheets and scripts, and paints;
# - links clicked by the pointer, a form, a later navigation of an inline
#   frame from a click, a new-window link and window.open from a click are
#   each cancelled: the panel keeps the launcher page, nothing of them reaches
#   the server, and each address reaches the default browser once;
# - of what the page does by itself (an inline frame's load, a link followed
#   by script, an automatic refresh, a script redirect) each is cancelled and
#   only the first address reaches the default browser: one per loaded page;
# - pages that try to flood the default browser hand on no more than one
#   address per click, and one without a click: a 10 ms navigation loop for
#   10 s, 100 window.open calls from one click, 50 inline frames; a clicked
#   link, two links clicked in turn, a meta refresh and a script redirect
#   each still reach it;
# - mailto:, file:, about:, tel: and javascript: links reach nothing, and
#   neither does a pop-up that the page opens without a click; an address
#   written HTTP:// in capitals is handed on;
# - no second window opens, and the launcher leaves no browser data behind;
# - a launcher page that cannot be reached leaves a working window: the
#   panel shows the launcher's note ("News could not be loaded.") on its
#   dark colour, no page of the engine, and Play still ends the launcher;
# - so does a desktop without WebKitGTK (E2E_NO_WEBKIT, a library that
#   refuses to load it): the launcher says why on its standard error.
#
# Usage: news_panel.sh [--release] LAUNCHER WOW_EXE [SCREENSHOT]
#        news_panel.sh --host NEWS_VIEW_HOST [SCREENSHOT]
#   --release       the program is a release build of a launcher whose test
#                   build passed all of this: only what the release build
#                   changes is checked again (the engine loads and shows the
#                   page in the program as linked for players, hands links on,
#                   and an unreachable page leaves a working window); the
#                   flood pages and the other unreachable addresses test the
#                   same code and are left out
#   LAUNCHER        the built Launcher program
#   WOW_EXE         a game executable to put beside it
#   NEWS_VIEW_HOST  instead of the launcher, the program that hosts the
#                   browser view alone (no Play button: those checks are
#                   left out)
#   SCREENSHOT      where to keep a picture of the window with a news page
#                   (tests/e2e/news/pages/demo) inside
# E2E_LAYOUT names the form's layout file, which the build writes as
# ui/MainFormLayout.txt: the panel and Play lie where it says.
set -uo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
source "$here/own_network.sh"
source "$here/lib.sh"
news="$here/news"

release=no
if [[ ${1:-} == --release ]]; then
    release=yes
    shift
fi
if [[ ${1:-} == --host ]]; then
    mode=host
    program=${2:?news view host program}
    shift 2
else
    mode=launcher
    program=${1:?launcher program}
    wow=${2:?game executable}
    shift 2
fi
keep_screenshot=${1:-}

e2e_init
e2e_start_x
e2e_start_wm

# --- The page server ------------------------------------------------------
server_log="$E2E_TMP/server.log"
: >"$server_log"
e2e_spawn python3 "$news/page_server.py" "$news/pages" "$E2E_TMP/port" "$server_log"
port=$(e2e_poll 10 "the page server" cat "$E2E_TMP/port") || e2e_fail "the page server did not start"
origin="http://127.0.0.1:$port"

# --- A desktop whose default browser is the recording browser --------------
# GIO finds the default handler of a scheme through mimeapps.list and the
# .desktop files of XDG_CONFIG_HOME and XDG_DATA_HOME; it does not ask
# xdg-open or $BROWSER.
home="$E2E_TMP/home"
handoffs="$E2E_TMP/handoffs.log"
: >"$handoffs"
mkdir -p "$home/.local/share/applications" "$home/.config"
cat >"$home/.local/share/applications/recording-browser.desktop" <<EOF
[Desktop Entry]
Type=Application
Name=Recording browser
Exec="$news/recording-browser.sh" "$handoffs" %u
MimeType=x-scheme-handler/http;x-scheme-handler/https;
NoDisplay=true
EOF
cat >"$home/.config/mimeapps.list" <<EOF
[Default Applications]
x-scheme-handler/http=recording-browser.desktop
x-scheme-handler/https=recording-browser.desktop
EOF
# The files under the private home. The caches that the graphics driver and
# fontconfig keep for every program on the desktop are not the launcher's.
desktop_files() {
    (cd "$home" && find . -type f | grep -v -e '^\./\.cache/mesa_shader_cache/' -e '^\./\.cache/fontconfig/' | sort)
}
initial_files=$(desktop_files)

# A game that only notes that it was started, for the runs that press Play:
# the launcher starts it natively, without Wine.
game_log="$E2E_TMP/game.log"
script_game="$E2E_TMP/script-game"
printf '#!/bin/sh\necho started >>"%s"\n' "$game_log" >"$script_game"
chmod +x "$script_game"

# Starts the program on the launcher page at $1, with $2 as the game
# (default: WOW_EXE) and the variables of panel_env added; sets $pid and $wid.
# The program's standard error goes to $panel_stderr when that is set.
run=0
panel_env=()
panel_stderr=
start_panel() {
    local url=$1 game=${2:-${wow:-}} dir
    run=$((run + 1))
    # Painting without compositing is lighter and sooner; tests only.
    local environment=(HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config"
        XDG_CACHE_HOME="$home/.cache" WEBKIT_DISABLE_COMPOSITING_MODE=1 "${panel_env[@]}")
    if [[ $mode == host ]]; then
        e2e_spawn env "${environment[@]}" "$program" "$url"
    else
        dir="$E2E_TMP/game-$run"
        mkdir -p "$dir/Data/enGB"
        cp "$program" "$dir/Launcher"
        cp "$game" "$dir/Wow.exe"
        printf '[Options]\nLauncherURL=%s\n' "$url" >"$dir/Launcher.ini"
        if [[ -n $panel_stderr ]]; then
            e2e_spawn sh -c 'out=$1; shift; exec "$@" 2>"$out"' sh "$panel_stderr" \
                env -C "$E2E_TMP" "${environment[@]}" "$dir/Launcher"
        else
            e2e_spawn env -C "$E2E_TMP" "${environment[@]}" "$dir/Launcher"
        fi
    fi
    pid=$E2E_LAST_PID
    wid=$(e2e_wait_window_pid "$pid" 20) || e2e_fail "no window for $url"
}

stop_panel() { e2e_stop "$pid"; }

# A picture of the program's window; pixels are window coordinates.
shot() { import -window "$wid" "$1" 2>/dev/null; }
# "R G B" of a point of the news panel, where the form puts it in the window.
read -r panel_left panel_top _ _ < <(e2e_layout WebBrowser)
panel_pixel() { e2e_pixel "$1" $((panel_left + $2)) $((panel_top + $3)); }

is_dark() { awk '{ print ($1 < 64 && $2 < 64 && $3 < 64) ? "dark" : $0 }'; }

wait_panel_pixel() {  # wait_panel_pixel X Y "R G B" [TIMEOUT]
    local deadline=$((SECONDS + ${4:-15}))
    while :; do
        shot "$E2E_TMP/poll.png"
        [[ $(panel_pixel "$E2E_TMP/poll.png" "$1" "$2") == "$3" ]] && return 0
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# Whether the launcher's note stands in the panel's middle: text in the
# skin's pale gold (235 207 157) in the band where the window draws it.
note_in() {
    convert "$1" -crop "300x24+$((panel_left + 250))+$((panel_top + 228))" +repage \
        -fx 'r > 0.8 && g > 0.7 && b > 0.5 && b < 0.75 ? 1 : 0' -format '%[fx:maxima > 0 ? 1 : 0]' info: 2>/dev/null
}
wait_note() {  # wait_note [TIMEOUT]
    local deadline=$((SECONDS + ${1:-15}))
    while :; do
        shot "$E2E_TMP/poll.png"
        [[ $(note_in "$E2E_TMP/poll.png") == 1 ]] && return 0
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

# Clicks the pointer on the cell of the page's grid at ROW, COLUMN (the
# page's style sheet puts its centre at 82 + 155 COLUMN, 25 + 40 ROW).
click_cell() {
    xdotool mousemove --window "$wid" $((panel_left + 82 + 155 * $2)) $((panel_top + 25 + 40 * $1)) click 1
}

handed_off() { grep -Fxc -- "$1" "$handoffs"; }
# How many addresses under $origin/external/PREFIX reached the default browser.
handed_off_under() { grep -Fc -- "$origin/external/$1" "$handoffs"; }
# Waits for the page's report that it has done what it came to do.
wait_report() {  # wait_report NAME [TIMEOUT]
    e2e_poll "${2:-30}" "the page's report $1" sh -c 'grep -m1 "^GET /report/$0" "$1"' "$1" "$server_log" >/dev/null
}
wait_handoff() {  # wait_handoff ADDRESS
    e2e_poll 10 "$1 at the default browser" sh -c 'grep -Fx -- "$0" "$1"' "$1" "$handoffs" >/dev/null
}

# --- The launcher page ------------------------------------------------------
start_panel "$origin/news"

if wait_panel_pixel 540 240 "40 200 40"; then
    check "the page painted with its script's mark" yes yes
else
    check "the page painted with its script's mark" no yes
fi
check "the redirecting address was followed" "$(grep -c '^GET /news 301$' "$server_log")" 1
for resource in "/news/ 200" "/news/style.css 200" "/news/script.js 200" "/news/picture.png 200"; do
    check "loaded: GET $resource" "$(grep -c "^GET $resource\$" "$server_log")" 1
done
shot "$E2E_TMP/loaded.png"
check "a page that loads shows no note" "$(note_in "$E2E_TMP/loaded.png")" 0
check "style sheet: the page's background" "$(panel_pixel "$E2E_TMP/loaded.png" 5 470)" "32 48 64"
check "picture shown" "$(panel_pixel "$E2E_TMP/loaded.png" 440 240)" "200 40 40"

# What the page does by itself: an inline frame's load, a link followed by
# script, an automatic refresh and a script redirect. With nobody's click
# behind them they share one hand-off, which the frame, loading with the
# page, takes.
wait_report own-navigations-done || true
check "of the page's own navigations only the first reached the default browser" \
    "$(grep -F "$origin/external/" "$handoffs")" "$origin/external/frame"

# The pointer on web links, a form and new-window requests.
declare -A cells=(
    [link]="0 0" [blank]="0 1" [open]="0 2" [search?q=news]="0 3" [frame-later]="0 4" [upper]="2 0"
)
for path in link blank open 'search?q=news' frame-later upper; do
    click_cell ${cells[$path]}
    wait_handoff "$origin/external/$path" || true
done

# Addresses that are not web addresses, then a web link that marks the end:
# once the marker has arrived, anything clicked before it has been dealt with.
for cell in "1 0" "1 1" "1 2" "1 3" "1 4"; do
    click_cell $cell
done
click_cell 2 1
wait_handoff "$origin/external/sentinel" || true

expected=$(for path in frame link blank open 'search?q=news' \
    frame-later upper sentinel; do echo "$origin/external/$path"; done | sort)
check "every cancelled web address reached the default browser once, and nothing else did" \
    "$(sort "$handoffs")" "$expected"
check "no cancelled navigation reached the server" "$(grep -c ' /external/' "$server_log")" 0
check "the launcher page was loaded once" "$(grep -c '^GET /news/ 200$' "$server_log")" 1
check "no second window" "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" 1

shot "$E2E_TMP/after.png"
check "the panel keeps the launcher page" "$(panel_pixel "$E2E_TMP/after.png" 540 240)" "40 200 40"
check "... and its background" "$(panel_pixel "$E2E_TMP/after.png" 5 470)" "32 48 64"
check "the launcher runs on" "$(kill -0 "$pid" 2>/dev/null && echo yes)" yes
stop_panel

check "no cookies, caches or storage left behind" "$(desktop_files)" "$initial_files"

# --- Pages that try to flood the default browser --------------------------------
if [[ $release == no ]]; then
# Each page is the launcher page of a run of its own: the allowance without a
# click is per loaded page. A run ends before its addresses are counted, so
# that nothing can still arrive after the count.
: >"$handoffs"

# A 10 ms self-navigation loop: the page says when its 10 s are over.
start_panel "$origin/flood/loop.html"
wait_report loop-done 40 || check "the loop page ran its 10 s" no yes
loop_tries=$(sed -n 's|^GET /report/loop-done?tries=\([0-9]*\) .*|\1|p' "$server_log")
stop_panel
loop_count=$(handed_off_under loop/)
echo "flood: 10 ms loop over 10 s, ${loop_tries:-?} navigations: $loop_count handed off"
check_that "a 10 ms loop over 10 s hands off at most one address" test "$loop_count" -le 1
check_that "... though the loop did navigate (${loop_tries:-none})" test "${loop_tries:-0}" -gt 100

# 100 window.open calls from one click.
start_panel "$origin/flood/popups.html"
wait_panel_pixel 100 100 "40 200 40" || check "the pop-up page painted" no yes
click_at() { xdotool mousemove --window "$wid" $((panel_left + $1)) $((panel_top + $2)) click 1; }
click_at 400 240
wait_report popups-done || true
stop_panel
popup_count=$(handed_off_under popup/)
echo "flood: 100 window.open from one click: $popup_count handed off"
check "100 window.open calls from one click hand off one address" "$popup_count" 1

# 50 inline frames, each loading by itself.
start_panel "$origin/flood/frames.html"
wait_report frames-done || true
stop_panel
frame_count=$(handed_off_under frame/)
echo "flood: 50 frames: $frame_count handed off"
check_that "50 frames hand off at most one address" test "$frame_count" -le 1

# A clicked link.
start_panel "$origin/flood/link.html"
wait_panel_pixel 400 240 "40 200 40" || check "the link page painted" no yes
click_at 400 240
wait_handoff "$origin/external/link" || true
stop_panel
link_count=$(handed_off_under link)
echo "flood: a clicked link: $link_count handed off"
check "a clicked link hands off its address" "$link_count" 1

# Two links clicked one after the other.
start_panel "$origin/flood/two-links.html"
wait_panel_pixel 200 240 "40 200 40" || check "the two-link page painted" no yes
click_at 200 240
wait_handoff "$origin/external/first" || true
click_at 600 240
wait_handoff "$origin/external/second" || true
stop_panel
two_count=$(($(handed_off_under first) + $(handed_off_under second)))
echo "flood: two links clicked in turn: $two_count handed off"
check "two links clicked in turn hand off both addresses" "$two_count" 2

# A meta refresh and a script redirect, each the page's one address without
# a click.
for page in refresh:refresh redirect:script-redirect; do
    start_panel "$origin/flood/${page%%:*}.html"
    wait_handoff "$origin/external/${page#*:}" || true
    stop_panel
    count=$(handed_off_under "${page#*:}")
    echo "flood: ${page%%:*}: $count handed off"
    check "a ${page%%:*} page hands off its address once" "$count" 1
done
check "no flood page reached the server through the panel" "$(grep -c ' /external/' "$server_log")" 0
fi

# --- A launcher page as a server would write it, for the screenshot ------------
if [[ -n $keep_screenshot ]]; then
    start_panel "$origin/demo/"
    # The page's header colour in the panel's top-left corner, once painted.
    wait_panel_pixel 5 5 "42 34 22" || check "the demo page painted" no yes
    shot "$keep_screenshot"
    stop_panel
fi

# --- Launcher pages that cannot be loaded -------------------------------------
# A port that was just free, so that the connection is refused.
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
: >"$handoffs"
unreachable=("http://127.0.0.1:$closed_port/news")
[[ $release == yes ]] || unreachable+=("file://$E2E_TMP/missing/launcher.html" "http://launcher.invalid/news")
for url in "${unreachable[@]}"; do
    start_panel "$url" "$script_game"
    # The panel is dark from the window's first paint; the browser view is
    # made after it and starts to load, and these addresses fail at once:
    # the view steps aside and the window's note shows in the panel's middle.
    # (The host of the view alone has no note of its own to show.)
    if [[ $mode == launcher ]]; then
        if wait_note 20; then
            check "$url: the panel shows the note" yes yes
        else
            check "$url: the panel shows the note" no yes
        fi
        shot "$E2E_TMP/unreachable.png"
        check "$url: around the note the panel is dark" \
            "$(panel_pixel "$E2E_TMP/unreachable.png" 400 120 | is_dark)" dark
    fi
    check "$url: the launcher runs on" "$(kill -0 "$pid" 2>/dev/null && echo yes)" yes
    if [[ $mode == launcher ]]; then
        # Play ends the launcher.
        xdotool mousemove --window "$wid" $(e2e_layout_centre btnPlay) click 1
        check "$url: Play ends the launcher" "$(e2e_wait_exit "$pid" 15)" 0
        check "$url: Play started the game" "$(e2e_poll 5 "the game" cat "$game_log")" started
        rm -f "$game_log"
    fi
    stop_panel
done
check "nothing was handed on for unreachable pages" "$(cat "$handoffs")" ""

# --- A desktop without WebKitGTK ----------------------------------------------
if [[ $mode == launcher && -n ${E2E_NO_WEBKIT:-} ]]; then
    panel_env=(LD_PRELOAD="$E2E_NO_WEBKIT")
    panel_stderr="$E2E_TMP/no-webkit.err"
    requests_before=$(wc -l <"$server_log")
    start_panel "$origin/demo/" "$script_game"
    e2e_wait 20 "the launcher's word on the missing engine" grep -q 'WebKitGTK' "$panel_stderr"
    check "without WebKitGTK: the launcher says why there is no page" \
        "$(grep -c '^Launcher: no news page without WebKitGTK 4.1: ' "$panel_stderr")" 1
    check "without WebKitGTK: the launcher runs on" "$(e2e_alive "$pid")" yes
    # Not the form beneath the panel: the empty panel's own dark colour.
    shot "$E2E_TMP/no-webkit.png"
    check "without WebKitGTK: the panel is empty and dark" \
        "$(panel_pixel "$E2E_TMP/no-webkit.png" 400 240 | is_dark)" dark
    check "without WebKitGTK: no page was asked for" "$(wc -l <"$server_log")" "$requests_before"
    xdotool mousemove --window "$wid" $(e2e_layout_centre btnPlay) click 1
    check "without WebKitGTK: Play ends the launcher" "$(e2e_wait_exit "$pid" 15)" 0
    check "without WebKitGTK: Play started the game" "$(e2e_poll 5 "the game" cat "$game_log")" started
    stop_panel
    panel_env=()
    panel_stderr=
fi

e2e_summary
