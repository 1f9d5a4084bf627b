# Sourced first by the end-to-end scripts. The launcher's single-instance
# name is an abstract socket, and abstract sockets belong to a network
# namespace: a launcher that runs elsewhere on the machine (another test, the
# desktop) would make every launcher of the script a second copy that ends at
# once. Where it can (as root, with unshare), the script therefore runs again
# in a network namespace of its own, whose loopback carries the page server
# and the X display. Set E2E_SHARED_NETWORK=1 to run in place.
if [[ -z ${E2E_SHARED_NETWORK:-} && $(id -u) == 0 ]] && command -v ip >/dev/null && unshare --net true 2>/dev/null; then
    export E2E_SHARED_NETWORK=1
    exec unshare --net bash -c 'ip link set lo up && exec "$0" "$@"' "$0" "$@"
fi
