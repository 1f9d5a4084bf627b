#!/usr/bin/env bash
# scripts/publish.sh, publishing a patch folder again and again, each result
# read back by the launcher's own checks (patch_manifest verify) and by
# Debian's minisign:
#   - the first publish: version 1, every file once under its hash, paths
#     with blanks and letters of other alphabets as they are;
#   - the second: version 2, a removed file in the delete list, --required,
#     --valid-days;
#   - the third: the delete list carried on for players who skipped one;
#   - the old list served again is refused as a replay;
#   - what is refused leaves the published list as it was: a file that is
#     no key, a path a launcher would refuse, a link;
#   - a key with a password, the password from the environment;
#   - --launchers: the programs of a release kit's dist/ folder (the highest
#     version of each build) stored and offered with the brand's id; a
#     folder of two brands, or of archives named otherwise, is refused.
#
#   publish.sh PATCH_MANIFEST_TOOL
set -euo pipefail

tool=$(realpath "${1:?usage: publish.sh PATCH_MANIFEST_TOOL}")
here=$(cd "$(dirname "$0")" && pwd)
publish=$here/../../../scripts/publish.sh
export TOLV_PATCH_MANIFEST=$tool
unset TOLV_PATCH_KEY_PASSWORD

work=$(mktemp -d "${TMPDIR:-/tmp}/tolv-publish.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
check() {  # check WHAT COMMAND... : the command must succeed
    local what=$1
    shift
    if ! "$@"; then
        echo "FAIL: $what" >&2
        failures=$((failures + 1))
    fi
}
contains() { grep -qF -- "$2" <<<"$1"; }
sha() { local s; s=$(sha256sum <"$1"); echo "${s%% *}"; }

cd "$work"
minisign -G -W -p admin.pub -s admin.key >/dev/null
minisign -G -W -p stranger.pub -s stranger.key >/dev/null
base=https://patches.example.org/wow

mkdir -p patches/Data/enGB "patches/Interface/AddOns/Tolvendrik Ünïcödé" "patches/Data/ruRU"
printf 'patch four' >patches/Data/patch-4.MPQ
printf 'locale four' >"patches/Data/enGB/patch enGB 4.MPQ"
printf 'same bytes' >"patches/Interface/AddOns/Tolvendrik Ünïcödé/Ад's addon.toc"
printf 'same bytes' >"patches/Data/ruRU/патч.MPQ"

# 1. The first publish.
check "first publish" "$publish" --key admin.key --base-url "$base" patches out >publish1.log
verified=$("$tool" verify --key admin.pub out/manifest.json out/manifest.json.minisig) || {
    echo "FAIL: the first list does not verify" >&2
    exit 1
}
check "version 1" contains "$verified" "version 1"
check "not required by default" contains "$verified" "required no"
check "the trusted comment names the version" contains "$verified" "trusted patch list version 1, published"
for path in "Data/patch-4.MPQ" "Data/enGB/patch enGB 4.MPQ" "Interface/AddOns/Tolvendrik Ünïcödé/Ад's addon.toc" \
            "Data/ruRU/патч.MPQ"; do
    s=$(sha "patches/$path")
    size=$(stat -c %s "patches/$path")
    check "listed: $path" contains "$verified" "file $s $size $base/objects/$s $path"
    check "stored under its hash: $path" cmp -s "patches/$path" "out/objects/$s"
done
check "one object per content" test "$(find out/objects -type f | wc -l)" -eq 3
check "four files listed" test "$(grep -c '^file ' <<<"$verified")" -eq 4
check "nothing to delete yet" test "$(grep -c '^delete ' <<<"$verified" || true)" -eq 0
check "Debian's minisign verifies it" minisign -Vq -p admin.pub -m out/manifest.json
expires=$(grep '^expires ' <<<"$verified")
expires=$(date -u -d "${expires#expires }" +%s)
check "expires in 30 days" test $((expires - $(date +%s))) -gt $((29 * 86400))
check "expires in 30 days, not more" test $((expires - $(date +%s))) -le $((30 * 86400))
cp out/manifest.json old.json
cp out/manifest.json.minisig old.json.minisig

# 2. patch-4 retired, patch-5 added, required, valid for a week.
rm patches/Data/patch-4.MPQ
printf 'patch five' >patches/Data/patch-5.MPQ
check "second publish" "$publish" --key admin.key --base-url "$base/" --valid-days 7 --required patches out >publish2.log
verified=$("$tool" verify --key "$(tail -n 1 admin.pub)" out/manifest.json out/manifest.json.minisig)
check "version 2" contains "$verified" "version 2"
check "required" contains "$verified" "required yes"
check "patch-4 to delete" contains "$verified" "delete Data/patch-4.MPQ"
check "patch-5 listed" contains "$verified" " Data/patch-5.MPQ"
check "one slash before objects" contains "$verified" "$base/objects/"
expires=$(grep '^expires ' <<<"$verified")
expires=$(date -u -d "${expires#expires }" +%s)
check "expires in 7 days" test $((expires - $(date +%s))) -le $((7 * 86400))

# 3. Nothing removed: patch-4 stays in the delete list for players who
# skipped the second publish.
check "third publish" "$publish" --key admin.key --base-url "$base" patches out >publish3.log
verified=$("$tool" verify --key admin.pub out/manifest.json out/manifest.json.minisig)
check "version 3" contains "$verified" "version 3"
check "patch-4 still to delete" contains "$verified" "delete Data/patch-4.MPQ"
check "not required again" contains "$verified" "required no"
# A file published again comes off the delete list.
printf 'patch four' >patches/Data/patch-4.MPQ
check "fourth publish" "$publish" --key admin.key --base-url "$base" patches out >publish4.log
verified=$("$tool" verify --key admin.pub out/manifest.json out/manifest.json.minisig)
check "patch-4 back" test "$(grep -c '^delete ' <<<"$verified" || true)" -eq 0

# The first list, served again to a folder that accepted the fourth.
if refused=$("$tool" verify --key admin.pub --last-version 4 old.json old.json.minisig 2>&1); then
    echo "FAIL: an old list was accepted" >&2
    failures=$((failures + 1))
fi
check "the replay is named" contains "$refused" "older than version 4"
if refused=$("$tool" verify --key stranger.pub out/manifest.json out/manifest.json.minisig 2>&1); then
    echo "FAIL: another key was accepted" >&2
    failures=$((failures + 1))
fi
check "another key is named" contains "$refused" "another key"

# 5. The launchers of a release kit's dist/ (archives as scripts/release.sh
# names and fills them; two versions of the Linux one lie there).
mkdir -p kit/w86 kit/w64 kit/lin dist
printf 'exe 32' >kit/w86/Launcher.exe
printf 'exe 64' >kit/w64/Launcher.exe
printf 'elf 1.0.1' >kit/lin/Launcher
python3 - dist kit <<'PY'
import sys, zipfile
dist, kit = sys.argv[1:]
for arch, folder in (("x86", "w86"), ("x64", "w64")):
    with zipfile.ZipFile(f"{dist}/tolvendrik-launcher-1.0.1-windows-{arch}.zip", "w") as z:
        z.write(f"{kit}/{folder}/Launcher.exe", "Launcher.exe")
        z.writestr("Launcher.ini", "[Options]\n")
PY
tar -czf dist/tolvendrik-launcher-1.0.1-linux-x86_64.tar.gz -C kit/lin Launcher
printf 'elf 1.0.0' >kit/lin/Launcher
tar -czf dist/tolvendrik-launcher-1.0.0-linux-x86_64.tar.gz -C kit/lin Launcher
printf 'elf 1.0.1' >kit/lin/Launcher
check "publish with the launchers" "$publish" --key admin.key --base-url "$base" --launchers dist patches out >publish6.log
verified=$("$tool" verify --key admin.pub out/manifest.json out/manifest.json.minisig)
check "the brand is named" contains "$verified" "brand tolvendrik-launcher"
for build in windows-x86:w86/Launcher.exe windows-x64:w64/Launcher.exe linux-x86_64:lin/Launcher; do
    s=$(sha "kit/${build#*:}")
    check "the launcher for ${build%%:*}" contains "$verified" \
        "launcher ${build%%:*} 1.0.1 $s $(stat -c %s "kit/${build#*:}") $base/objects/$s"
    check "stored under its hash: ${build%%:*}" cmp -s "kit/${build#*:}" "out/objects/$s"
done
check "the patch files stay listed" contains "$verified" " Data/patch-5.MPQ"
check "the summary names them" contains "$(cat publish6.log)" "the launcher 1.0.1 for linux-x86_64"
check "the next publish without them offers none" "$publish" --key admin.key --base-url "$base" patches out >publish7.log
check "no launchers then" test "$(grep -c '^launcher \|^brand ' <(
    "$tool" verify --key admin.pub out/manifest.json out/manifest.json.minisig) || true)" -eq 0

