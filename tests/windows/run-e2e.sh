#!/usr/bin/env bash
# The 64-bit Launcher.exe end to end under Wine, in temporary game folders
# (the launcher sees them as Windows paths on Z:), with the stand-in game
# WowStub.exe as Wow.exe. Reads the journal the window system writes
# (TOLVENDRIK_TEST_JOURNAL), clicks with xdotool, looks with a screenshot.
# Usage: run-e2e.sh <win64-build-dir> [<folder for the screenshot>]
set -uo pipefail
build_dir=$(cd "${1:?usage: run-e2e.sh <win64-build-dir> [screenshot-folder]}" && pwd)
shot_dir=${2:-$build_dir}
here=$(cd "$(dirname "$0")" && pwd)

launcher_exe=$build_dir/launcher/Launcher.exe
wow_exe=$build_dir/tests/windows/WowStub.exe
for f in "$launcher_exe" "$wow_exe"; do
    [ -f "$f" ] || { echo "missing $f" >&2; exit 1; }
done
command -v xdotool >/dev/null || { echo "xdotool is not installed" >&2; exit 1; }

. "$here/wine-session.sh"
work=$wine_session_dir/games
mkdir -p "$work"

realm_host=logon.tolvendrik.test
version_title="Tolvendrik 3.3.5.12340"
passed=0
failed=0
pids=()

check() {  # check <description> <command...>
    local what=$1
    shift
    if "$@"; then
        echo "ok: $what"
        passed=$((passed + 1))
    else
        echo "FAILED: $what"
        failed=$((failed + 1))
    fi
}

# A game folder: Launcher.exe, the settings, and what the case asks for.
make_game_folder() {  # make_game_folder <name> [no-wow] [no-data]
    local folder=$work/$1
    mkdir -p "$folder"
    cp "$launcher_exe" "$folder/Launcher.exe"
    [[ " $* " == *" no-wow "* ]] || cp "$wow_exe" "$folder/Wow.exe"
    [[ " $* " == *" no-data "* ]] || mkdir -p "$folder/Data/enGB"
    printf '[Options]\r\nRealmListURL=%s\r\nLauncherURL=about:blank\r\n' "$realm_host" >"$folder/Launcher.ini"
    echo "$folder"
}

# Starts the launcher in the background from the current directory <cwd>;
# sets last_pid.
start_launcher() {  # start_launcher <folder> <journal> <cwd>
    (cd "$3" && TOLVENDRIK_TEST_JOURNAL=$(wine_path "$2") exec "$WINE64" "$1/Launcher.exe" >/dev/null 2>&1) &
    last_pid=$!
    pids+=("$last_pid")
}

wait_journal() {  # wait_journal <journal> <regex> [seconds]
    local i
    for ((i = 0; i < ${3:-30} * 10; i++)); do
        grep -Eq "$2" "$1" 2>/dev/null && return 0
        sleep 0.1
    done
    echo "  journal $1 never matched: $2" >&2
    [ -f "$1" ] && sed 's/^/  | /' "$1" >&2
    return 1
}

wait_exit() {  # wait_exit <pid> [seconds]; true when it ended
    local i
    for ((i = 0; i < ${2:-20} * 10; i++)); do
        kill -0 "$1" 2>/dev/null || return 0
        sleep 0.1
    done
    return 1
}

# Where the journal says the window was shown: "left top".
shown_at() { grep -P '^shown\t' "$1" | tail -n 1 | cut -f2,3 --output-delimiter=' '; }

click() {  # click <x> <y>
    xdotool mousemove "$1" "$2" sleep 0.2 click 1
}

# Closes the message box with this caption by Enter.
answer_box() {  # answer_box <caption>
    local i box
    for ((i = 0; i < 100; i++)); do
        # Only the box is mapped: the application window with the same
        # title has no size, and the main window is not shown yet.
        box=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -n 1)
        if [ -n "$box" ]; then
            sleep 0.3
            xdotool windowfocus --sync "$box" key Return 2>/dev/null || xdotool key Return
            return 0
        fi
        sleep 0.1
    done
    echo "  no message box \"$1\"" >&2
    return 1
}

# Clicks the close button of a shown launcher and waits for it to end.
close_launcher() {  # close_launcher <journal> <pid>
    local left top
    read -r left top <<<"$(shown_at "$1")"
    click $((left + 789)) $((top + 14))
    wait_exit "$2" 20
}

