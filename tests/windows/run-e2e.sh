#!/usr/bin/env bash
# The 64-bit Launcher.exe end to end under Wine, in temporary game folders
# (the launcher sees them as Windows paths on Z:), with the stand-in game
# WowStub.exe as Wow.exe: the start-up cases every platform shares
# (tests/e2e/startup_cases.sh), then the window on screen, Play, the game's
# first seconds (a game that ends at once with a failure, one that runs on)
# and a start minimised (`start /min`) that shows nothing until restored. Reads the
# journal the window system writes (TOLVENDRIK_TEST_JOURNAL), clicks with
# xdotool where the form's layout ($E2E_LAYOUT) puts the controls, looks
# with a screenshot.
# Usage: run-e2e.sh <win64-build-dir> [<folder for the screenshot>]
#        run-e2e.sh --release <Launcher.exe> <Wow.exe> <BoxText.exe>
# The second form runs the start-up cases alone, on a release Launcher.exe:
# built without the test journal, it is seen on the screen, and its message
# boxes are read with BoxText.exe (built from BoxText.c).
set -uo pipefail
usage="usage: run-e2e.sh <win64-build-dir> [screenshot-folder] | --release <Launcher.exe> <Wow.exe> <BoxText.exe>"
here=$(cd "$(dirname "$0")" && pwd)
startup_seen=journal
if [[ ${1:-} == --release ]]; then
    startup_seen=screen
    launcher_exe=$(realpath "${2:?$usage}")
    wow_exe=$(realpath "${3:?$usage}")
    box_text_exe=$(realpath "${4:?$usage}")
    build_dir=
    needed=("$launcher_exe" "$wow_exe" "$box_text_exe")
else
    build_dir=$(cd "${1:?$usage}" && pwd)
    shot_dir=${2:-$build_dir}
    launcher_exe=$build_dir/app/Launcher.exe
    wow_exe=$build_dir/tests/windows/WowStub.exe
    needed=("$launcher_exe" "$wow_exe" "$build_dir/tests/windows/RestoreWindow.exe")
fi
for f in "${needed[@]}"; do
    [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }

source "$here/wine-session.sh"
source "$here/../e2e/startup_cases.sh"
launcher_program=$launcher_exe
game_program=$wow_exe
program_suffix=.exe
launch_from=$E2E_TMP

start_launcher() {  # start_launcher DIR PROGRAM [JOURNAL]
    if seen_on_screen; then
        journal=/dev/null
        e2e_spawn env -C "$launch_from" "$WINE64" "$1/$2.exe" >/dev/null 2>&1
    else
        journal=${3:-$1/journal.log}
        : >"$journal"
        e2e_spawn env -C "$launch_from" TOLVENDRIK_TEST_JOURNAL="$(wine_path "$journal")" \
            "$WINE64" "$1/$2.exe" >/dev/null 2>&1
    fi
    pid=$E2E_LAST_PID
}

# The launcher's own folder as it sees it, on Wine's Z: drive.
launcher_folder() { printf '%s\\' "$(wine_path "$1")"; }
same_file() { cmp -s "$1" "$2"; }
journal_has() { grep -Fxq -- "$2" "$1"; }
same_text_nocase() { [ "${1,,}" = "${2,,}" ] || { echo "  [$1] is not [$2]" >&2; return 1; }; }

pixel() {  # pixel <image> <x> <y>: "r,g,b"
    convert "$1" -format "%[fx:int(255*p{$2,$3}.r)],%[fx:int(255*p{$2,$3}.g)],%[fx:int(255*p{$2,$3}.b)]" info:
}
near() {  # near <r,g,b> <r,g,b>: every channel within 24 (JPEG)
    local a b i
    IFS=, read -ra a <<<"$1"
    IFS=, read -ra b <<<"$2"
    for i in 0 1 2; do
        local d=$((a[i] - b[i]))
        [ "${d#-}" -le 24 ] || return 1
    done
}

skin=$E2E_TMP/skin.png
convert "$here/../../ui/artwork/generated/background.jpg" "$skin"
read -r _ _ form_width form_height < <(e2e_layout frmMain)

