# The launcher's start-up in temporary game folders, the same cases for
# every platform: the title it composes, the realm list it writes, the box on
# an incomplete game folder, a read-only realm list, and a second copy. Read
# through the test journal the window system writes, or, for programs built
# without it (the release programs), from the screen.
#
# Sourced after lib.sh by a platform's script, which defines first:
#   launcher_program   the launcher to copy into each game folder
#   game_program       a Wow.exe whose FileVersion is "3, 3, 5, 12340"
#   program_suffix     what the platform's program names end in ("" or ".exe")
#   start_launcher DIR PROGRAM [JOURNAL]
#                      starts DIR/PROGRAM$program_suffix in the background,
#                      from a current folder other than DIR, with the test
#                      journal JOURNAL (an empty file; default
#                      DIR/journal.log); sets $pid and $journal
# and may define
#   launcher_folder DIR  prints the folder DIR as the launcher names its own
#                        folder, with the final separator (default: the real
#                        path and "/")
# and then calls run_startup_cases. Each game folder is $E2E_TMP/game-NAME.
#
# For a program without the journal the script sets startup_seen=screen and
# defines how the screen shows what the journal would tell:
#   screen_main_window PID  prints the id of PID's main window while it is
#                           on screen (fails while it is not)
#   screen_boxes PID        prints the ids of PID's message boxes on screen,
#                           one a line
#   screen_app_title PID    prints the application title as the system
#                           shows it, once the main window is on screen
# and, where a program of the system can read it, may define
#   screen_box_text CAPTION prints the text of the message box of that
#                           caption
# What only the journal tells (a box's icon, and its text where the system
# gives it to no other program; the title before one is composed; the end of
# the message loop) is then left out, each with a line that says so.

declare -F launcher_folder >/dev/null || launcher_folder() { printf '%s/' "$(realpath "$1")"; }

realm_bytes() {  # realm_bytes HOST PORTAL
    printf 'set realmlist %s\r\nset patchlist %s\r\nset realmlistbn ""\r\nset portal %s\r\n' "$1" "$1" "$2"
}

# --- What the cases see of the launcher ----------------------------------------
seen_on_screen() { [[ ${startup_seen:-journal} == screen ]]; }

not_seen() {  # not_seen WHAT
    echo "skipped $1 (no journal in release programs)"
}

# The main window is shown; on the screen its id is left in $main_window.
wait_shown() {  # wait_shown TIMEOUT
    if seen_on_screen; then
        main_window=$(e2e_poll "$1" "the main window of process $pid" screen_main_window "$pid")
    else
        e2e_wait_journal "$journal" '^shown\t' "$1"
    fi
}

first_box() { screen_boxes "$1" | head -n 1; }

# A message box is up; on the screen its id is left in $box_window.
wait_box() {  # wait_box TIMEOUT
    if seen_on_screen; then
        box_window=$(e2e_poll "$1" "a message box of process $pid" first_box "$pid")
    else
        e2e_wait_journal "$journal" '^messagebox\t' "$1"
    fi
}

seen_title() {  # the application title
    if seen_on_screen; then
        e2e_poll 5 "the application title of process $pid" screen_app_title "$pid"
    else
        e2e_journal_value "$journal" title
    fi
}

seen_caption() {  # the main window's caption
    if seen_on_screen; then
        xdotool getwindowname "$main_window" 2>/dev/null
    else
        e2e_journal_value "$journal" caption
    fi
}

seen_box_count() {  # how many message boxes there were (on the screen: are)
    if seen_on_screen; then
        screen_boxes "$pid" | grep -c .
    else
        grep -c '^messagebox' "$journal"
    fi
}

