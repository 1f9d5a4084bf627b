#!/bin/sh
# Stands in for the desktop's default browser in the end-to-end tests: writes
# each address it is asked to open as one line of the log named first.
#   recording-browser.sh LOG ADDRESS...
log=$1
shift
for address in "$@"; do
    printf '%s\n' "$address" >>"$log"
done
