#!/usr/bin/env python3
"""Waits until a window's pixel has a colour and tells when.

    wait_pixel.py WINDOW X Y "R G B" TIMEOUT_S

Reads the one pixel at X, Y of WINDOW (an X window id) from the server about
every 2 ms and, once it is R G B, prints the time in milliseconds since the
epoch (as date +%s%3N gives it) and exits 0; exits 1 after TIMEOUT_S. One
pixel costs the server next to nothing, so the watch neither slows the
program it watches nor sees its paint late by a whole screenshot's time.
"""
import ctypes
import sys
import time


def main():
    window, x, y = int(sys.argv[1], 0), int(sys.argv[2]), int(sys.argv[3])
    want = tuple(int(v) for v in sys.argv[4].split())
    deadline = time.monotonic() + float(sys.argv[5])
    xlib = ctypes.CDLL("libX11.so.6")
    xlib.XOpenDisplay.restype = ctypes.c_void_p
    xlib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    xlib.XGetImage.restype = ctypes.c_void_p
    xlib.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                               ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    xlib.XGetPixel.restype = ctypes.c_ulong
    xlib.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    # A read while the window is not viewable fails; Xlib's default handler
    # would end the program for it.
    handler_type = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p, ctypes.c_void_p)
    ignore_errors = handler_type(lambda display, event: 0)
    xlib.XSetErrorHandler.argtypes = [handler_type]
    xlib.XSetErrorHandler(ignore_errors)
    display = xlib.XOpenDisplay(None)
    if not display:
        sys.exit("wait_pixel: no display")
    zpixmap, all_planes = 2, 0xFFFFFFFF
    while time.monotonic() < deadline:
        image = xlib.XGetImage(display, window, x, y, 1, 1, all_planes, zpixmap)
        if image:
            pixel = xlib.XGetPixel(image, 0, 0)  # the image's few bytes are left to the exit
            if ((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF) == want:
                print(round(time.time() * 1000))
                return
        time.sleep(0.002)
    sys.exit(1)


main()