# A box of the expected icon, caption and text: on the screen its caption
# shows to a test, and its text where the platform can read it.
check_box() {  # check_box WHAT FLAGS CAPTION TEXT
    if seen_on_screen; then
        check "$1 caption" "$(xdotool getwindowname "$box_window" 2>/dev/null)" "$3"
        if declare -F screen_box_text >/dev/null; then
            check "$1 text" "$(screen_box_text "$3")" "$4"
            not_seen "$1 icon"
        else
            not_seen "$1 icon and text"
        fi
    else
        check "$1" "$(grep '^messagebox' "$journal")" \
            "$(printf 'messagebox\t%s\t%s\t%s' "$2" "$(journal_text "$3")" "$(journal_text "$4")")"
    fi
}

# A text as the journal writes it: backslash, tab and line ends escaped.
journal_text() {  # journal_text TEXT
    local s=${1//\\/\\\\}
    s=${s//$'\t'/\\t}
    s=${s//$'\n'/\\n}
    s=${s//$'\r'/\\r}
    printf '%s' "$s"
}

# A game folder: the launcher (copied, so that its own folder is the game
# folder), Wow.exe and Data.
new_game() {  # new_game NAME [PROGRAM]
    local dir="$E2E_TMP/game-$1" program=${2:-Launcher}
    mkdir -p "$dir/Data"
    cp "$launcher_program" "$dir/$program$program_suffix"
    cp "$game_program" "$dir/Wow.exe"
    echo "$dir"
}

# --- Title and realm list -----------------------------------------------------
# name | Data entries (d:folder f:file) | settings file content ('-' none) |
# program name | expected title | realm list path | host | portal
startup_title_cases=(
  "enGB|d:enGB|-|Launcher|Tolvendrik 3.3.5.12340|Data/enGB/realmlist.wtf|tolvendrik.com|eu"
  "enUS|d:enUS|-|Launcher|Tolvendrik 3.3.5.12340|Data/enUS/realmlist.wtf|tolvendrik.com|us"
  "ENUS keeps its case|d:ENUS|-|Launcher|Tolvendrik 3.3.5.12340|Data/ENUS/realmlist.wtf|tolvendrik.com|us"
  "deDE has no portal|d:deDE|-|Launcher|Tolvendrik 3.3.5.12340|Data/deDE/realmlist.wtf|tolvendrik.com|"
  "only files in Data|f:common.MPQ f:patch.MPQ|-|Launcher|Tolvendrik 3.3.5.12340|realmlist.wtf|tolvendrik.com|"
  "only hidden folders|d:.cache d:.enGB|-|Launcher|Tolvendrik 3.3.5.12340|realmlist.wtf|tolvendrik.com|"
  "empty RealmListURL|d:enGB|[Options]\nRealmListURL=\n|Launcher|Tolvendrik 3.3.5.12340|Data/enGB/realmlist.wtf||eu"
  "keys in other case|d:enGB|[options]\nlaunchertitle=My Realm\nREALMLISTURL=logon.example.org\n|Launcher|My Realm 3.3.5.12340|Data/enGB/realmlist.wtf|logon.example.org|eu"
  "quoted values|d:enGB|[Options]\nLauncherTitle='Quoted Realm'\nRealmListURL=\"logon.quoted.org\"\n|Launcher|Quoted Realm 3.3.5.12340|Data/enGB/realmlist.wtf|logon.quoted.org|eu"
  "settings file is a folder|d:enGB|DIR|Launcher|Tolvendrik 3.3.5.12340|Data/enGB/realmlist.wtf|tolvendrik.com|eu"
  "renamed MyLauncher reads MyLauncher.ini|d:enGB|[Options]\nLauncherTitle=Mine\nRealmListURL=logon.mine.org\n|MyLauncher|Mine 3.3.5.12340|Data/enGB/realmlist.wtf|logon.mine.org|eu"
  "settings with CRLF and no news page|d:enGB|[Options]\r\nRealmListURL=logon.tolvendrik.test\r\nLauncherURL=about:blank\r\n|Launcher|Tolvendrik 3.3.5.12340|Data/enGB/realmlist.wtf|logon.tolvendrik.test|eu"
)

startup_title() {  # startup_title N CASE
    local n=$1 name entries ini program title path host portal dir e wid
    IFS='|' read -r name entries ini program title path host portal <<<"$2"
    dir=$(new_game "$n" "$program")
    for e in $entries; do
        case $e in
            d:*) mkdir -p "$dir/Data/${e#d:}" ;;
            f:*) echo data >"$dir/Data/${e#f:}" ;;
        esac
    done
    case $ini in
        -) ;;
        DIR) mkdir "$dir/$program.ini" ;;
        FIFO) mkfifo "$dir/$program.ini" ;;
        *) printf "$ini" >"$dir/$program.ini" ;;
    esac
    # A decoy: the renamed program must not read Launcher.ini.
    [[ $program != Launcher ]] && printf '[Options]\nLauncherTitle=Wrong\n' >"$dir/Launcher.ini"

    start_launcher "$dir" "$program"
    if wait_shown 60; then
        check "$name: application title" "$(seen_title)" "$title"
        check "$name: window caption" "$(seen_caption)" "$title"
        wid=$(e2e_wait_window_pid "$pid" 15)
        check "$name: title on screen" "$(xdotool getwindowname "$wid" 2>/dev/null)" "$title"
    else
        check "$name: window shown" "no" "yes"
    fi
    check "$name: realm list bytes" "$(od -An -c "$dir/$path" 2>/dev/null)" "$(realm_bytes "$host" "$portal" | od -An -c)"
    check "$name: no message box" "$(seen_box_count)" "0"
    e2e_stop "$pid"
}

