# Shared by the release tests: checks that count, the brand files, and a
# run of scripts/release.sh into a folder of the test.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/common.sh" ROOT WORK

root=$(realpath "${1:?repository root}")
work=${2:?work folder}
mkdir -p "$work"
work=$(realpath "$work")
passes=0
failures=0

check() {  # check WHAT COMMAND...
    local what=$1
    shift
    if "$@"; then
        passes=$((passes + 1))
        echo "ok: $what"
    else
        failures=$((failures + 1))
        echo "FAIL: $what" >&2
        return 1
    fi
}
same() { [[ $1 == "$2" ]] || { printf '  expected: %q\n  actual:   %q\n' "$2" "$1" >&2; return 1; }; }
finish() {
    echo "$passes passed, $failures failed"
    [[ $failures -eq 0 ]]
}

# The release runs of a test go to its own dist folder.
release() {  # release DIST [BRAND_FILE]: the script's output in $work/release.log
    local dist=$1
    shift
    TOLV_DIST_DIR=$dist "$root/scripts/release.sh" "$@" >"$work/release.log" 2>&1
}

eversong_brand() {  # eversong_brand FILE
    printf '[Brand]\nName=Eversong Vale\nHost=logon.eversong.example:3724\nVersion=2.1.0\n' >"$1"
}
