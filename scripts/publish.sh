#!/usr/bin/env bash
# Publishes the server's patch files for the launchers to fetch:
#
#   scripts/publish.sh --key SECRET_KEY --base-url URL [--valid-days N] [--required]
#                      [--launchers DIST] PATCH_FOLDER OUT_FOLDER
#
# PATCH_FOLDER is laid out like the game folder (Data/patch-4.MPQ,
# Data/enGB/patch-enGB-4.MPQ, ...) and holds every file the players' game
# folders should get from the server. Writes into OUT_FOLDER:
#
#   manifest.json          the list: version, expiry, each file's path, size,
#                          SHA-256 and address, the files to delete
#   manifest.json.minisig  its signature, made by minisign -S with SECRET_KEY
#   objects/<sha256>       each file's content, once, under its hash
#
# With --launchers, DIST is the release kit's dist/ folder
# (scripts/release.sh): the program of each archive there (Launcher.exe of
# <id>-<version>-windows-x86.zip and -windows-x64.zip, Launcher of
# -linux-x86_64.tar.gz; the highest version of each where several lie
# there) is stored under objects/<sha256> too, and the list offers it, with
# its version, to the launchers of that brand (<id>, the brand's application
# id, which the list names), for each to update itself.
#
# Upload OUT_FOLDER as it is to the web server behind URL (and to each
# mirror). The version is the one of OUT_FOLDER's previous manifest.json
# plus one, so keep OUT_FOLDER between publishes. The delete list holds the
# files of earlier publishes that PATCH_FOLDER no longer has; files never
# published are never touched on the players' side. The list expires after
# N days (default 30): publish again before then, or launchers stop
# installing from it.
#
# The secret key's password: minisign asks for it, or it comes from the
# environment variable TOLV_PATCH_KEY_PASSWORD (fed to minisign on its
# standard input, never on a command line). A key made with `minisign -G -W`
# has none.
#
# The list is written by patch_manifest (tools/patches), built from the
# launcher's own patch core, which refuses any path a launcher would refuse.
# It is built into build/patch-tools on first use; TOLV_PATCH_MANIFEST may
# name one already built. A run that fails leaves manifest.json and its
# signature as they were.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
fail() { echo "publish: $*" >&2; exit 1; }
usage="usage: scripts/publish.sh --key SECRET_KEY --base-url URL [--valid-days N] [--required] [--launchers DIST] PATCH_FOLDER OUT_FOLDER"

key= base_url= valid_days=30 required=() launchers=
positional=()
while [ $# -gt 0 ]; do
    case $1 in
        --key) [ $# -ge 2 ] || fail "$usage"; key=$2; shift 2 ;;
        --base-url) [ $# -ge 2 ] || fail "$usage"; base_url=$2; shift 2 ;;
        --valid-days) [ $# -ge 2 ] || fail "$usage"; valid_days=$2; shift 2 ;;
        --required) required=(--required); shift ;;
        --launchers) [ $# -ge 2 ] || fail "$usage"; launchers=$2; shift 2 ;;
        --) shift; positional+=("$@"); break ;;
        -*) fail "unknown option $1; $usage" ;;
        *) positional+=("$1"); shift ;;
    esac