# --- Names resolved whatever their letter case ----------------------------------
startup_letter_case() {
    local dir
    dir=$(new_game case)
    mv "$dir/Wow.exe" "$dir/WoW.exe"
    mv "$dir/Data" "$dir/data"
    mkdir -p "$dir/data/enGB"
    printf 'old\r\n' >"$dir/data/enGB/RealmList.WTF"
    printf '[OPTIONS]\nLauncherTitle=Cased\n' >"$dir/LAUNCHER.INI"
    start_launcher "$dir" Launcher
    wait_shown 60 || true
    check "letter case: title" "$(seen_title)" "Cased 3.3.5.12340"
    check "letter case: written over the existing file" "$(od -An -c "$dir/data/enGB/RealmList.WTF")" \
        "$(realm_bytes tolvendrik.com eu | od -An -c)"
    check "letter case: no second file" "$(ls "$dir/data/enGB" | tr '\n' ' ')" "RealmList.WTF "
    e2e_stop "$pid"
}

# --- An incomplete game folder -----------------------------------------------
startup_incomplete() {  # startup_incomplete WHAT
    local broken=$1 dir
    dir=$(new_game "broken-${broken// /-}")
    case $broken in
        "no Wow.exe") rm "$dir/Wow.exe" ;;
        "a folder named Wow.exe") rm "$dir/Wow.exe" && mkdir "$dir/Wow.exe" ;;
        "no Data") rmdir "$dir/Data" ;;
        "a file named Data") rmdir "$dir/Data" && echo x >"$dir/Data" ;;
    esac
    start_launcher "$dir" Launcher
    if wait_box 60; then
        check_box "$broken: message box" 64 "Tolvendrik Launcher" \
            "Tolvendrik Launcher must be in the same folder with WoW.exe"
        e2e_wait_window_name '^Tolvendrik Launcher$' 10 >/dev/null
        check "$broken: still running while the box is open" "$(e2e_alive "$pid")" "yes"
        e2e_answer_box "Tolvendrik Launcher"
        check "$broken: ends once the box is closed" "$(e2e_wait_exit "$pid" 15)" "0"
    else
        check "$broken: message box shown" "no" "yes"
    fi
    if seen_on_screen; then
        # Without a main window the title shows nowhere; that none was
        # shown is the check that is left.
        check "$broken: no main window" "$(screen_main_window "$pid")" ""
        not_seen "$broken: no title composed"
    else
        check "$broken: no title composed" "$(e2e_journal_value "$journal" title)" "World of Warcraft"
    fi
    check "$broken: no realm list" "$(find "$dir" -iname realmlist.wtf | wc -l)" "0"
    e2e_stop "$pid"
}

