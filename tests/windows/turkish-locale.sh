# Sourced by the Windows test scripts (bash) before wine-session.sh: a Turkish
# locale, so that Wine's ANSI code page is 1254, the Windows page of the
# launcher's Turkish titles. Compiled into the session's own folder when the
# system has none.
tolv_turkish_locale() {
    local dir=$1
    if ! locale -a 2>/dev/null | grep -qiE '^tr_TR\.utf-?8$'; then
        mkdir -p "$dir/locales"
        localedef -i tr_TR -f UTF-8 "$dir/locales/tr_TR.UTF-8" >/dev/null 2>&1 ||
            { echo "cannot compile the locale tr_TR.UTF-8 (localedef)" >&2; return 1; }
        export LOCPATH=$dir/locales
    fi
    # The shell itself may not see a locale compiled just now: it says so, and
    # only the programs it starts need it.
    { export LANG=tr_TR.UTF-8; unset LC_ALL LC_CTYPE; } 2>/dev/null
}
