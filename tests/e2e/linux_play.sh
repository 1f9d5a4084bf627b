#!/usr/bin/env bash
# Play on Linux with the real launcher under a virtual display: no Wine on
# PATH (the box, the launcher stays, then a working Wine setting), a
# recording command in place of Wine and wrapper (the exact argv, the prefix,
# the working folder), and the command line (--help and --version without a
# display, unknown options; the desktop entry has desktop_entry.sh).
#
# Usage: linux_play.sh LAUNCHER WOW_EXE
#   LAUNCHER  the built Launcher program
#   WOW_EXE   a Windows executable whose FileVersion is "3, 3, 5, 12340"
# E2E_LAYOUT names the form's layout file, which the build writes as
# ui/MainFormLayout.txt.
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/own_network.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

launcher=$(realpath "${1:?launcher program}")
wow=$(realpath "${2:?game executable with a version resource}")
title="Tolvendrik 3.3.5.12340"

# A game folder with blanks in its path: the launcher, Wow.exe, Data and the
# settings given (the news page is empty: no network).
new_game() {  # new_game NAME SETTINGS...
    local dir="$E2E_TMP/games/$1 folder"
    shift
    mkdir -p "$dir/Data/enGB"
    cp "$launcher" "$dir/Launcher"
    cp "$wow" "$dir/Wow.exe"
    { printf '[Options]\nLauncherURL=about:blank\n'; printf '%s\n' "$@"; } >"$dir/Launcher.ini"
    echo "$dir"
}

# A stand-in for Wine or a wrapper: writes down its arguments, WINEPREFIX
# and working folder to RECORD, all at once.
recorder() {  # recorder PATH RECORD
    mkdir -p "$(dirname "$1")"
    cat >"$1" <<SCRIPT
#!/bin/sh
{
    for a in "\$0" "\$@"; do printf 'argv=%s\n' "\$a"; done
    printf 'WINEPREFIX=%s\n' "\${WINEPREFIX-(unset)}"
    printf 'cwd=%s\n' "\$(pwd)"
} >"$2.part"
/bin/mv "$2.part" "$2"
SCRIPT
    chmod 755 "$1"
}

# The command line must work where there is no display at all.
no_display() { env -u DISPLAY -u WAYLAND_DISPLAY "$@"; }

# Starts the launcher of a game folder from another folder; sets $pid,
# $journal, $main and the window's place $wx $wy. Returns once the window
# has painted its first frame: only then does it take a click as a user
# would give it.
start_launcher() {  # start_launcher DIR [ENV...]
    local dir=$1
    shift
    journal="$dir/journal.log"
    : >"$journal"
    e2e_spawn env -C "$E2E_TMP" TOLVENDRIK_TEST_JOURNAL="$journal" "$@" "$dir/Launcher"
    pid=$E2E_LAST_PID
    e2e_wait_journal "$journal" '^shown\t' 20 || return 1
    main=$(e2e_wait_window_pid "$pid" 20) || return 1
    e2e_wait_journal "$journal" '^painted$' 20 || return 1
    read -r wx wy _ _ < <(e2e_window_geometry "$main")
}

click() {  # click CONTROL
    local x y
    read -r x y < <(e2e_layout_centre "$1")
    xdotool mousemove $((wx + x)) $((wy + y)) click 1
}

boxes() { grep -c '^messagebox' "$journal"; }
boxes_at_least() { (($(boxes) >= $1)); }
# A click that lands while the closed box's modal loop is still winding down
# is dropped, as on any window under a modal box: Play is pressed again until
# box N shows. Once it shows, further clicks reach nothing.
press_play_for_box() {  # press_play_for_box N
    boxes_at_least "$1" && return 0
    click btnPlay
    e2e_wait 1 "box $1" boxes_at_least "$1" 2>/dev/null
}

# The box: the launcher's visible window that is not its main window (both
# carry the application title).
the_box() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$main" | head -1; }

# A box takes keys only once its toolkit has given it the focus, which may be
# a moment after it shows: Enter goes again until the box has left the screen.
close_box() {
    local box deadline=$((SECONDS + 10))
    box=$(e2e_poll 10 "the message box on screen" the_box) || return 1
    while ((SECONDS < deadline)); do
        xdotool windowactivate --sync "$box" key --clearmodifiers Return 2>/dev/null ||
            xdotool key --window "$box" Return 2>/dev/null
        e2e_wait_unmapped "$box" 1 2>/dev/null && return 0
    done
    echo "e2e: the message box did not close" >&2
    return 1
}

e2e_init
mkdir -p "$E2E_TMP/games" "$E2E_TMP/home/bin" "$E2E_TMP/no-wine-bin"
export HOME="$E2E_TMP/home"
unset WINE WINEPREFIX

