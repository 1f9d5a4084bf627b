/* Prints every top-level window that gets mapped on the display, as the X
 * server reports it, with the process that owns it:
 *
 *   map WINDOW PID WIDTH HEIGHT
 *
 * PID is the window's _NET_WM_PID (0 when it has none). A line "ready" comes
 * first, once the watch is in place. Polling a window list would miss a
 * window that is shown and hidden again within a fraction of a second; map
 * events are not missed.
 *
 * The root window's substructure events announce every new top-level window
 * (CreateNotify). Each one is then watched itself (StructureNotifyMask), so
 * its own MapNotify arrives even after the window manager has moved it into
 * a frame. A window that was mapped before the watch reached it is found by
 * its map state; its _NET_WM_PID is read when it is set (PropertyNotify) and
 * kept, so a window that is gone by the time of the report is still known.
 *
 * Usage: map_watch [SECONDS]   (runs until killed, or for SECONDS)
 */
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/select.h>
#include <time.h>

#define MAX_WINDOWS 65536

static struct {
    Window window;
    unsigned long pid;
    int reported;
} known[MAX_WINDOWS];
static int knownCount;

static int IgnoreErrors(Display* display, XErrorEvent* error)
{
    (void)display;
    (void)error;
    return 0; /* windows may vanish at any moment */
}

static int Find(Window window)
{
    for (int i = 0; i < knownCount; ++i)
        if (known[i].window == window) return i;
    return -1;
}

static unsigned long ReadPid(Display* display, Window window, Atom pidAtom)
{
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = NULL;
    unsigned long pid = 0;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != NULL && format == 32 && count == 1)
        pid = *(unsigned long*)data;
    if (data) XFree(data);
    return pid;
}

static void Report(Display* display, int i, Atom pidAtom)
{
    if (known[i].reported) return;
    known[i].reported = 1;
    if (known[i].pid == 0) known[i].pid = ReadPid(display, known[i].window, pidAtom);
    XWindowAttributes attributes;
    int width = 0, height = 0;
    if (XGetWindowAttributes(display, known[i].window, &attributes)) {
        width = attributes.width;
        height = attributes.height;
    }
    printf("map 0x%lx %lu %d %d\n", known[i].window, known[i].pid, width, height);
    fflush(stdout);
}

static void Watch(Display* display, Window window, Atom pidAtom)
{
    if (Find(window) >= 0 || knownCount == MAX_WINDOWS) return;
    int i = knownCount++;
    known[i].window = window;
    known[i].pid = 0;
    known[i].reported = 0;
    /* First the watch, then the look: whatever happens in between is
     * reported by the one or found by the other. */
    XSelectInput(display, window, StructureNotifyMask | PropertyChangeMask);
    known[i].pid = ReadPid(display, window, pidAtom);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(display, window, &attributes) && attributes.map_state != IsUnmapped)
        Report(display, i, pidAtom);
}

int main(int argc, char** argv)
{
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "map_watch: cannot open the display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreErrors);
    const time_t end = argc > 1 ? time(NULL) + atoi(argv[1]) : 0;
    Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Window root = DefaultRootWindow(display);
    XSelectInput(display, root, SubstructureNotifyMask);
    /* The windows that exist already (the window manager's frames hold the
     * clients: look one level down as well). */
    Window parent, *children = NULL;
    unsigned int count = 0;
    if (XQueryTree(display, root, &root, &parent, &children, &count)) {
        for (unsigned int i = 0; i < count; ++i) {
            Watch(display, children[i], pidAtom);
            Window* inner = NULL;
            unsigned int innerCount = 0;
            Window r, p;
            if (XQueryTree(display, children[i], &r, &p, &inner, &innerCount)) {
                for (unsigned int j = 0; j < innerCount; ++j) Watch(display, inner[j], pidAtom);
                if (inner) XFree(inner);
            }
        }
        if (children) XFree(children);
    }
    XSync(display, False);
    printf("ready\n");
    fflush(stdout);

    const int fd = ConnectionNumber(display);
    for (;;) {
        while (XPending(display)) {
            XEvent event;
            XNextEvent(display, &event);
            int i;
            switch (event.type) {
            case CreateNotify: Watch(display, event.xcreatewindow.window, pidAtom); break;
            case MapNotify:
                Watch(display, event.xmap.window, pidAtom);
                if ((i = Find(event.xmap.window)) >= 0) Report(display, i, pidAtom);
                break;
            case UnmapNotify:
                /* A later map of the same window is reported again. */
                if ((i = Find(event.xunmap.window)) >= 0) known[i].reported = 0;
                break;
            case PropertyNotify:
                if (event.xproperty.atom == pidAtom && (i = Find(event.xproperty.window)) >= 0)
                    known[i].pid = ReadPid(display, known[i].window, pidAtom);
                break;
            default: break;
            }
        }
        if (end != 0 && time(NULL) >= end) return 0;
        fd_set readable;
        FD_ZERO(&readable);
        FD_SET(fd, &readable);
        struct timeval wait = {0, 200000};
        select(fd + 1, &readable, NULL, NULL, &wait);
    }
}