# Takes screenshots of the window shown at (LEFT, TOP) until its skin shows
# in its lower right corner: the window has painted.
painted() {  # painted LEFT TOP SHOT
    import -display "$DISPLAY" -window root "$3" 2>/dev/null &&
        near "$(pixel "$3" $(($1 + form_width - 1)) $(($2 + form_height - 1)))" \
            "$(pixel "$skin" $((form_width - 1)) $((form_height - 1)))"
}

# Without the journal: Wine gives the launcher's windows to its process. The
# main window is the one of the form's size, and it carries the application
# title in the task bar; a message box is not of that size (nor 1x1, which
# the hidden application window would be, were it ever mapped).
wine_windows_of() {  # wine_windows_of PID: "ID WIDTHxHEIGHT" of each visible window
    local w
    for w in $(xdotool search --onlyvisible --pid "$1" 2>/dev/null); do
        echo "$w $(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: //p')"
    done
}
screen_main_window() {
    wine_windows_of "$1" | awk -v form="${form_width}x${form_height}" '
        $2 == form { print $1; found = 1; exit }
        END { exit !found }'
}
screen_boxes() {
    wine_windows_of "$1" | awk -v form="${form_width}x${form_height}" '$2 != form && $2 != "1x1" { print $1 }'
}
screen_app_title() {
    local w
    w=$(screen_main_window "$1") || return 1
    xdotool getwindowname "$w"
}
screen_box_text() { wine_run 20 "$box_text_exe" "$1" | tr -d '\r'; }

# --- The window: its place, its outline, the close button -------------------
window_on_screen() {
    local dir left top shot=$shot_dir/launcher-wine64.png outside
    dir=$(new_game window)
    mkdir -p "$dir/Data/enGB"
    printf '[Options]\r\nLauncherURL=about:blank\r\n' >"$dir/Launcher.ini"
    start_launcher "$dir" Launcher
    check_that "the window is shown" e2e_wait_journal "$journal" $'^shown\t' 60 || return
    read -r left top <<<"$(shown_at "$journal")"
    check "the window is centred on the 1280x1024 screen" "$left $top" \
        "$(((1280 - form_width) / 2)) $(((1024 - form_height) / 2))"

    e2e_wait 20 "the window to paint" painted "$left" "$top" "$shot"
    echo "  screenshot: $shot"
    outside=$(pixel "$shot" $((left - 3)) $((top + 300)))
    # The rounded top corners are cut out of the window; row 5 is full width.
    check "the top left corner is cut out" "$(pixel "$shot" "$left" "$top")" "$outside"
    check "the top right corner is cut out" "$(pixel "$shot" $((left + form_width - 1)) "$top")" "$outside"
    check_that "row 5 starts with the skin" near "$(pixel "$shot" "$left" $((top + 5)))" "$(pixel "$skin" 0 5)"
    check_that "the bottom right corner is square" \
        near "$(pixel "$shot" $((left + form_width - 1)) $((top + form_height - 1)))" \
        "$(pixel "$skin" $((form_width - 1)) $((form_height - 1)))"
    check_that "the recessed strip under the news panel shows the skin" \
        near "$(pixel "$shot" $((left + 400)) $((top + 520)))" "$(pixel "$skin" 400 520)"

    click_control "$left" "$top" btnExit
    check "the close button ends the launcher" "$(e2e_wait_exit "$pid" 20)" 0
    check_that "the message loop ended" journal_has "$journal" "quit"
}

# --- Play starts Wow.exe in the launcher's folder and ends the launcher ------
# (the stand-in ends at once with success, as a game handed on would)
play() {
    local dir left top report expected_folder
    dir=$(new_game "with blanks")
    mkdir -p "$dir/Data/enGB" "$E2E_TMP/elsewhere"
    printf '[Options]\r\nLauncherURL=about:blank\r\n' >"$dir/Launcher.ini"
    launch_from=$E2E_TMP/elsewhere
    start_launcher "$dir" Launcher
    launch_from=$E2E_TMP
    e2e_wait_journal "$journal" $'^shown\t' 60 || { check "the launcher starts" no yes; return; }
    read -r left top <<<"$(shown_at "$journal")"
    e2e_wait 20 "the window to paint" painted "$left" "$top" "$E2E_TMP/play.png"
    click_control "$left" "$top" btnPlay
    check "Play ends the launcher" "$(e2e_wait_exit "$pid" 20)" 0
    report=$dir/started.txt
    check_that "Play started Wow.exe" e2e_wait_file "$report" 20 || return
    expected_folder=$(wine_path "$dir")
    check_that "the game's current directory is the launcher's folder" \
        same_text_nocase "$(sed -n 1p "$report" | tr -d '\r')" "$expected_folder"
    check_that "the game was started from its full quoted path" \
        same_text_nocase "$(sed -n 2p "$report" | tr -d '\r')" "\"$expected_folder\\Wow.exe\""
}

