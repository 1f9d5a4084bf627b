#!/usr/bin/env bash
# The launcher's desktop entry on a private desktop (its own HOME, data,
# config and runtime folders, no session bus), one table of cases: game
# folders with blanks, "%" and bytes that are not UTF-8, a title changed
# between install and removal, an entry of the same name that the launcher
# did not write, a read-only applications folder, and a folder moved after
# the install. Every entry that gets installed is started with `gio launch`
# on a virtual display and must open the launcher's window.
#
# Usage: desktop_entry.sh LAUNCHER WOW_EXE
#   LAUNCHER  the built Launcher program (a test build: it keeps a journal)
#   WOW_EXE   a Windows executable whose FileVersion is "3, 3, 5, 12340"
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/own_network.sh"
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

launcher=$(realpath "${1:?launcher program}")
wow=$(realpath "${2:?game executable with a version resource}")
e2e_init
for tool in gio desktop-file-validate identify python3; do
    command -v "$tool" >/dev/null || e2e_fail "missing $tool (scripts/setup-debian.sh installs it)"
done

export HOME="$E2E_TMP/home"
export XDG_DATA_HOME="$E2E_TMP/xdg data"
export XDG_DATA_DIRS="$XDG_DATA_HOME"
export XDG_CONFIG_HOME="$E2E_TMP/config"
export XDG_CONFIG_DIRS="$XDG_CONFIG_HOME"
export DBUS_SESSION_BUS_ADDRESS="unix:path=$E2E_TMP/no-bus"
unset XDG_CURRENT_DESKTOP
mkdir -p "$HOME" "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$E2E_TMP/games"
sizes="16 24 32 48 64 128 256"

e2e_start_x
e2e_start_wm

# A game folder: the launcher, Wow.exe, Data and the title given.
new_game() {  # new_game FOLDER TITLE
    local dir="$E2E_TMP/games/$1"
    mkdir -p "$dir/Data/enGB"
    cp "$launcher" "$dir/Launcher"
    cp "$wow" "$dir/Wow.exe"
    printf '[Options]\nLauncherTitle=%s\nLauncherURL=about:blank\n' "$2" >"$dir/Launcher.ini"
}
entry_of() { echo "$XDG_DATA_HOME/applications/$(e2e_app_id "$1").desktop"; }
files_in_data() { (cd "$XDG_DATA_HOME" && find . -mindepth 1 | LC_ALL=C sort | tr '\n' ' '); }
# Runs the launcher with an option; its output in $out, its errors in $err.
option() {  # option DIR OPTION...
    local dir=$1
    shift
    out=$(env -u DISPLAY "$dir/Launcher" "$@" 2>"$E2E_TMP/err")
    code=$?
    err=$(cat "$E2E_TMP/err")
}

# The processes whose program is PROGRAM: what gio launch started is no
# child of this script.
pids_of() { local p; for p in /proc/[0-9]*; do [[ $(readlink "$p/exe" 2>/dev/null) == "$1" ]] && echo "${p#/proc/}"; done; }
stop_program() { local pid; for pid in $(pids_of "$1"); do kill "$pid"; e2e_wait_pid_gone "$pid" 5 || kill -9 "$pid"; done; }

# Starts ENTRY with gio launch and checks that PROGRAM's window shows.
check_gio_launch() {  # check_gio_launch WHAT ENTRY PROGRAM
    local journal="$E2E_TMP/journal.$RANDOM"
    : >"$journal"
    TOLVENDRIK_TEST_JOURNAL="$journal" gio launch "$2" >"$E2E_TMP/gio.log" 2>&1
    check "$1: gio launch starts the entry" "$? $(cat "$E2E_TMP/gio.log")" "0 "
    check_that "$1: the launcher's window shows" e2e_wait_journal "$journal" '^shown\t' 20
    stop_program "$3"
}

