// The settings table (ProfileCases.h) as each system's launcher reads it,
// through its platform layer's ReadProfileString, one line per value:
// "case key value", the value in the characters the launcher shows, written
// in UTF-8. Built for Linux and for Windows; the script run-profile-values.sh
// runs both over the same files and wants the same lines.
//
// Both programs hand out UTF-8 where the file has it, and read the bytes
// that are not UTF-8 in a Windows code page: the Windows program in its ANSI
// code page, the Linux program in code page 1254, the one the comparison
// runs under on Windows. A byte the page leaves unused shows as '?' (the
// Linux program gives U+FFFD for it, Windows the C1 control of that number).
//
// Usage: ProfileValues write FOLDER   writes the table's files
//        ProfileValues read FOLDER    prints every value
#include <cstdio>
#include <fstream>
#include <string>

#ifdef _WIN32
#include <windows.h>

#include "platform/windows/WinPlatform.h"
#else
#include "platform/linux/LinuxPlatform.h"
#endif
#include "platform/common/LauncherText.h"
#include "platform/common/Utf8.h"
#include "tests/windows/ProfileCases.h"

namespace {

using namespace tolv_test;

#ifdef _WIN32
constexpr char kSeparator = '\\';
using SystemPlatform = platform::windows::WinPlatform;
#else
constexpr char kSeparator = '/';
using SystemPlatform = platform::linux_os::LinuxPlatform;
#endif

std::u32string Shown(const std::string& text)
{
    std::u32string out = platform::text::DecodeLauncherText(text);
    for (char32_t& c : out)
        if (c == U'\uFFFD' || (c >= 0x80 && c <= 0x9F)) c = U'?';
    return out;
}

// Line ends, tabs, other controls and the backslash as \xNN, so that one
// value stays one line.
std::string Line(const std::u32string& text)
{
    std::string line;
    for (const char32_t c : text) {
        if (c < 0x20 || c == 0x7F || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            line += escaped;
        } else {
            platform::utf8::Append(line, c);
        }
    }
    return line;
}

std::string FilePath(const std::string& folder, const std::string& name) { return folder + kSeparator + name + ".ini"; }

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: ProfileValues write|read FOLDER\n");
        return 2;
    }
    const std::string mode = argv[1];
    const std::string folder = argv[2];
    if (mode == "write") {
        for (const ProfileCase& c : ProfileCases()) {
            std::ofstream file(FilePath(folder, c.name), std::ios::binary);
            file.write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
            if (!file) {
                std::fprintf(stderr, "cannot write %s\n", c.name.c_str());
                return 2;
            }
        }
        return 0;
    }
#ifdef _WIN32
    if (::GetACP() != 1254) {
        std::fprintf(stderr, "the ANSI code page is %u, not 1254: run under a Turkish locale\n", ::GetACP());
        return 2;
    }
#endif
    SystemPlatform system;
    std::string out;
    for (const ProfileCase& c : ProfileCases()) {
        for (const char* key : kLauncherKeys) {
            const std::string value = system.ReadProfileString("Options", key, kFallback, FilePath(folder, c.name));
            out += c.name + " " + key + " " + Line(Shown(value)) + "\n";
        }
    }
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
}
