# Shared by the release tests: the harness's checks, the brand files, and a
# run of scripts/release.sh into a folder of the test.
#
#   source "$(dirname "${BASH_SOURCE[0]}")/common.sh" ROOT WORK

root=$(realpath "${1:?repository root}")
work=${2:?work folder}
mkdir -p "$work"
work=$(realpath "$work")
# The checks and their count are the end-to-end harness's (check_that,
# e2e_summary).
source "$root/tests/e2e/lib.sh"
same() { [[ $1 == "$2" ]] || { printf '  expected: %q\n  actual:   %q\n' "$2" "$1" >&2; return 1; }; }
finish() { e2e_summary; }

# The release runs of a test go to its own dist folder.
release() {  # release DIST [BRAND_FILE]: the script's output in $work/release.log
    local dist=$1
    shift
    TOLV_DIST_DIR=$dist "$root/scripts/release.sh" "$@" >"$work/release.log" 2>&1
}

# The release without a brand file into $work/dist; sets dist, version (the
# project's) and base (the archives' names up to the platform). A release
# that fails ends the test, with its log.
builtin_release() {
    dist=$work/dist
    rm -rf "$dist"
    if ! check_that "the release runs" release "$dist"; then
        cat "$work/release.log"
        finish
        exit
    fi
    version=$(sed -n 's/^project(TolvendrikLauncher VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
    base=tolvendrik-launcher-$version
}

eversong_brand() {  # eversong_brand FILE
    printf '[Brand]\nName=Eversong Vale\nHost=logon.eversong.example:3724\nVersion=2.1.0\n' >"$1"
}

# Away from the news panel and the title text, the window is the committed
# background: the foot with the wordmark and the runes. Takes a screenshot and
# compares the foot of the window WID.
committed_artwork_on_screen() {  # committed_artwork_on_screen WID
    local left top w h distance
    convert "$root/ui/artwork/generated/background.jpg" -crop "300x40+330+593" +repage "$work/foot-committed.png"
    read -r left top w h <<<"$(e2e_window_geometry "$1")" || return
    e2e_screenshot "$work/window.png" || return
    convert "$work/window.png" -crop "300x40+$((left + 330))+$((top + 593))" +repage "$work/foot.png"
    distance=$(compare -metric RMSE "$work/foot.png" "$work/foot-committed.png" null: 2>&1 | sed 's/ .*//')
    echo "  distance of the foot to the committed artwork: $distance"
    awk -v d="$distance" 'BEGIN { exit !(d < 1500) }'
}