# The files of a fresh install, the entry's keys and its icons.
check_installed() {  # check_installed WHAT DIR TITLE
    local what=$1 dir=$2 title=$3 entry id expected n
    entry=$(entry_of "$dir")
    id=$(e2e_app_id "$dir")
    check "$what: install's exit code" "$code" 0
    check "$what: install says what it wrote" "$out" "Installed $entry and its icons."
    expected=". ./applications ./applications/$id.desktop ./icons ./icons/hicolor "
    for n in 128 16 24 256 32 48 64; do
        expected+="./icons/hicolor/${n}x$n ./icons/hicolor/${n}x$n/apps ./icons/hicolor/${n}x$n/apps/$id.png "
    done
    check "$what: the files" ". $(files_in_data)" "$expected"
    check "$what: desktop-file-validate" "$(desktop-file-validate "$entry" 2>&1; echo "rc=$?")" "rc=0"
    check "$what: Name is the title" "$(grep '^Name=' "$entry")" "Name=$title"
    # A "%" is doubled in Exec, and such a path goes behind env (GLib looks
    # for the program before it undoes the doubling).
    if [[ $dir == *%* ]]; then
        check "$what: Exec is env and the launcher" "$(grep '^Exec=' "$entry")" "Exec=env \"${dir//%/%%}/Launcher\""
    else
        check "$what: Exec is the launcher" "$(grep '^Exec=' "$entry")" "Exec=\"$dir/Launcher\""
    fi
    check "$what: TryExec is the launcher" "$(grep '^TryExec=' "$entry")" "TryExec=$dir/Launcher"
    check "$what: Path is its folder" "$(grep '^Path=' "$entry")" "Path=$dir"
    check "$what: Icon is the id" "$(grep '^Icon=' "$entry")" "Icon=$id"
    check "$what: the window's class is the id" "$(grep '^StartupWMClass=' "$entry")" "StartupWMClass=$id"
    for n in $sizes; do
        check "$what: ${n}px icon is a PNG of its size" \
            "$(identify -format '%m %wx%h' "$XDG_DATA_HOME/icons/hicolor/${n}x$n/apps/$id.png")" "PNG ${n}x$n"
    done
}

check_removed() {  # check_removed WHAT DIR [WHAT_STAYS]
    option "$2" --remove-desktop-entry
    check "$1: remove's exit code" "$code" 0
    check "$1: remove says what it took out" "$out" "Removed $(entry_of "$2") and its icons (8 files)."
    check "$1: only what the install wrote is gone" "$(files_in_data)" "${3:-}"
}

# --- What each case does after its game folder is made ----------------------

install_launch_remove() {  # the entry starts the launcher, then goes
    option "$2" --install-desktop-entry
    check_installed "$1" "$2" "$3"
    check_gio_launch "$1" "$(entry_of "$2")" "$2/Launcher"
    touch "$XDG_DATA_HOME/applications/someone-else.desktop"
    check_removed "$1" "$2" "./applications ./applications/someone-else.desktop "
    rm -r "$XDG_DATA_HOME/applications"
}

refuse_not_utf8() {
    option "$2" --install-desktop-entry
    check "$1: install's exit code" "$code" 1
    check_that "$1: the message says why" grep -q "is not UTF-8, and desktop entries hold only UTF-8" <<<"$err"
    check "$1: nothing is written" "$(files_in_data)" ""
}

retitle_then_remove() {  # the title changes; the removal still finds it all
    option "$2" --install-desktop-entry
    check_installed "$1" "$2" "$3"
    printf '[Options]\nLauncherTitle=Minecraft\nLauncherURL=about:blank\n' >"$2/Launcher.ini"
    check_removed "$1" "$2"
}

leave_foreign_entry() {  # an entry of the same name that the launcher did not write
    local entry foreign
    entry=$(entry_of "$2")
    foreign=$'[Desktop Entry]\nType=Application\nName=Minecraft\nExec=minecraft\n'
    mkdir -p "$(dirname "$entry")"
    printf '%s' "$foreign" >"$entry"
    option "$2" --install-desktop-entry
    check "$1: install's exit code" "$code" 1
    check "$1: install says why" "$err" \
        "Launcher: $entry exists and was not written by this launcher; it is left as it is; nothing was installed"
    option "$2" --remove-desktop-entry
    check "$1: remove's exit code" "$code" 1
    check "$1: remove says why" "$err" \
        "Launcher: $entry exists and was not written by this launcher; it is left as it is"
    check "$1: the entry is as it was" "$(cat "$entry"; echo .)" "$foreign."
    check "$1: nothing else is written" "$(files_in_data)" "./applications ./applications/$(basename "$entry") "
    rm -r "$XDG_DATA_HOME/applications"
}

