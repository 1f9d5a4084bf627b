#!/usr/bin/env python3
"""Starts a program and tells when its window reached the screen.

    start_until_mapped.py DIR PROGRAM [ARGS...]

Starts PROGRAM in DIR and waits for the first window mapped on the display's
root after the start (with a window manager: the frame around the program's
window). Prints "PID MS START": the program's process, the milliseconds from
its start to that map, and its start in milliseconds since the epoch (as
date +%s%3N gives them), and leaves the program running. The map is seen as an
event (xev listening on the root), not by polling, so the time is as exact
as the event's delivery and the watch takes no processor time from the
program while it starts.
"""
import os
import subprocess
import sys
import time


def main():
    folder, program = sys.argv[1], sys.argv[2:]
    watch = subprocess.Popen(["xev", "-root", "-event", "substructure"], stdout=subprocess.PIPE,
                             stderr=subprocess.DEVNULL, text=True, bufsize=1)
    # xev says nothing when it starts listening on the root; it is connected
    # and listening well within this.
    time.sleep(0.3)
    started_at = round(time.time() * 1000)
    start = time.monotonic()
    child = subprocess.Popen(program, cwd=folder, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    mapped = None
    for line in watch.stdout:
        if line.startswith("MapNotify"):
            mapped = time.monotonic()
            break
    watch.kill()
    if mapped is None:
        print(f"{child.pid} - {started_at}", flush=True)
        return 1
    print(f"{child.pid} {round((mapped - start) * 1000)} {started_at}", flush=True)
    # The program outlives this script; its caller stops it.
    os._exit(0)


if __name__ == "__main__":
    sys.exit(main())