# What is refused leaves the published list as it was.
cp out/manifest.json before.json
refuse() {  # refuse WHAT EXPECTED_MESSAGE ARGUMENTS...
    local what=$1 expected=$2 output
    shift 2
    if output=$("$publish" "$@" 2>&1); then
        echo "FAIL: $what was published" >&2
        failures=$((failures + 1))
    fi
    check "$what: says why ($output)" contains "$output" "$expected"
    check "$what: the list is unchanged" cmp -s before.json out/manifest.json
    check "$what: the signature still matches" minisign -Vq -p admin.pub -m out/manifest.json
}
refuse "a public key as the secret key" "not a minisign secret key" --key admin.pub --base-url "$base" patches out
printf 'untrusted comment: x\nRWQAAAAA\n' >short.key
refuse "a cut secret key" "not a minisign secret key" --key short.key --base-url "$base" patches out
{ echo 'untrusted comment: x'; printf 'RWQAAEIy%0200d\n' 0; } >garbage.key
refuse "a damaged secret key" "minisign could not sign" --key garbage.key --base-url "$base" patches out
refuse "a missing key" "no such secret key" --key none.key --base-url "$base" patches out
refuse "a file:// base" "not an http:// or https:// address" --key admin.key --base-url file:///srv patches out
refuse "bad days" "valid-days" --key admin.key --base-url "$base" --valid-days 0 patches out
refuse "a published folder inside the patch folder" "inside" --key admin.key --base-url "$base" patches patches/out
check "nothing made inside the patch folder" test ! -e patches/out