# --- A read-only realm list --------------------------------------------------
startup_read_only() {
    local dir
    dir=$(new_game readonly)
    mkdir -p "$dir/Data/enGB"
    printf 'set realmlist old.example\r\n' >"$dir/Data/enGB/realmlist.wtf"
    chmod a-w "$dir/Data/enGB/realmlist.wtf"
    start_launcher "$dir" Launcher
    if wait_box 60; then
        check_box "read-only: error box" 16 "Tolvendrik 3.3.5.12340" \
            "File access denied: $(launcher_folder "$dir")Data/enGB/realmlist.wtf."
        e2e_answer_box "Tolvendrik 3.3.5.12340"
        wait_shown 30 && check "read-only: the window opens" yes yes ||
            check "read-only: the window opens" no yes
    else
        check "read-only: error box shown" "no" "yes"
    fi
    check "read-only: file unchanged" "$(cat "$dir/Data/enGB/realmlist.wtf")" "$(printf 'set realmlist old.example\r')"
    e2e_stop "$pid"
}

# --- One copy at a time ----------------------------------------------------------
# That a copy runs on shows only against a later event: another copy that
# ends by itself because this one holds the place.
startup_single_copy() {
    local dir first second third fourth second_journal
    dir=$(new_game single)
    mkdir -p "$dir/Data/enGB"
    check "no copy left from the cases above" "$(pgrep -f "$E2E_TMP/game-" | tr '\n' ' ')" ""
    start_launcher "$dir" Launcher "$dir/first.journal"
    first=$pid
    wait_shown 60 || check "first copy shown" no yes
    check "first copy runs" "$(e2e_alive "$first")" "yes" || cat "$journal" >&2
    printf 'stale\r\n' >"$dir/Data/enGB/realmlist.wtf"
    start_launcher "$dir" Launcher "$dir/second.journal"
    second=$pid
    second_journal=$journal
    check "second copy ends by itself" "$(e2e_wait_exit "$second" 30)" "0"
    check "second copy rewrote the realm list" "$(od -An -c "$dir/Data/enGB/realmlist.wtf")" \
        "$(realm_bytes tolvendrik.com eu | od -An -c)"
    if seen_on_screen; then
        # It shows no window: what it did shows only in the realm list above
        # and in its exit status.
        not_seen "second copy still ran its start-up"
        not_seen "second copy's loop ended"
    else
        check "second copy still ran its start-up" "$(e2e_journal_value "$second_journal" title)" "Tolvendrik 3.3.5.12340"
        check "second copy's loop ended" "$(grep -c '^quit$' "$second_journal")" "1"
    fi
    check "first copy runs on" "$(e2e_alive "$first")" "yes"
    # Gone for good once its status is known: a killed process's other
    # threads may hold the single-instance name a moment after it turned
    # into a zombie.
    kill -9 "$first"
    e2e_wait_exit "$first" 5 >/dev/null
    start_launcher "$dir" Launcher "$dir/third.journal"
    third=$pid
    wait_shown 60 || true
    start_launcher "$dir" Launcher "$dir/fourth.journal"
    fourth=$pid
    check "a copy after the first was killed holds the place" "$(e2e_wait_exit "$fourth" 30)" "0"
    check "a copy after the first was killed runs" "$(e2e_alive "$third")" "yes"
    e2e_stop "$third"
}

run_startup_cases() {
    local n=0 c broken
    for c in "${startup_title_cases[@]}"; do
        n=$((n + 1))
        startup_title "$n" "$c"
    done
    startup_letter_case
    for broken in "no Wow.exe" "a folder named Wow.exe" "no Data" "a file named Data"; do
        startup_incomplete "$broken"
    done
    startup_read_only
    startup_single_copy
}