done
[ ${#positional[@]} -eq 2 ] && [ -n "$key" ] && [ -n "$base_url" ] || fail "$usage"
patch_folder=${positional[0]}
out=${positional[1]}

[ -f "$key" ] && [ -r "$key" ] || fail "$key: no such secret key file (or it cannot be read)"
# Two lines: a comment and the key, far longer than a public key's line.
head -n 1 "$key" | grep -q '^untrusted comment:' && [ "$(wc -l <"$key")" -eq 2 ] &&
    [ "$(sed -n 2p "$key" | wc -c)" -gt 100 ] ||
    fail "$key: not a minisign secret key (make one with: minisign -G -p patches.pub -s patches.key)"
[ -d "$patch_folder" ] || fail "$patch_folder: no such folder"
[ -z "$launchers" ] || [ -d "$launchers" ] || fail "--launchers: $launchers: no such folder (the release kit's dist/)"
# The published folder inside the patch folder would publish itself.
case $(realpath -m "$out")/ in
    "$(realpath "$patch_folder")"/*) fail "$out is inside $patch_folder; publish to a folder outside it" ;;
esac
command -v minisign >/dev/null || fail "minisign is missing (apt-get install minisign)"
case $base_url in
    http://?* | https://?*) ;;
    *) fail "--base-url: '$base_url' is not an http:// or https:// address" ;;
esac

tool=${TOLV_PATCH_MANIFEST:-}
if [ -z "$tool" ]; then
    tools_build=$root/build/patch-tools
    mkdir -p "$root/build"
    if ! { cmake -S "$root/tools/patches" -B "$tools_build" -DCMAKE_BUILD_TYPE=Release &&
           cmake --build "$tools_build" --target patch_manifest; } >"$tools_build.log" 2>&1; then
        fail "could not build the list writer (the log is in $tools_build.log)"
    fi
    tool=$tools_build/patch_manifest
fi

# Links would publish what they point at, or break on the players' side.
links=$(cd "$patch_folder" && find . -type l -print -quit)
[ -z "$links" ] || fail "$patch_folder: '${links#./}' is a symbolic link; publish plain files only"

mkdir -p "$out/objects"
work=$(mktemp -d "$out/.publish.XXXXXX")
trap 'rm -rf "$work"' EXIT

# Each file once under its hash; then its record for the list writer: hash,
# size and path, each ending in a zero byte, so any path passes unchanged.
records=$work/records
: >"$records"
count=0
while IFS= read -r -d '' path; do
    path=${path#./}
    file=$patch_folder/$path
    sha=$(sha256sum <"$file")
    sha=${sha%% *}
    size=$(stat -c %s -- "$file")
    if [ ! -f "$out/objects/$sha" ]; then
        cp -- "$file" "$work/object"
        mv -- "$work/object" "$out/objects/$sha"
    fi
    printf '%s\0%s\0%s\0' "$sha" "$size" "$path" >>"$records"
    count=$((count + 1))
done < <(cd "$patch_folder" && find . -type f -print0 | LC_ALL=C sort -z)

# The launchers of the release kit. Its archives are named
# <application id>-<version>-<build>.<zip or tar.gz> (scripts/release.sh:
# base=$brand_name-launcher-$brand_version, the application id being the
# brand's name part and "-launcher").
launcher_args=()
if [ -n "$launchers" ]; then
    brand=
    for build in windows-x86 windows-x64 linux-x86_64; do
        best= best_version=
        for archive in "$launchers"/*-"$build".zip "$launchers"/*-"$build".tar.gz; do
            [ -f "$archive" ] || continue
            name=$(basename -- "$archive")
            name=${name%.zip}
            name=${name%.tar.gz}
            name=${name%-"$build"}
            version=${name##*-}
            id=${name%-*}
            printf '%s' "$version" | grep -Eqx '[0-9]+(\.[0-9]+){0,3}' && [ -n "$id" ] && [ "$id" != "$name" ] ||
                fail "--launchers: $archive is not named as the release kit names its archives (<id>-<version>-$build)"
            [ -z "$brand" ] || [ "$brand" = "$id" ] ||
                fail "--launchers: $launchers holds archives of two brands ($brand and $id); publish one brand's"
            brand=$id
            if [ -z "$best" ] || [ "$(printf '%s\n%s\n' "$best_version" "$version" | sort -V | tail -n 1)" = "$version" ]; then
                best=$archive best_version=$version
            fi
        done
        [ -n "$best" ] || continue
        case $build in
            windows-*) program=Launcher.exe ;;
            *) program=Launcher ;;
        esac
        case $best in
            *.zip) python3 -c 'import sys, zipfile; sys.stdout.buffer.write(zipfile.ZipFile(sys.argv[1]).read(sys.argv[2]))' \
                       "$best" "$program" >"$work/launcher" 2>/dev/null ;;
            *) tar -xzOf "$best" -- "$program" >"$work/launcher" 2>/dev/null ;;
        esac || fail "--launchers: $best holds no $program"
        sha=$(sha256sum <"$work/launcher")
        sha=${sha%% *}
        size=$(stat -c %s -- "$work/launcher")
        [ -f "$out/objects/$sha" ] || mv -- "$work/launcher" "$out/objects/$sha"
        launcher_args+=(--launcher "$build" "$best_version" "$sha" "$size")
    done
    [ ${#launcher_args[@]} -gt 0 ] || fail "--launchers: $launchers holds no archive of the release kit"
    launcher_args=(--brand "$brand" "${launcher_args[@]}")
fi

summary=$("$tool" write --base-url "$base_url" --valid-days "$valid_days" "${required[@]}" \
                       "${launcher_args[@]}" --previous "$out/manifest.json" --out "$work/manifest.json" <"$records") ||
    fail "the list was not written (the line above says why)"
version=${summary#version }
version=${version%%,*}

# The trusted comment is signed with the list: the version and the time.
comment="patch list version $version, published $(date -u +%Y-%m-%dT%H:%M:%SZ)"
sign=(minisign -S -s "$key" -m "$work/manifest.json" -x "$work/manifest.json.minisig" -t "$comment")
if [ -n "${TOLV_PATCH_KEY_PASSWORD+set}" ]; then
    printf '%s\n' "$TOLV_PATCH_KEY_PASSWORD" | "${sign[@]}" >"$work/sign.log" 2>&1 ||
        fail "minisign could not sign with $key: $(tail -n 1 "$work/sign.log")"
else
    # minisign asks for a password on the terminal, when the key has one.
    "${sign[@]}" || fail "minisign could not sign with $key (the lines above say why)"
fi

# The signature first: a launcher that fetches between the two renames
# finds a pair that does not match and keeps its files until the next try.
mv -- "$work/manifest.json.minisig" "$out/manifest.json.minisig"
mv -- "$work/manifest.json" "$out/manifest.json"
echo "Published $summary ($count files read from $patch_folder)."
echo "Upload $out to ${base_url%/}/ (and to each mirror)."