refuse_read_only() {  # a read-only applications folder: a clear message, nothing left behind
    local apps="$XDG_DATA_HOME/applications" reason
    mkdir "$apps"
    if (($(id -u) == 0)); then
        # root writes anywhere the permissions say no: a read-only mount
        # refuses even root.
        out=$(unshare --mount sh -c 'mount --bind -o ro "$1" "$1" && exec env -u DISPLAY "$2" --install-desktop-entry' \
            sh "$apps" "$2/Launcher" 2>"$E2E_TMP/err")
        code=$?
        reason="Read-only file system"
    else
        chmod a-w "$apps"
        option "$2" --install-desktop-entry
        chmod u+w "$apps"
        reason="Permission denied"
    fi
    err=$(cat "$E2E_TMP/err")
    check "$1: install's exit code" "$code" 1
    check "$1: the message is the system's, with the path" "$err" "Launcher: cannot write $(entry_of "$2"): $reason"
    check "$1: nothing is left behind" "$(files_in_data)" "./applications "
    rmdir "$apps"
}

follow_move() {  # the folder moves; the next start points the entry at the new place
    local moved="$2 moved" old old_id new journal pid id
    option "$2" --install-desktop-entry
    check_installed "$1" "$2" "$3"
    old=$(entry_of "$2")
    old_id=$(e2e_app_id "$2")
    mv "$2" "$moved"
    new=$(entry_of "$moved")
    id=$(e2e_app_id "$moved")
    journal="$E2E_TMP/journal.move"
    : >"$journal"
    e2e_spawn env -C "$moved" TOLVENDRIK_TEST_JOURNAL="$journal" ./Launcher
    pid=$E2E_LAST_PID
    check_that "$1: the launcher starts from the new place" e2e_wait_journal "$journal" '^shown\t' 20
    check_that "$1: the entry takes the new id" e2e_wait 10 "the entry at $new" test -f "$new"
    # The old names go once the new ones are in place.
    check_that "$1: the old entry and icons go" e2e_wait 10 "the old names to go" \
        test -z "$(find "$XDG_DATA_HOME" -name "$old_id.*")"
    e2e_stop "$pid"
    check "$1: the old entry is gone" "$(test -e "$old" && echo there)" ""
    check "$1: TryExec is the new place" "$(grep '^TryExec=' "$new")" "TryExec=$moved/Launcher"
    check "$1: Path is the new place" "$(grep '^Path=' "$new")" "Path=$moved"
    check "$1: Icon is the new id" "$(grep '^Icon=' "$new")" "Icon=$id"
    check "$1: the icons carry the new id" \
        "$(cd "$XDG_DATA_HOME/icons/hicolor" && find . -name '*.png' | LC_ALL=C sort | tr '\n' ' ')" \
        "$(for n in 128 16 24 256 32 48 64; do printf './%sx%s/apps/%s.png ' "$n" "$n" "$id"; done)"
    check "$1: desktop-file-validate" "$(desktop-file-validate "$new" 2>&1; echo "rc=$?")" "rc=0"
    check_gio_launch "$1" "$new" "$moved/Launcher"
    check_removed "$1" "$moved"
}

# --- The cases ----------------------------------------------------------------
#   what | game folder (under games/) | LauncherTitle | what is done with it
cases=(
    "blanks in the folder|World of Warcraft|My Realm: 3.3.5!|install_launch_remove"
    "a % in the folder|100% WoW|Tolvendrik|install_launch_remove"
    "a folder that is not UTF-8|caf"$'\xe9'" wow|Tolvendrik|refuse_not_utf8"
    "the title changed after the install|retitled|My Realm|retitle_then_remove"
    "a foreign entry of the same name|foreign|Tolvendrik|leave_foreign_entry"
    "a read-only applications folder|read-only|Tolvendrik|refuse_read_only"
    "the folder moved after the install|before the move %|Tolvendrik|follow_move"
)
for row in "${cases[@]}"; do
    IFS='|' read -r what folder title action <<<"$row"
    new_game "$folder" "$title"
    "$action" "$what" "$(realpath "$E2E_TMP/games/$folder")" "$title"
done

e2e_summary
