# Sourced by the Windows test scripts (bash) before wine-session.sh: the
# locales that give Wine's programs the ANSI code page a test needs (Wine
# takes it from LANG: tr_TR gives 1254, the Windows page of the launcher's
# Turkish titles). A locale the system lacks is compiled into a folder of
# the caller's, once, and found through LOCPATH.

# Compiles the UTF-8 locale LOCALE (like ru_RU) into DIR/locales unless it
# is there from an earlier run, and points LOCPATH there. LOCPATH hides the
# system's own locales: a caller that needs several compiles them all.
tolv_compile_locale() {  # tolv_compile_locale LOCALE DIR
    local name=$1 dir=$2
    if [ ! -f "$dir/locales/$name.UTF-8/LC_CTYPE" ]; then
        mkdir -p "$dir/locales"
        localedef -i "$name" -f UTF-8 "$dir/locales/$name.UTF-8" >/dev/null 2>&1 ||
            { echo "cannot compile the locale $name.UTF-8 (localedef)" >&2; return 1; }
    fi
    export LOCPATH=$dir/locales
}

# Makes the UTF-8 locale LOCALE available: the system's, else compiled.
tolv_locale_available() {  # tolv_locale_available LOCALE DIR
    locale -a 2>/dev/null | grep -qiE "^${1}\.utf-?8$" && return 0
    tolv_compile_locale "$1" "$2"
}

tolv_turkish_locale() {
    tolv_locale_available tr_TR "$1" || return 1
    # The shell itself may not see a locale compiled just now: it says so, and
    # only the programs it starts need it.
    { export LANG=tr_TR.UTF-8; unset LC_ALL LC_CTYPE; } 2>/dev/null
}
