#!/usr/bin/env bash
# Bad brand files stop the release with a message that names the file, the
# line and the key, and leave dist/ as it was: no partial archive, no sums.
# Usage: bad_brands.sh ROOT WORK
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

# name | brand file body (printf format) | what the message must hold after "<file>"
cases=(
    "missing-name|[Brand]\nHost=logon.example\n|:1: Name: missing"
    "name-25|[Brand]\nName=Abcdefghijklmnopqrstuvwxy\nHost=logon.example\n|:2: Name: 'Abcdefghijklmnopqrstuvwxy' has 25 characters"
    "name-glyph|[Brand]\nHost=logon.example\nName=Snow ☃ Vale\n|:3: Name: the artwork's font (DejaVuSerif-Bold.ttf) has no letter U+2603"
    "ftp-url|[Brand]\nName=Eversong Vale\nHost=logon.example\nSupportURL=ftp://logon.example/help\n|:4: SupportURL: 'ftp://logon.example/help' is not an http or https address"
    "bad-host|[Brand]\nName=Eversong Vale\nHost=logon_example:99999\n|:3: Host: 'logon_example:99999' has no port"
    "patch-url-mirror|[Brand]\nName=Eversong Vale\nHost=logon.example\nPatchKey=RWSbbWxagqv2ipDqQjebcbWoyKDB1V7MtLBFGJXXT8bzeHL6IhOYT43P\nPatchURL=https://p.example/m.json file:///srv/m.json\n|:5: PatchURL: 'file:///srv/m.json' is not an http or https address"
    "patch-key|[Brand]\nName=Eversong Vale\nHost=logon.example\nPatchURL=https://p.example/m.json\nPatchKey=RWSbbWxagqv2ipDq\n|:5: PatchKey: 'RWSbbWxagqv2ipDq' is not a minisign public key"
    "patch-url-alone|[Brand]\nName=Eversong Vale\nHost=logon.example\nPatchURL=https://p.example/m.json\n|:4: PatchURL: given without PatchKey"
)

dist=$work/dist
for entry in "${cases[@]}"; do
    IFS='|' read -r name body expected <<<"$entry"
    file=$work/$name.ini
    printf "$body" >"$file"
    rm -rf "$dist"
    mkdir -p "$dist"
    echo "kept" >"$dist/earlier.txt"
    if release "$dist" "$file"; then
        check_that "$name: the release stops" false
        continue
    fi
    check_that "$name: the message names the file, the line and the key" grep -qF -- "$file$expected" "$work/release.log" ||
        sed 's/^/  | /' "$work/release.log" >&2
    check_that "$name: dist/ holds only what was there" same "$(ls -A "$dist")" "earlier.txt"
done

# A brand file that is not there.
rm -rf "$dist"
if release "$dist" "$work/no-such-brand.ini"; then
    check_that "missing file: the release stops" false
else
    check_that "missing file: the message names the file" grep -qF "$work/no-such-brand.ini: no such brand file" "$work/release.log"
    check_that "missing file: no dist/ is made" test ! -e "$dist"
fi
finish
