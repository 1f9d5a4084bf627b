#!/bin/sh
# Checks the includes of the C and C++ sources against the layers:
#
#   app         the program entry; may include every layer
#   ui          the main window; may include launcher, components, forms, platform
#   launcher    the launcher core; may include components, forms, platform
#   components  may include forms, platform
#   forms       may include platform
#   platform    the operating system; includes no other layer
#
# A layer never includes a higher one, nor tools/, tests/, bench/ or fuzz/.
# The system's window and shell headers (GTK, GDK, WebKit, X11, Windows,
# COM) stand only inside platform/, whose own tests are there too. Outside
# the layers, tools/ (build-time programs), tests/ and bench/ (which drive
# and measure the platform layer from outside) may include them; fuzz/ may
# not. Resource scripts (.rc) are no C++ and are not checked.
#
#   check_layers.sh <source folder>
# Prints every offending include and fails when there is one.
set -eu

root=${1:?usage: check_layers.sh <source folder>}
cd "$root"

# Headers of the system's windowing, browser and shell interfaces.
system_headers='^(gtk/|gdk/|gdkx[.]h|webkit2/|webkit/|JavaScriptCore/|jsc/|X11/|windows[.]h|winsock2?[.]h|ws2tcpip[.]h|objbase[.]h|ole2[.]h|oleauto[.]h|olectl[.]h|exdisp[.]h|exdispid[.]h|mshtml|docobj[.]h|shellapi[.]h|shlobj[.]h|shlwapi[.]h|unknwn[.]h|win[a-z]*[.]h|commctrl[.]h)'

find platform forms components launcher ui app tools tests bench fuzz -type f \
    \( -name '*.c' -o -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.inc' \) 2>/dev/null |
    sort | xargs awk -v system_headers="$system_headers" '
    BEGIN {
        split("platform forms components launcher ui app", layers, " ")
        for (i = 1; i <= 6; ++i) rank[layers[i]] = i
        split("tools tests bench fuzz", others, " ")
        for (i = 1; i <= 4; ++i) outside[others[i]] = 1
        # Where the system headers may stand.
        mayUseSystem["platform"] = mayUseSystem["tools"] = mayUseSystem["tests"] = mayUseSystem["bench"] = 1
    }
    FNR == 1 { ++files; top = FILENAME; sub(/\/.*/, "", top) }
    /^[ \t]*#[ \t]*include[ \t]*</ {
        header = $0
        sub(/^[^<]*</, "", header)
        sub(/>.*/, "", header)
        if (!(top in mayUseSystem) && header ~ system_headers) {
            print FILENAME ":" FNR ": <" header "> outside platform/"
            ++faults
        }
    }
    /^[ \t]*#[ \t]*include[ \t]*"[a-z_]+\// {
        if (!(top in rank)) next
        folder = $0
        sub(/^[^"]*"/, "", folder)
        sub(/\/.*/, "", folder)
        if (folder in outside) {
            print FILENAME ":" FNR ": includes " folder "/, which is outside the program'"'"'s layers"
            ++faults
        } else if ((folder in rank) && rank[folder] > rank[top]) {
            print FILENAME ":" FNR ": " top "/ includes the higher layer " folder "/"
            ++faults
        }
    }
    END {
        if (faults) {
            print faults " include(s) break the layers"
            exit 1
        }
        print "layers: " files " sources, every include goes downwards"
    }'
