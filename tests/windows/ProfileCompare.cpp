// Reads one table of generated settings files twice, with the system's
// profile functions (GetPrivateProfileStringA) and with our own profile
// reader, and reports every value in which they differ. The table
// (ProfileCases.h) holds what a settings file can bring.
//
// Usage: ProfileCompare.exe [-v]   (-v also lists every system value)
// Exit code 0 when all agree.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/ProfileReader.h"
#include "tests/windows/ProfileCases.h"

namespace {

using namespace tolv_test;

// Our reader hands out the values of a UTF-8 or UTF-16 file in UTF-8, the
// launcher's encoding on Linux; the system hands out the ANSI code page.
bool HasByteOrderMark(const std::string& bytes)
{
    // rfind(prefix, 0) == 0 only looks for a match at position 0, making it a starts-with test;
    // utf16le_without_bom starts with none of the three, so its values are compared without
    // conversion.
    return bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
}

// Converts through UTF-16 with two calls each: the first, with no buffer, returns the length, and
// the second fills it. Empty input returns at once, since a zero length makes MultiByteToWideChar
// fail.
std::string Utf8ToAnsi(const std::string& text)
{
    if (text.empty()) return text;
    const int wideSize = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideSize);
    // wideSize is passed as an explicit length, so no terminator is converted or counted.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, wide.data(), wideSize, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(size), '\0');
    ::WideCharToMultiByte(CP_ACP, 0, wide.data(), wideSize, narrow.data(), size, nullptr, nullptr);
    return narrow;
}

// A lookup beyond the launcher's six: another fallback, section or key.
struct ExtraLookup {
    std::string caseName;
    std::string section;
    std::string key;
    std::string fallback;
};

// Lookups outside the six launcher keys: fallbacks with blanks, quotes, tabs, an empty one and one
// of 3000 characters, and names with blanks, quotes or comment signs around them.
std::vector<ExtraLookup> ExtraLookups()
{
    return {
        // The fallback itself is treated as a value.
        {"empty_file", "Options", "RealmListURL", "a b  "},
        {"empty_file", "Options", "RealmListURL", "   "},
        {"empty_file", "Options", "RealmListURL", "\"q\""},
        {"empty_file", "Options", "RealmListURL", "'q' "},
        {"empty_file", "Options", "RealmListURL", " \tlead"},
        {"empty_file", "Options", "RealmListURL", ""},
        {"empty_file", "Options", "RealmListURL", std::string(3000, 'f')},
        {"ansi_lf", "Options", "Missing", "tail\t"},
        // Names asked for with blanks around them.
        {"ansi_lf", " Options ", " RealmListURL ", kFallback},
        {"blanks_inside_brackets", " Options ", "RealmListURL", kFallback},
        {"blank_inside_key", "Options", "Realm ListURL", kFallback},
        {"quoted_key", "Options", "\"RealmListURL\"", kFallback},
        {"comment_lines", "Options", ";RealmListURL", kFallback},
        {"comment_lines", "Options", "#LauncherURL", kFallback},
        {"keys_before_section", "", "RealmListURL", kFallback},
        {"ansi_umlaut_key", "Options", "\xC4", kFallback},
        {"utf16le_kelvin_sign", "Options", "k", kFallback},
    };
}

std::string WindowsPath(const std::string& folder, const std::string& name) { return folder + "\\" + name + ".ini"; }

// CREATE_ALWAYS replaces a leftover file of the same name. It succeeds only when every byte was
// written, and closes the handle on both paths.
bool WriteFileBytes(const std::string& path, const std::string& bytes)
{
    HANDLE file = ::CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    DWORD done = 0;
    const BOOL ok = ::WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr);
    ::CloseHandle(file);
    return ok && done == bytes.size();
}

std::string SystemValue(const std::string& path, const std::string& section, const std::string& key,
                        const std::string& fallback)
{
    // Sized by our reader's kValueBufferSize, so that both readers work within the same room.
    std::vector<char> buffer(platform::ini::kValueBufferSize, '\0');
    const DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                               static_cast<DWORD>(buffer.size()), path.c_str());
    // n is the count of characters copied, without the terminator, so the string takes exactly n
    // bytes from the buffer.
    return std::string(buffer.data(), n);
}

