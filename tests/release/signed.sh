#!/usr/bin/env bash
# Authenticode signing: with a certificate and its key (a throwaway,
# self-signed one here) the release signs both Windows programs before they
# are packed, and osslsigncode accepts the signatures; the signed programs
# are still what a shipped program must be, and their README.txt no longer
# speaks of SmartScreen's warning. Without a certificate the programs carry
# no signature and README.txt tells how to get past the warning (that such
# archives stay byte for byte the same is reproducible.sh's). Half a pair,
# or a missing file, stops the release before it builds.
# Usage: signed.sh ROOT WORK
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

cert=$work/signing.crt
key=$work/signing.key
openssl req -x509 -newkey rsa:2048 -nodes -sha256 -days 2 -subj "/CN=Tolvendrik Test Signing" \
    -addext "extendedKeyUsage=codeSigning" -keyout "$key" -out "$cert" >/dev/null 2>&1 ||
    { echo "openssl could not make the test certificate" >&2; exit 1; }

version=$(sed -n 's/^project(TolvendrikLauncher VERSION \([0-9.]*\).*/\1/p' "$root/CMakeLists.txt")
base=tolvendrik-launcher-$version

unpack() {  # unpack DIST FOLDER: both Windows archives into FOLDER/x86, FOLDER/x64
    rm -rf "$2"
    mkdir -p "$2/x86" "$2/x64"
    unzip -q "$1/$base-windows-x86.zip" -d "$2/x86" && unzip -q "$1/$base-windows-x64.zip" -d "$2/x64"
}
format_of() { [[ $1 == x86 ]] && echo pei-i386 || echo pei-x86-64; }

# --- Signed ---------------------------------------------------------------------
signed=$work/signed
rm -rf "$signed"
if ! check_that "the release with a certificate runs" \
    env TOLV_SIGN_CERT="$cert" TOLV_SIGN_KEY="$key" TOLV_DIST_DIR="$signed" "$root/scripts/release.sh" \
    >"$work/release.log" 2>&1; then
    cat "$work/release.log"
    finish
    exit
fi
unpack "$signed" "$work/signed-files"
for a in x86 x64; do
    exe=$work/signed-files/$a/Launcher.exe
    check_that "$a: osslsigncode accepts the signature" \
        sh -c "osslsigncode verify -CAfile '$cert' -in '$exe' >'$work/verify-$a.log' 2>&1" ||
        cat "$work/verify-$a.log"
    check_that "$a: the signature's digest is SHA-256" grep -q "Message digest algorithm *: SHA256" "$work/verify-$a.log"
    check_that "$a: signed by the given certificate" grep -q "Tolvendrik Test Signing" "$work/verify-$a.log"
    check_that "$a: still a shipped program by the PE check" \
        "$root/tests/windows/check-pe.sh" --shipped "$exe" "$(format_of $a)"
    check_that "$a: README.txt has no SmartScreen paragraph" \
        sh -c "! grep -q 'Run anyway' '$work/signed-files/$a/README.txt'"
done
check_that "SHA256SUMS holds the signed archives" sh -c "cd '$signed' && sha256sum -c --quiet SHA256SUMS"

# --- Unsigned -------------------------------------------------------------------
unsigned=$work/unsigned
rm -rf "$unsigned"
check_that "the release without a certificate runs" release "$unsigned" || cat "$work/release.log"
unpack "$unsigned" "$work/unsigned-files"
for a in x86 x64; do
    check_that "$a: unsigned, no signature to verify" \
        sh -c "! osslsigncode verify -CAfile '$cert' -in '$work/unsigned-files/$a/Launcher.exe' >/dev/null 2>&1"
    check_that "$a: README.txt tells of SmartScreen's More info and Run anyway" \
        sh -c "grep -q '\"More info\", then \"Run anyway\"' '$work/unsigned-files/$a/README.txt'"
done

# --- Half a pair ------------------------------------------------------------------
for setting in "TOLV_SIGN_CERT=$cert" "TOLV_SIGN_KEY=$key" "TOLV_SIGN_CERT=$work/missing.crt TOLV_SIGN_KEY=$key"; do
    rm -rf "$work/refused"
    # shellcheck disable=SC2086 # the setting is one or two words on purpose
    check_that "refused: $setting" sh -c "! env $setting TOLV_DIST_DIR='$work/refused' '$root/scripts/release.sh' >'$work/refused.log' 2>&1"
    check_that "refused: $setting: it says why" grep -q "TOLV_SIGN\|no such certificate" "$work/refused.log"
    check_that "refused: $setting: nothing written" test ! -e "$work/refused"
done
finish
