// Started by the process tests in place of the game: writes its arguments,
// current directory, session and open descriptors to the file named by
// TOLV_PROBE_OUT, all at once, so that a waiting test never reads half of it.
#include <dirent.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

int main(int argc, char** argv)
{
    const char* out = std::getenv("TOLV_PROBE_OUT");
    if (!out) return 2;
    std::string report = "cwd=" + std::filesystem::current_path().string() + "\n";
    report += "argc=" + std::to_string(argc) + "\n";
    for (int i = 0; i < argc; ++i) report += "argv=" + std::string(argv[i]) + "\n";
    report += std::string("sessionLeader=") + (::getsid(0) == ::getpid() ? "yes" : "no") + "\n";
    report += "fds=";
    DIR* dir = ::opendir("/proc/self/fd");
    bool first = true;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.' || std::atoi(e->d_name) == ::dirfd(dir)) continue;
        report += (first ? "" : ",") + std::string(e->d_name);
        first = false;
    }
    ::closedir(dir);
    report += "\n";

    const std::string part = std::string(out) + ".part";
    std::ofstream(part) << report;
    std::filesystem::rename(part, out);
    return 0;
}