same_file() { cmp -s "$1" "$2"; }
journal_has() { grep -Fxq -- "$2" "$1"; }

# --- A normal start: realm list, title, window, screenshot -----------------
normal_start() {
    local folder journal expected left top
    folder=$(make_game_folder normal)
    journal=$work/normal.journal
    start_launcher "$folder" "$journal" "$work"
    check "the window is shown" wait_journal "$journal" $'^shown\t' 60 || return

    expected=$work/expected-realmlist.wtf
    printf 'set realmlist %s\r\nset patchlist %s\r\nset realmlistbn ""\r\nset portal eu\r\n' \
        "$realm_host" "$realm_host" >"$expected"
    check "the realm list holds exactly the four lines" same_file "$folder/Data/enGB/realmlist.wtf" "$expected"
    check "the application title carries the version of the windres-built Wow.exe" \
        journal_has "$journal" $'title\t'"$version_title"
    check "so does the window caption" journal_has "$journal" $'caption\t'"$version_title"

    read -r left top <<<"$(shown_at "$journal")"
    check "the window is centred on the 1280x1024 screen" test "$left $top" = "237 195"
    sleep 2
    screenshot "$left" "$top"
    check "the close button ends the launcher" close_launcher "$journal" "$last_pid"
    check "the message loop ended" journal_has "$journal" "quit"
}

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

screenshot() {  # screenshot <left> <top>
    local left=$1 top=$2 shot=$shot_dir/launcher-wine64.png skin=$work/skin.png outside
    import -display "$DISPLAY" -window root "$shot" 2>/dev/null
    convert "$here/../../ui/artwork/generated/background.jpg" "$skin"
    echo "  screenshot: $shot"
    outside=$(pixel "$shot" $((left - 3)) $((top + 300)))
    # The rounded top corners are cut out of the window; row 5 is full width.
    check "the top left corner is cut out" test "$(pixel "$shot" "$left" "$top")" = "$outside"
    check "the top right corner is cut out" test "$(pixel "$shot" $((left + 805)) "$top")" = "$outside"
    check "row 5 starts with the skin" near "$(pixel "$shot" "$left" $((top + 5)))" "$(pixel "$skin" 0 5)"
    check "the bottom right corner is square" \
        near "$(pixel "$shot" $((left + 805)) $((top + 632)))" "$(pixel "$skin" 805 632)"
    check "the recessed strip under the news panel shows the skin" \
        near "$(pixel "$shot" $((left + 400)) $((top + 520)))" "$(pixel "$skin" 400 520)"
}

# --- No Wow.exe: the message box, then the end ------------------------------
missing_game() {
    local folder journal
    folder=$(make_game_folder missing no-wow)
    journal=$work/missing.journal
    start_launcher "$folder" "$journal" "$work"
    check "the missing game is reported in its box" wait_journal "$journal" \
        $'^messagebox\t64\tTolvendrik Launcher\tTolvendrik Launcher must be in the same folder with WoW.exe$' 60 ||
        return
    answer_box "Tolvendrik Launcher"
    check "after the box the launcher ends" wait_exit "$last_pid" 20
    check "no realm list was written" test ! -e "$folder/Data/enGB/realmlist.wtf" -a ! -e "$folder/realmlist.wtf"
}

# --- A read-only realm list: the error box, the file unchanged --------------
read_only_realm_list() {
    local folder journal
    folder=$(make_game_folder readonly)
    journal=$work/readonly.journal
    printf 'set realmlist old.example\r\n' >"$folder/Data/enGB/realmlist.wtf"
    chmod 444 "$folder/Data/enGB/realmlist.wtf"
    cp -p "$folder/Data/enGB/realmlist.wtf" "$work/readonly-before.wtf"
    start_launcher "$folder" "$journal" "$work"
    check "\"File access denied.\" with the composed title" wait_journal "$journal" \
        $'^messagebox\t16\t'"$version_title"$'\tFile access denied\\.$' 60 || return
    answer_box "$version_title"
    check "the window opens after the box" wait_journal "$journal" $'^shown\t' 30
    check "the read-only realm list is unchanged" same_file "$folder/Data/enGB/realmlist.wtf" "$work/readonly-before.wtf"
    close_launcher "$journal" "$last_pid"
}