// Quotes a value for the report: printable ASCII as is, any other byte as \xNN, and at most 80
// bytes, then the full length. For example, a, tab, b shows as "a\x09b"; the backslash and the
// quote are escaped too, so the output reads back without ambiguity.
std::string Shown(const std::string& value)
{
    std::string shown = "\"";
    const std::size_t limit = 80;
    for (std::size_t i = 0; i < value.size() && i < limit; ++i) {
        const unsigned char c = static_cast<unsigned char>(value[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\' && c != '"') {
            shown += static_cast<char>(c);
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
            shown += escaped;
        }
    }
    shown += "\"";
    if (value.size() > limit) shown += "... (" + std::to_string(value.size()) + " bytes)";
    return shown;
}

}  // namespace

int main(int argc, char** argv)
{
    // Only the first argument is checked; any other argument is ignored.
    const bool verbose = argc > 1 && std::string(argv[1]) == "-v";
    char base[MAX_PATH + 1] = {};
    ::GetTempPathA(sizeof base, base);
    // GetTempPathA returns a path ending in a backslash, so the name is appended directly. The
    // process id keeps parallel runs apart, and CreateDirectoryA fails on an existing folder, so
    // the run stops with code 2.
    const std::string folder = std::string(base) + "tolv-profile-compare-" + std::to_string(::GetCurrentProcessId());
    if (!::CreateDirectoryA(folder.c_str(), nullptr)) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 2;
    }

    struct Lookup {
        std::string caseName, section, key, fallback;
        // Set when the file starts with a byte-order mark; our reader's UTF-8 value is then turned
        // into the ANSI code page before the values are compared.
        bool unicodeFile = false;
    };
    std::vector<Lookup> lookups;
    const std::vector<ProfileCase> cases = ProfileCases();
    // All files are written before any lookup, and each case adds one lookup for each of the six
    // launcher keys.
    for (const ProfileCase& c : cases) {
        if (!WriteFileBytes(WindowsPath(folder, c.name), c.bytes)) {
            std::fprintf(stderr, "cannot write %s\n", c.name.c_str());
            return 2;
        }
        for (const char* key : kLauncherKeys)
            lookups.push_back({c.name, "Options", key, kFallback, HasByteOrderMark(c.bytes)});
    }
    for (const ExtraLookup& e : ExtraLookups()) {
        bool unicodeFile = false;
        // A linear search over the table; the last case with a matching name decides.
        for (const ProfileCase& c : cases)
            if (c.name == e.caseName) unicodeFile = HasByteOrderMark(c.bytes);
        lookups.push_back({e.caseName, e.section, e.key, e.fallback, unicodeFile});
    }

    int differences = 0;
    for (const Lookup& l : lookups) {
        const std::string path = WindowsPath(folder, l.caseName);
        const std::string system = SystemValue(path, l.section, l.key, l.fallback);
        std::string ours = platform::ini::ReadProfileString(path, l.section, l.key, l.fallback);
        // Files without a mark are compared byte for byte, since both readers then hand out the
        // file's own bytes.
        if (l.unicodeFile) ours = Utf8ToAnsi(ours);
        const bool same = system == ours;
        if (!same) ++differences;
        // A difference is always printed; a matching value is printed only with -v.
        if (!same || verbose) {
            std::printf("%s %s [%s] %s (fallback %s): system %s", same ? "same" : "DIFFERENT", l.caseName.c_str(),
                        l.section.c_str(), l.key.c_str(), Shown(l.fallback).c_str(), Shown(system).c_str());
            if (!same) std::printf(", ours %s", Shown(ours).c_str());
            std::printf("\n");
        }
    }
    // Files first, then the folder, since RemoveDirectoryA only removes an empty one; failures
    // here are ignored.
    for (const ProfileCase& c : cases) ::DeleteFileA(WindowsPath(folder, c.name).c_str());
    ::RemoveDirectoryA(folder.c_str());

    std::printf("%zu files, %zu values, %d differences\n", cases.size(), lookups.size(), differences);
    // Exit 1 when any value differed; 2 is kept for failures while setting up.
    return differences == 0 ? 0 : 1;
}
