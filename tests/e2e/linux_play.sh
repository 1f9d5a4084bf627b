#!/usr/bin/env bash
# Play on Linux with the real launcher under a virtual display: no Wine on
# PATH (the box, the launcher stays, then a working Wine setting), a
# recording command in place of Wine and wrapper (the exact argv, the prefix,
# the working folder), a table of game starts with stand-in Wine commands
# (one that fails at once, a 64-bit-only Wine for the 32-bit client, a Wine
# that is a folder, a game that runs on after the launcher has ended), and
# the command line (--help and --version without a display, unknown
# options; the desktop entry has desktop_entry.sh).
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

# --- Game starts with stand-in Wine commands ----------------------------------
# The launcher stays while the started command runs its first three seconds.
# One that fails in that time gives a box with what it printed, and Play
# works again; one that runs on sees the launcher end and goes on, writing to
# its standard error (the launcher's log) as much as it likes.

# A copy of the game made for another machine: the COFF header's field.
with_machine() {  # with_machine FILE HEX_LE: e.g. '\x4c\x01' for 32-bit x86
    local pe
    pe=$(od -An -tu4 -j60 -N4 "$1" | tr -d ' ')
    printf "$2" | dd of="$1" bs=1 seek=$((pe + 4)) conv=notrunc status=none
}

# The stand-ins, written into a game folder's tools/.
stand_ins() {  # stand_ins DIR
    local t=$1/tools
    mkdir -p "$t/folder-wine"
    printf '#!/bin/sh\nexec "$@"\n' >"$t/wrap"
    # Fails as Debian's wine does without wine32.
    cat >"$t/wine-fails" <<'SCRIPT'
#!/bin/sh
echo "it looks like wine32 is missing, you should install it." >&2
echo "wine: could not load kernel32.dll, status c0000135" >&2
echo "ShellExecuteEx failed: File not found." >&2
exit 1
SCRIPT
    # Runs on: notes its pid and each start, waits for the word, then writes
    # a lot to its standard error and notes that every line went out.
    cat >"$t/wine-runs" <<SCRIPT
#!/bin/sh
echo \$\$ >>"$1/starts"
date +%s.%N >"$1/started-at"
echo "game: first words" >&2
while [ ! -e "$1/go" ]; do sleep 0.05; done
i=0
while [ \$i -lt 5000 ]; do echo "game: line \$i, long after the launcher" >&2 || exit 9; i=\$((i + 1)); done
echo wrote >"$1/wrote"
SCRIPT
    # Laid out as Debian's wine64 without wine32: /usr/bin/wine a link to
    # the wine-stable script, the 64-bit loader alone in /usr/lib/wine.
    mkdir -p "$1/debian/usr/bin" "$1/debian/usr/lib/wine"
    cp "$t/wine-fails" "$1/debian/usr/bin/wine-stable"
    ln -s wine-stable "$1/debian/usr/bin/wine"
    printf '#!/bin/sh\nexit 1\n' >"$1/debian/usr/lib/wine/wine64"
    chmod 755 "$t"/wrap "$t"/wine-* "$1/debian/usr/bin/wine-stable" "$1/debian/usr/lib/wine/wine64"
}

box_text() { grep '^messagebox' "$journal" | head -1 | cut -f2-; }

# NAME | SETTINGS (;-separated) | 32-BIT GAME | WHAT FOLLOWS: the box's text, or "runs on"
start_cases=(
    "fails at once|Wine=tools/wine-fails|no|The game stopped right after it started: the Wine command \"@/tools/wine-fails\" ended with exit code 1.\n\nIt printed last:\nit looks like wine32 is missing, you should install it.\nwine: could not load kernel32.dll, status c0000135\nShellExecuteEx failed: File not found.\n\nCheck that this Wine works, or set another one with the key Wine in the [Linux] section of Launcher.ini."
    "64-bit-only Wine, 32-bit game|Wine=debian/usr/bin/wine|yes|The game is a 32-bit program, and the Wine command \"@/debian/usr/bin/wine\" runs 64-bit programs only.\n\nInstall the 32-bit part of Wine:\nDebian, Ubuntu: sudo dpkg --add-architecture i386 && sudo apt update && sudo apt install wine32\nArch: enable the multilib repository, then install wine.\nFedora: sudo dnf install wine (it brings the i686 packages).\n\nOr set another Wine command with the key Wine in the [Linux] section of Launcher.ini."
    "a wrapper whose Wine is a folder|Wine=tools/folder-wine;Wrapper=tools/wrap|no|The game could not be started with the Wine command \"@/tools/folder-wine\": Is a directory.\n\nInstall Wine, or set the Wine command with the key Wine in the [Linux] section of Launcher.ini."
    "a game that runs on|Wine=tools/wine-runs|no|runs on"
)

for row in "${start_cases[@]}"; do
    IFS='|' read -r name settings is32 follows <<<"$row"
    IFS=';' read -ra keys <<<"$settings"
    dir=$(new_game "start $name" '[Linux]' "${keys[@]}")
    stand_ins "$dir"
    [[ $is32 == yes ]] && with_machine "$dir/Wow.exe" '\x4c\x01'
    state="$E2E_TMP/state $name"
    if ! start_launcher "$dir" XDG_STATE_HOME="$state"; then
        check "$name: the launcher starts" no yes
        continue
    fi
    click btnPlay
    if [[ $follows != "runs on" ]]; then
        if e2e_wait_journal "$journal" '^messagebox\t' 15; then
            check "$name: the box" "$(box_text)" "$(printf '16\t%s\t%s' "$title" "${follows//@/$dir}")"
            close_box
            e2e_wait 15 "a second box" press_play_for_box 2
            check "$name: Play works again, the launcher stays" "$(boxes) $(e2e_alive "$pid")" "2 yes"
            check "$name: no termination was requested" "$(grep -c '^quit' "$journal")" 0
            close_box
        else
            check "$name: a message box" no yes
        fi
        e2e_stop "$pid"
        continue
    fi
    # Runs on. Play is held: a second press starts nothing.
    e2e_wait_file "$dir/started-at" 10
    click btnPlay
    status=$(e2e_wait_exit "$pid" 15)
    ended_at=$EPOCHREALTIME
    check "$name: the launcher ends by itself" "$status" 0
    check "$name: no box" "$(boxes)" 0
    check "$name: one start for two presses" "$(wc -l <"$dir/starts")" 1
    check_that "$name: the launcher stayed three seconds" \
        awk -v a="$(cat "$dir/started-at")" -v b="$ended_at" 'BEGIN { exit !(b - a >= 2.9) }'
    game=$(head -1 "$dir/starts")
    check "$name: the game runs on after the launcher" "$(kill -0 "$game" 2>/dev/null && echo yes || echo no)" yes
    touch "$dir/go"
    check_that "$name: the game wrote every line after the launcher ended" e2e_wait_file "$dir/wrote" 20
    log="$state/tolvendrik-launcher/game.log"
    check "$name: the launcher's log has the game's first and last words" \
        "$(head -1 "$log"; tail -1 "$log")" "$(printf '%s\n' "game: first words" "game: line 4999, long after the launcher")"
    kill "$game" 2>/dev/null
done

e2e_summary