# --- A Wow.exe that cannot be started: the error box, the launcher stays ------
# The box carries the application title, as the main window and Wine's 1x1
# application window do: it is the window of that name of neither size.
message_box_of() {  # message_box_of CAPTION: the box's window id
    local w size
    for w in $(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null); do
        size=$(xdotool getwindowgeometry "$w" | sed -n 's/.*Geometry: //p')
        [[ $size == "${form_width}x${form_height}" || $size == 1x1 ]] || { echo "$w"; return 0; }
    done
    return 1
}

# Presses Return on the error box the journal names, as the player would, and
# checks that it goes and that the launcher ($pid) stays.
close_error_box() {
    local caption box
    caption=$(grep -P '^messagebox\t' "$journal" | cut -f3)
    box=$(e2e_poll 20 "the error box on screen" message_box_of "$caption") || return 1
    xdotool windowactivate --sync "$box" key --clearmodifiers Return 2>/dev/null ||
        xdotool windowfocus --sync "$box" key --clearmodifiers Return 2>/dev/null
    check_that "the error box closes" e2e_wait_unmapped "$box" 20
    check "the launcher stays after the box" "$(e2e_alive "$pid")" yes
}

unstartable_game() {
    local dir left top
    dir=$(new_game unstartable)
    mkdir -p "$dir/Data/enGB"
    printf 'not a program\r\n' >"$dir/Wow.exe"
    printf '[Options]\r\nLauncherURL=about:blank\r\n' >"$dir/Launcher.ini"
    start_launcher "$dir" Launcher
    e2e_wait_journal "$journal" $'^shown\t' 60 || { check "the launcher starts" no yes; return; }
    read -r left top <<<"$(shown_at "$journal")"
    e2e_wait 20 "the window to paint" painted "$left" "$top" "$E2E_TMP/unstartable.png"
    click_control "$left" "$top" btnPlay
    check_that "Play shows the system's reason in an error box with the application title" e2e_wait_journal \
        "$journal" $'^messagebox\t16\t[^\t]*\tThe game could not be started from "[^"]*\\\\Wow\\.exe": [^\t]+$' 30 ||
        return
    grep -P '^messagebox\t' "$journal" | sed 's/^/  | /'
    close_error_box || return
    # The close button ends it, and only then does the loop end: Play asked
    # for no termination.
    click_control "$left" "$top" btnExit
    check "the close button still ends it" "$(e2e_wait_exit "$pid" 20)" 0
    check "the loop ended once, by the close button" "$(grep -c '^quit' "$journal")" 1
}

# --- The game's first seconds: the launcher stays until the game has run ------
# three seconds. The stand-in game does what its behaviour.txt says.
game_start_case() {  # game_start_case NAME BEHAVIOUR: sets $dir $left $top, Play pressed
    dir=$(new_game "$1")
    mkdir -p "$dir/Data/enGB"
    printf '[Options]\r\nLauncherURL=about:blank\r\n' >"$dir/Launcher.ini"
    printf '%s' "$2" >"$dir/behaviour.txt"
    start_launcher "$dir" Launcher
    e2e_wait_journal "$journal" $'^shown\t' 60 || { check "the launcher starts" no yes; return 1; }
    read -r left top <<<"$(shown_at "$journal")"
    e2e_wait 20 "the window to paint" painted "$left" "$top" "$E2E_TMP/$1.png"
    click_control "$left" "$top" btnPlay
}

failing_game() {
    local dir left top
    game_start_case failing 'exit 3' || return
    check_that "a game that ends at once with a failure gives the box with its exit code" e2e_wait_journal \
        "$journal" $'^messagebox\t16\t[^\t]*\tThe game stopped right after it started: "[^"]*\\\\Wow\\.exe" ended with exit code 3\\.\\\\n\\\\nCheck that the game\'s files are complete, then press Play again\\.$' 30 ||
        { grep -P '^messagebox\t' "$journal" | sed 's/^/  | /'; return; }
    close_error_box || return
    check "no termination was requested" "$(grep -c '^quit' "$journal")" 0
    click_control "$left" "$top" btnExit
    check "the close button still ends it" "$(e2e_wait_exit "$pid" 20)" 0
}