printf 'x' >patches/Data/CON.MPQ
refuse "a Windows device name" "names a Windows device" --key admin.key --base-url "$base" patches out
rm patches/Data/CON.MPQ
printf 'x' >'patches/Data/a "quoted" name'
refuse "a quote in a name" "Windows forbids" --key admin.key --base-url "$base" patches out
rm 'patches/Data/a "quoted" name'
printf 'x' >patches/Data/PATCH-5.mpq
refuse "two names for one file on Windows" "differ only in letter case" --key admin.key --base-url "$base" patches out
rm patches/Data/PATCH-5.mpq
cp -r dist dist-two
cp dist/tolvendrik-launcher-1.0.1-windows-x86.zip dist-two/eversong-vale-launcher-2.0.0-windows-x86.zip
refuse "launchers of two brands" "two brands" --key admin.key --base-url "$base" --launchers dist-two patches out
mkdir -p dist-odd && cp dist/tolvendrik-launcher-1.0.1-windows-x64.zip dist-odd/launcher-latest-windows-x64.zip
refuse "an archive named otherwise" "not named as the release kit" --key admin.key --base-url "$base" --launchers dist-odd patches out
mkdir -p dist-empty
refuse "a dist/ without archives" "no archive" --key admin.key --base-url "$base" --launchers dist-empty patches out
refuse "no dist/" "no such folder" --key admin.key --base-url "$base" --launchers none patches out
ln -s /etc/passwd patches/Data/passwd
refuse "a link" "symbolic link" --key admin.key --base-url "$base" patches out
rm patches/Data/passwd

# A key with a password (the committed test key; unlocking it takes minisign
# a few seconds, so it is done once): the password from the environment.
keys=$here/../../../launcher/patches/tests/keys
TOLV_PATCH_KEY_PASSWORD=test-only check "a password from the environment" \
    "$publish" --key "$keys/locked.key" --base-url "$base" patches locked-out >publish5.log
check "signed with the locked key" minisign -Vq -p "$keys/locked.pub" -m locked-out/manifest.json

if [ "$failures" -ne 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "publish: every check passed"