# --- A second copy ends, the first runs on ----------------------------------
second_copy() {
    local folder first_journal second_journal first_pid
    folder=$(make_game_folder twice)
    first_journal=$work/first.journal
    second_journal=$work/second.journal
    start_launcher "$folder" "$first_journal" "$work"
    first_pid=$last_pid
    wait_journal "$first_journal" $'^shown\t' 60 || { check "the first copy starts" false; return; }
    start_launcher "$folder" "$second_journal" "$work"
    check "the second copy ends by itself" wait_exit "$last_pid" 30
    check "the second copy still ran its start-up" journal_has "$second_journal" $'title\t'"$version_title"
    check "the second copy's loop ended" journal_has "$second_journal" "quit"
    check "the first copy runs on" kill -0 "$first_pid"
    close_launcher "$first_journal" "$first_pid"
}

# --- Play starts Wow.exe in the launcher's folder and ends the launcher ------
play() {
    local folder journal left top report expected_folder
    folder=$(make_game_folder "with blanks")
    journal=$work/play.journal
    mkdir -p "$work/elsewhere"
    start_launcher "$folder" "$journal" "$work/elsewhere"
    wait_journal "$journal" $'^shown\t' 60 || { check "the launcher starts" false; return; }
    read -r left top <<<"$(shown_at "$journal")"
    sleep 1
    click $((left + 679 + 52)) $((top + 533 + 38))
    check "Play ends the launcher" wait_exit "$last_pid" 20
    report=$folder/started.txt
    check "Play started Wow.exe" wait_for_file "$report" 20 || return
    expected_folder=$(wine_path "$folder")
    check "the game's current directory is the launcher's folder" \
        same_text_nocase "$(sed -n 1p "$report" | tr -d '\r')" "$expected_folder"
    check "the game was started from its full quoted path" \
        same_text_nocase "$(sed -n 2p "$report" | tr -d '\r')" "\"$expected_folder\\Wow.exe\""
}

# --- A Wow.exe that cannot be started: the error box, the launcher stays ------
unstartable_game() {
    local folder journal left top caption box i w
    folder=$(make_game_folder unstartable)
    printf 'not a program\r\n' >"$folder/Wow.exe"
    journal=$work/unstartable.journal
    start_launcher "$folder" "$journal" "$work"
    wait_journal "$journal" $'^shown\t' 60 || { check "the launcher starts" false; return; }
    read -r left top <<<"$(shown_at "$journal")"
    sleep 1
    click $((left + 679 + 52)) $((top + 533 + 38))
    check "Play shows the system's reason in an error box with the application title" wait_journal "$journal" \
        $'^messagebox\t16\t[^\t]*\tThe game could not be started from "[^"]*\\\\Wow\\.exe": [^\t]+$' 30 || return
    grep -P '^messagebox\t' "$journal" | sed 's/^/  | /'
    # The main window carries the same title: the box is the other one.
    caption=$(grep -P '^messagebox\t' "$journal" | cut -f3)
    box=
    for ((i = 0; i < 100; i++)); do
        [ -n "$box" ] && break
        for w in $(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null); do
            xdotool getwindowgeometry "$w" | grep -q 'Geometry: 806x633' || box=$w
        done
        sleep 0.1
    done
    [ -n "$box" ] && xdotool windowfocus --sync "$box" key Return 2>/dev/null
    sleep 2
    check "the launcher stays after the box" kill -0 "$last_pid"
    check "no termination was requested" test "$(grep -c '^quit' "$journal")" = 0
    check "the close button still ends it" close_launcher "$journal" "$last_pid"
}

wait_for_file() {
    local i
    for ((i = 0; i < $2 * 10; i++)); do
        [ -s "$1" ] && return 0
        sleep 0.1
    done
    return 1
}
same_text_nocase() { [ "${1,,}" = "${2,,}" ] || { echo "  [$1] is not [$2]" >&2; return 1; }; }

cases=${TOLV_E2E_CASES:-normal_start missing_game read_only_realm_list second_copy play unstartable_game}
# A case that failed half-way may leave its launcher (or a box of it) on the
# screen, where it would take the next case's clicks.
end_case() {
    local pid
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null && wait_exit "$pid" 10
    done
    pids=()
}

for case in $cases; do
    "$case"
    end_case
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