game_runs_on() {
    local dir left top started ended
    game_start_case runs-on stay || return
    check_that "Play started the game" e2e_wait_file "$dir/started.txt" 20 || return
    started=$EPOCHREALTIME
    check "the launcher ends by itself" "$(e2e_wait_exit "$pid" 20)" 0
    ended=$EPOCHREALTIME
    check_that "it stayed the game's first three seconds" \
        awk -v a="$started" -v b="$ended" 'BEGIN { exit !(b - a >= 2.5) }'
    check "no box" "$(grep -c '^messagebox' "$journal")" 0
    : >"$dir/stop.txt"
    check_that "the game ran on after the launcher ended" e2e_wait_file "$dir/stopped.txt" 20
}

# --- Started minimised: no window and no page until the user restores it -------
# `start /min` hands the launcher the show command "minimised", as a shortcut
# set to run minimised does. The restore is the task bar's system command to
# the main window, which holds the task-bar entry.
restore_window=$build_dir/tests/windows/RestoreWindow.exe
minimised_start() {
    local dir state left top
    dir=$(new_game minimised)
    mkdir -p "$dir/Data/enGB"
    printf '[Options]\r\nLauncherURL=http://news.invalid/launcher.php\r\n' >"$dir/Launcher.ini"
    journal=$dir/journal.log
    : >"$journal"
    e2e_spawn env -C "$launch_from" TOLVENDRIK_TEST_JOURNAL="$(wine_path "$journal")" \
        "$WINE64" start /min /wait /unix "$dir/Launcher.exe" >/dev/null 2>&1
    pid=$E2E_LAST_PID
    check_that "the application is minimised" e2e_wait_journal "$journal" '^minimized$' 60 || return
    check "neither a page request nor the window while minimised" \
        "$(grep -cP '^(navigate|shown)\t' "$journal")" 0
    state=$(wine_run 30 "$restore_window" TolvendrikMainWindow | tr -d '\r')
    check "the main window is iconic before the restore" "$state" iconic
    check_that "the window is shown after the restore" e2e_wait_journal "$journal" $'^shown\t' 30 || return
    check "the order: minimised, restored, the page requested, shown" \
        "$(grep -oP '^(minimized|restored|navigate|shown)' "$journal" | tr '\n' ' ')" \
        "minimized restored navigate shown "
    check_that "the request is for the launcher page" journal_has "$journal" \
        $'navigate\thttp://news.invalid/launcher.php'
    read -r left top <<<"$(shown_at "$journal")"
    e2e_wait 20 "the window to paint" painted "$left" "$top" "$E2E_TMP/minimised.png"
    click_control "$left" "$top" btnExit
    check "the close button ends the launcher" "$(e2e_wait_exit "$pid" 20)" 0
}

# --- The news page's engine mode: a registry value named after the program -----
# Written at start unless the settings say BrowserEmulation=0; 0x2af8 is
# 11000, Internet Explorer 11's standards mode.
emulation_key='HKCU\Software\Microsoft\Internet Explorer\Main\FeatureControl\FEATURE_BROWSER_EMULATION'
emulation_value() {  # the value of Launcher.exe as reg prints it; nothing when there is none
    wine_run 30 reg query "$emulation_key" /v Launcher.exe 2>/dev/null | tr -d '\r' |
        awk '$1 == "Launcher.exe" { print $3 }'
}
start_and_close() {  # start_and_close NAME SETTINGS: one start in a new game folder, closed once painted
    local dir left top
    dir=$(new_game "$1")
    mkdir -p "$dir/Data/enGB"
    printf '%s' "$2" >"$dir/Launcher.ini"
    start_launcher "$dir" Launcher
    e2e_wait_journal "$journal" '^painted$' 60 || { check "the launcher starts ($1)" no yes; return 1; }
    read -r left top <<<"$(shown_at "$journal")"
    click_control "$left" "$top" btnExit
    check "the close button ends the launcher ($1)" "$(e2e_wait_exit "$pid" 20)" 0
}
browser_emulation() {
    wine_run 30 reg delete "$emulation_key" /v Launcher.exe /f >/dev/null 2>&1
    start_and_close emulation-off $'[Options]\r\nLauncherURL=about:blank\r\nBrowserEmulation=0\r\n' || return
    check "BrowserEmulation=0 leaves the registry alone" "$(emulation_value)" ""
    start_and_close emulation $'[Options]\r\nLauncherURL=about:blank\r\n' || return
    check "the newest engine mode for Launcher.exe" "$(emulation_value)" 0x2af8
}

