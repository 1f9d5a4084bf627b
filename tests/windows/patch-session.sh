# What the Wine tests of the patch update share at their start: the tools
# that serve and sign the lists, a Wine session, and the session's folder
# open to nginx's workers, which run as another user when started by root.
# Sourced; sets $tmp to the session's folder.
for tool in nginx minisign python3; do
    command -v "$tool" >/dev/null || { echo "$tool is missing (scripts/setup-debian.sh installs it)" >&2; exit 1; }
done
source "$(dirname "${BASH_SOURCE[0]}")/wine-session.sh"
tmp=$wine_session_dir
chmod 755 "$tmp"
