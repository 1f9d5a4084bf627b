#!/usr/bin/env bash
# Brand names in the alphabets the launcher draws, and values holding what
# CMake, the compilers, the resource compiler, the command line or the
# settings file could take for their own (";", "]==]", quotes, a leading
# "--", a ";" in the brand file's path): one table, each brand through
# scripts/release.sh. A brand that builds gives archives named by its
# file-name part, a right SHA256SUMS, the name's real letters in the version
# resource and in --version, its capitals in the artwork, and its values in
# the settings file; one that cannot is refused with the file, the line and
# the key, and dist/ stays as it was.
#
# All brand files are called server.ini, so the release builds them one
# after the other in one tree (build/release/brand-server), rebuilding only
# what the brand changes. The first release goes into a dist/ that an older
# run left broken: an archive whose name starts with "-" and no SHA256SUMS.
# Usage: brand_names.sh ROOT WORK
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

builds=${TOLV_RELEASE_BUILD_DIR:-$root/build/release}
version=$(sed -n 's/^project(TolvendrikLauncher VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
long_url=http://logon.example/$(printf 'a%.0s' {1..2040})

# case | folder of server.ini | its body (printf %b) | the name as the launcher
# has it | the archives' name part, or "!" and what the refusal says after the
# file's path | the wordmark's capitals | LauncherTitle as Launcher.ini holds it
cases=(
    "solen|solen|[Brand]\nName=Şölen\nHost=logon.solen.example\n|Şölen|solen|ŞÖLEN|Şölen"
    "agri|agri|[Brand]\nName=Ağrı Dağı\nHost=logon.agri.example\n|Ağrı Dağı|agri-dagi|AĞRI DAĞI|Ağrı Dağı"
    "semicolon|rock|[Brand]\nName=Rock;Roll\nHost=rock.example\n|Rock;Roll|rock-roll|ROCK;ROLL|Rock;Roll"
    "option|evil|[Brand]\nName=Good;--name;Evil\nHost=good.example\n|Good;--name;Evil|good-name-evil|GOOD;--NAME;EVIL|Good;--name;Evil"
    "brackets|brackets|[Brand]\nName=Close ]==] Now\nHost=close.example\nLauncherURL=http://close.example/news]==]?a=1\n|Close ]==] Now|close-now|CLOSE ]==] NOW|Close ]==] Now"
    "quotes|quotes|[Brand]\nName='\"Quoted\"'\nHost=quoted.example\n|\"Quoted\"|quoted|\"QUOTED\"|\"\"Quoted\"\""
    "path|a;b c|[Brand]\nName=Tavern Brawl\nHost=tavern.example\n|Tavern Brawl|tavern-brawl|TAVERN BRAWL|Tavern Brawl"
    "long-url|long-url|[Brand]\nName=Eversong Vale\nHost=logon.example\nSupportURL=$long_url\n||!:4: SupportURL: the address has ${#long_url} characters; the launcher reads at most 2047||"
    "not-1254|omega|[Brand]\nName=Ωmega Hall\nHost=logon.example\n||!:2: Name: the character U+03A9 cannot be shown by the launcher (code page 1254)||"
)

dist=$work/dist
rm -rf "$dist" "$work/cases"
mkdir -p "$dist"
echo "old" >"$dist/-len-launcher-$version-windows-x86.zip"

# dist/ as it stands: each file's name and checksum.
dist_state() { (cd "$dist" && for f in * .[!.]*; do [ -f "$f" ] && printf '%s %s\n' "$(sha256sum <"$f" | cut -c1-16)" "$f"; done); }

for entry in "${cases[@]}"; do
    IFS='|' read -r case folder body name outcome wordmark title <<<"$entry"
    echo "--- $case"
    file=$work/cases/$folder/server.ini
    mkdir -p "$(dirname "$file")"
    printf '%b' "$body" >"$file"
    before=$(dist_state)
    if [[ $outcome == '!'* ]]; then
        if release "$dist" "$file"; then
            check_that "$case: the release stops" false
            continue
        fi
        check_that "$case: the message names the file, the line and the key" grep -qF -- "$file${outcome#!}" "$work/release.log" ||
            sed 's/^/  | /' "$work/release.log" | cut -c1-200 >&2
        check_that "$case: dist/ is as it was" same "$(dist_state)" "$before"
        continue
    fi

    if ! check_that "$case: the release runs" release "$dist" "$file"; then
        tail -n 30 "$work/release.log"
        continue
    fi
    base=$outcome-launcher-$version
    for archive in "$base-windows-x86.zip" "$base-windows-x64.zip" "$base-linux-x86_64.tar.gz"; do
        check_that "$case: $archive is in dist/" test -f "$dist/$archive"
    done
    check_that "$case: SHA256SUMS holds every archive in dist/, and rightly" sh -c \
        "cd \"\$1\" && [ \$(ls -A | grep -cE '\\.(zip|tar\\.gz)\$') -eq \$(wc -l <SHA256SUMS) ] && sha256sum -c --quiet SHA256SUMS" \
        - "$dist"

    unpacked=$work/unpacked/$case
    rm -rf "$unpacked"
    mkdir -p "$unpacked"/{x86,x64,linux}
    unzip -q "$dist/$base-windows-x86.zip" -d "$unpacked/x86"
    unzip -q "$dist/$base-windows-x64.zip" -d "$unpacked/x64"
    tar -xzf "$dist/$base-linux-x86_64.tar.gz" -C "$unpacked/linux"
    for a in x86 x64; do
        check_that "$case: $a: exiftool: product name" \
            same "$(exiftool -s3 -ProductName "$unpacked/$a/Launcher.exe")" "$name Launcher"
        check_that "$case: $a: exiftool: company" same "$(exiftool -s3 -CompanyName "$unpacked/$a/Launcher.exe")" "$name"
    done
    check_that "$case: --version in UTF-8" \
        same "$(HOME=$work/home "$unpacked/linux/Launcher" --version)" "$name Launcher $version"
    check_that "$case: Launcher.ini's title, in code page 1254" \
        same "$(grep -a '^LauncherTitle=' "$unpacked/x64/Launcher.ini" | tr -d '\r' | iconv -f CP1254 -t UTF-8)" \
        "LauncherTitle=$title"
    url=$(printf '%b' "$body" | sed -n 's/^LauncherURL=//p')
    if [[ -n $url ]]; then
        check_that "$case: Launcher.ini holds the page as written" grep -qxF "LauncherURL=$url"$'\r' "$unpacked/x64/Launcher.ini"
    fi

    # The artwork is drawn in capitals: the brand's is the one painted for
    # the name in capitals (a letter left small would change the wordmark).
    capitals=$work/capitals/$case
    rm -rf "$capitals"
    "$builds/host-tools/host-make_artwork/make_artwork" --name "$wordmark" --out "$capitals" >/dev/null
    painted=$builds/brand-server/linux-release/brand/ui/artwork/generated
    check_that "$case: the wordmark reads $wordmark" cmp "$painted/background.jpg" "$capitals/background.jpg"
    cp "$painted/preview.png" "$work/preview-$case.png"
    echo "  preview: $work/preview-$case.png"
done
check_that "the archive an older run left in dist/ is still there" test -f "$dist/-len-launcher-$version-windows-x86.zip"
finish