# --- A news page that cannot be reached, and the realm's status --------------
# One run: the page's port refuses, the realm's port listens. The browser
# control stays hidden (no white page, no error page of its own), the panel
# shows the launcher's note in the window's font, and the strip's right end
# says the realm is online (Winsock's connect).
news_and_realm() {
    local dir left top shot=$shot_dir/launcher-wine64-note.png news_port realm_port found
    news_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    e2e_spawn python3 -c '
import socket, sys
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen(8)
open(sys.argv[1], "w").write(str(s.getsockname()[1]))
while True:
    s.accept()[0].close()
' "$E2E_TMP/realm.port"
    realm_port=$(e2e_poll 10 "the realm's listener" cat "$E2E_TMP/realm.port") || return
    dir=$(new_game news-and-realm)
    mkdir -p "$dir/Data/enGB"
    printf '[Options]\r\nLauncherURL=http://127.0.0.1:%s/news\r\nRealmListURL=127.0.0.1:%s\r\n' \
        "$news_port" "$realm_port" >"$dir/Launcher.ini"
    start_launcher "$dir" Launcher
    check_that "the window is painted" e2e_wait_journal "$journal" '^painted$' 60 || return
    read -r left top <<<"$(shown_at "$journal")"
    read -r sx sy sw sh < <(e2e_layout stripUpdate)
    read -r bx by _ _ < <(e2e_layout WebBrowser)
    # The note: the skin's pale gold text in the panel's middle; the mark:
    # the green of an online realm at the strip's right end.
    note_and_mark() {
        import -display "$DISPLAY" -window root "$shot" 2>/dev/null || return 1
        convert "$shot" -crop "300x24+$((left + bx + 250))+$((top + by + 228))" +repage \
            -fx 'r > 0.8 && g > 0.7 && b > 0.5 && b < 0.75 ? 1 : 0' -format '%[fx:maxima > 0 ? 1 : 0]' info: \
            2>/dev/null | grep -q 1 || return 1
        convert "$shot" -crop "200x$sh+$((left + sx + sw - 200))+$((top + sy))" +repage \
            -fx 'abs(r-0.478)<0.06 && abs(g-0.812)<0.06 && abs(b-0.416)<0.06' -format '%[fx:mean*w*h]' info: \
            2>/dev/null | awk '{ exit !($1 >= 20) }'
    }
    if e2e_wait 30 "the note and the realm's mark" note_and_mark; then found=yes; else found=no; fi
    echo "  screenshot: $shot"
    check "an unreachable page: the note shows, and the realm is online" "$found" yes
    check "the panel around the note is the empty colour, not the control's white" \
        "$(pixel "$shot" $((left + bx + 400)) $((top + by + 100)))" "15,13,10"
    click_control "$left" "$top" btnExit
    check "the close button ends the launcher" "$(e2e_wait_exit "$pid" 20)" 0
}

# A case that failed half-way may leave its launcher (or a box of it) on the
# screen, where it would take the next case's clicks. What the session
# started before the cases (the display) stays.
session_pids=${#E2E_PIDS[@]}
end_case() {
    local i
    for ((i = ${#E2E_PIDS[@]} - 1; i >= session_pids; i--)); do
        e2e_stop "${E2E_PIDS[i]}"
    done
    E2E_PIDS=("${E2E_PIDS[@]:0:session_pids}")
}

all_cases="run_startup_cases window_on_screen play unstartable_game failing_game game_runs_on minimised_start browser_emulation news_and_realm"
# The other cases read the journal and take the test build's own programs.
seen_on_screen && all_cases=run_startup_cases
cases=${TOLV_E2E_CASES:-$all_cases}
for case in $cases; do
    "$case"
    end_case
done

e2e_summary