# --- The command line, with no display at all -----------------------------
out=$(no_display "$launcher" --help 2>"$E2E_TMP/err")
check "--help: exit code" "$?" 0
check "--help: usage line" "$(head -1 <<<"$out")" "Usage: $(basename "$launcher") [OPTION]"
check "--help: nothing on stderr" "$(cat "$E2E_TMP/err")" ""
out=$(no_display "$launcher" --version 2>"$E2E_TMP/err")
check "--version: exit code" "$?" 0
check "--version: text" "$out" "Tolvendrik Launcher 1.0.0"
out=$(no_display "$launcher" --frobnicate 2>"$E2E_TMP/err")
check "unknown option: exit code" "$?" 2
check "unknown option: nothing on stdout" "$out" ""
check "unknown option: one line on stderr" "$(cat "$E2E_TMP/err")" \
    "$(basename "$launcher"): unknown option '--frobnicate' (see --help)"

e2e_start_x
e2e_start_wm

# --- No Wine on PATH: the box, and the launcher stays ----------------------
# That the launcher stays after the box shows only against a later event:
# Play again brings a second box, which a launcher that had ended could not.
dir=$(new_game no-wine)
if start_launcher "$dir" PATH="$E2E_TMP/no-wine-bin"; then
    click btnPlay
    if e2e_wait_journal "$journal" '^messagebox\t' 15; then
        check "no wine: the box names wine and the [Linux] Wine key" "$(grep '^messagebox' "$journal")" \
            "$(printf 'messagebox\t16\t%s\t%s' "$title" 'The game could not be started with the Wine command "wine": No such file or directory.\n\nInstall Wine, or set the Wine command with the key Wine in the [Linux] section of Launcher.ini.')"
        close_box
        e2e_wait 15 "a second box" press_play_for_box 2
        check "no wine: the launcher still runs after the box" "$(e2e_alive "$pid")" yes
        check "no wine: no termination was requested" "$(grep -c '^quit' "$journal")" 0
        check "no wine: Play again shows the box again" "$(boxes)" 2
        close_box
        # After two failed starts the window still closes as usual.
        click btnExit
        check "no wine: the close button still ends the launcher" "$(e2e_wait_exit "$pid" 15)" 0
        check "no wine: one termination, the close button's" "$(grep -c '^quit' "$journal")" 1
    else
        check "no wine: a message box" no yes
    fi
    e2e_stop "$pid"
    # The key now names a working command (a path relative to the folder).
    recorder "$dir/tools/wine" "$dir/record.txt"
    printf '[Linux]\nWine=tools/wine\n' >>"$dir/Launcher.ini"
    if start_launcher "$dir" PATH="$E2E_TMP/no-wine-bin"; then
        click btnPlay
        check "wine set: Play ends the launcher" "$(e2e_wait_exit "$pid" 15)" 0
        check "wine set: no box" "$(boxes)" 0
        e2e_wait_file "$dir/record.txt" 10
        check "wine set: the command ran with the game" \
            "$(grep -m2 '^argv=' "$dir/record.txt" 2>/dev/null | tr '\n' '|')" \
            "argv=$dir/tools/wine|argv=$dir/Wow.exe|"
    else
        check "wine set: the launcher starts" no yes
    fi
else
    check "no wine: the launcher starts" no yes
fi

# --- A recording command as wrapper, Wine, prefix and arguments -------------
dir=$(new_game recording '[Linux]' 'Wine=~/bin/my wine' 'WinePrefix=my prefix' \
    'Wrapper=tools/record "--tag=two words"' 'Arguments=-console "-opengl on"')
recorder "$dir/tools/record" "$dir/record.txt"
recorder "$HOME/bin/my wine" "$dir/wine-record.txt"
# An exported prefix is replaced by the setting.
if start_launcher "$dir" WINEPREFIX=/inherited/prefix PATH=/usr/bin:/bin; then
    click btnPlay
    check "recording: Play ends the launcher" "$(e2e_wait_exit "$pid" 15)" 0
    if e2e_wait_file "$dir/record.txt" 10; then
        check "recording: the exact argv, prefix and working folder" "$(cat "$dir/record.txt")" \
            "$(printf '%s\n' "argv=$dir/tools/record" "argv=--tag=two words" "argv=$HOME/bin/my wine" \
                "argv=$dir/Wow.exe" "argv=-console" "argv=-opengl on" "WINEPREFIX=$dir/my prefix" "cwd=$dir")"
    else
        check "recording: the wrapper ran" no yes
    fi
else
    check "recording: the launcher starts" no yes
fi

# A wrapper that is not there names the Wrapper key; the launcher stays, as
# a second box on Play again shows.
dir=$(new_game no-wrapper '[Linux]' 'Wrapper=gamemoderun-missing --flag')
if start_launcher "$dir"; then
    click btnPlay
    if e2e_wait_journal "$journal" '^messagebox\t' 15; then
        check "no wrapper: the box names the wrapper and its key" "$(grep '^messagebox' "$journal")" \
            "$(printf 'messagebox\t16\t%s\t%s' "$title" 'The game could not be started with the wrapper command "gamemoderun-missing": No such file or directory.\n\nInstall it, or correct the key Wrapper in the [Linux] section of Launcher.ini.')"
        close_box
        e2e_wait 15 "a second box" press_play_for_box 2
        check "no wrapper: the launcher stays" "$(e2e_alive "$pid")" yes
        close_box
    else
        check "no wrapper: a message box" no yes
    fi
    e2e_stop "$pid"
fi

e2e_summary
