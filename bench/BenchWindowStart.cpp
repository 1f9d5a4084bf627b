// Measures a GUI program's start: the time from starting it to its first
// window being mapped on the X display, and its peak memory.
//
//   bench_window_start [--runs N] [--settle SECONDS] -- PROGRAM ARGS...
//
// Each run starts the program, waits for a window carrying its process id
// (_NET_WM_PID) to be mapped (also inside a window manager's frame), lets it
// settle, then ends it with SIGTERM. Reported per run and as minimum, median
// and maximum:
//   start_ms     from fork to the map, as the X server reports it
//   peak_rss_kb  the program's own peak resident set size (wait4's
//                ru_maxrss, what /usr/bin/time -v calls "Maximum resident
//                set size")
//   tree_rss_kb  the sum of the peaks of the program and every process it
//                started (web engines run in helper processes), read from
//                /proc just before the end
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

long WindowPid(Display* display, Window window)
{
    static const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(display, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after, &data) ==
            Success &&
        data != nullptr && count == 1)
        pid = static_cast<long>(*reinterpret_cast<unsigned long*>(data));
    if (data != nullptr) XFree(data);
    return pid;
}

// Whether `window` or a window inside it (a window manager's frame holds the
// program's window a level or two down) belongs to `pid`.
bool HoldsWindowOf(Display* display, Window window, long pid, int depth = 0)
{
    if (WindowPid(display, window) == pid) return true;
    if (depth >= 3) return false;
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, window, &root, &parent, &children, &count)) return false;
    bool found = false;
    for (unsigned i = 0; i < count && !found; ++i) found = HoldsWindowOf(display, children[i], pid, depth + 1);
    if (children != nullptr) XFree(children);
    return found;
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }  // windows vanish while we look

std::map<int, int> ParentsOfAllProcesses()
{
    std::map<int, int> parents;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // /proc/PID/stat: "pid (command) state ppid ..."; the command may
        // hold blanks and parentheses, so read from after its last ')'.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        int ppid = 0;
        if (rest >> state >> ppid) parents[std::atoi(name.c_str())] = ppid;
    }
    return parents;
}

long PeakRssKb(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return 0;
}

long TreePeakRssKb(int root)
{
    const std::map<int, int> parents = ParentsOfAllProcesses();
    long total = 0;
    for (const auto& [pid, ppid] : parents) {
        for (int p = pid; p > 1;) {
            if (p == root) {
                total += PeakRssKb(pid);
                break;
            }
            auto up = parents.find(p);
            if (up == parents.end()) break;
            p = up->second;
        }
    }
    return total;
}

struct Run {
    double startMs = -1;
    long peakRssKb = 0;
    long treeRssKb = 0;
};

Run MeasureOnce(Display* display, char** program, double settleSeconds, double timeoutSeconds)
{
    Run run;
    XSelectInput(display, DefaultRootWindow(display), SubstructureNotifyMask);
    XSync(display, True);  // drop what is queued from earlier runs

    const auto started = Clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        ::execvp(program[0], program);
        std::perror(program[0]);
        ::_exit(127);
    }

    const auto deadline = started + std::chrono::duration<double>(timeoutSeconds);
    while (run.startMs < 0 && Clock::now() < deadline) {
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            if (event.type != MapNotify) continue;
            if (!HoldsWindowOf(display, event.xmap.window, child)) continue;
            run.startMs = std::chrono::duration<double, std::milli>(Clock::now() - started).count();
            break;
        }
        if (run.startMs < 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
        int status;
        if (::waitpid(child, &status, WNOHANG) == child) {
            std::fprintf(stderr, "the program ended before showing a window\n");
            return run;
        }
    }
    std::this_thread::sleep_for(std::chrono::duration<double>(settleSeconds));
    run.treeRssKb = TreePeakRssKb(child);

    ::kill(child, SIGTERM);
    int status;
    struct rusage usage {};
    ::wait4(child, &status, 0, &usage);
    run.peakRssKb = usage.ru_maxrss;
    return run;
}

template <class T>
void Summarise(const char* name, std::vector<T> values)
{
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    const T median = values.size() % 2 ? values[values.size() / 2]
                                       : (values[values.size() / 2 - 1] + values[values.size() / 2]) / 2;
    std::printf("%-12s min %10.1f  median %10.1f  max %10.1f\n", name, double(values.front()), double(median),
                double(values.back()));
}

}  // namespace

int main(int argc, char** argv)
{
    int runs = 5;
    double settle = 1.0;
    int first = 1;
    for (; first < argc; ++first) {
        if (std::strcmp(argv[first], "--runs") == 0 && first + 1 < argc) {
            runs = std::atoi(argv[++first]);
        } else if (std::strcmp(argv[first], "--settle") == 0 && first + 1 < argc) {
            settle = std::atof(argv[++first]);
        } else if (std::strcmp(argv[first], "--") == 0) {
            ++first;
            break;
        } else {
            break;
        }
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--runs N] [--settle SECONDS] -- PROGRAM ARGS...\n", argv[0]);
        return 2;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    XSetErrorHandler(IgnoreXErrors);

    std::vector<double> starts;
    std::vector<long> peaks, trees;
    std::printf("run  start_ms  peak_rss_kb  tree_rss_kb\n");
    for (int i = 0; i < runs; ++i) {
        const Run run = MeasureOnce(display, argv + first, settle, 30.0);
        if (run.startMs < 0) {
            std::fprintf(stderr, "run %d: no window within 30 s\n", i + 1);
            return 1;
        }
        std::printf("%3d  %8.1f  %11ld  %11ld\n", i + 1, run.startMs, run.peakRssKb, run.treeRssKb);
        starts.push_back(run.startMs);
        peaks.push_back(run.peakRssKb);
        trees.push_back(run.treeRssKb);
    }
    Summarise("start_ms", starts);
    Summarise("peak_rss_kb", peaks);
    Summarise("tree_rss_kb", trees);
    XCloseDisplay(display);
    return 0;
}
