// Reads one table of generated settings files twice, with the system's
// profile functions (GetPrivateProfileStringA) and with our own profile
// reader, and reports every value in which they differ. The table holds what
// a settings file can bring: encodings and byte-order marks, line ends,
// blanks and control characters, quotes, comments, section and key case,
// repeated sections and keys, long values, NUL bytes and a file over 16 MB.
//
// Usage: ProfileCompare.exe [-v]   (-v also lists every system value)
// Exit code 0 when all agree.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/common/ProfileReader.h"

namespace {

const char* const kLauncherKeys[] = {"LauncherTitle", "RealmListURL", "LauncherURL",
                                     "OptionsURL",    "RealmURL",     "SupportURL"};
constexpr const char* kFallback = "dflt";

struct ProfileCase {
    std::string name;
    std::string bytes;
};

// Our reader hands out the values of a UTF-8 or UTF-16 file in UTF-8, the
// launcher's encoding on Linux; the system hands out the ANSI code page.
bool HasByteOrderMark(const std::string& bytes)
{
    return bytes.rfind("\xEF\xBB\xBF", 0) == 0 || bytes.rfind("\xFF\xFE", 0) == 0 || bytes.rfind("\xFE\xFF", 0) == 0;
}

std::string Utf8ToAnsi(const std::string& text)
{
    if (text.empty()) return text;
    const int wideSize = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), wideSize);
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

std::string Utf16(const std::u16string& text, bool bigEndian)
{
    std::string bytes;
    for (const char16_t unit : text) {
        const char lo = static_cast<char>(unit & 0xFF);
        const char hi = static_cast<char>(unit >> 8);
        bytes += bigEndian ? hi : lo;
        bytes += bigEndian ? lo : hi;
    }
    return bytes;
}

std::u16string Widened(const std::string& ascii) { return std::u16string(ascii.begin(), ascii.end()); }

const std::string kUtf8Bom = "\xEF\xBB\xBF";
const std::string kUtf16LeBom = "\xFF\xFE";
const std::string kUtf16BeBom = "\xFE\xFF";

// A plain settings file with every key, in the given line end.
std::string Settings(const std::string& eol)
{
    return "[Options]" + eol + "LauncherTitle=Title" + eol + "RealmListURL=logon.example" + eol +
           "LauncherURL=http://x.example/l" + eol + "OptionsURL=o" + eol + "RealmURL=r" + eol + "SupportURL=s" + eol;
}

std::string Nul(const std::string& before, const std::string& after) { return before + std::string(1, '\0') + after; }

std::vector<ProfileCase> Cases()
{
    std::vector<ProfileCase> cases = {
        // Encodings.
        {"ansi_lf", Settings("\n")},
        {"utf8_bom", kUtf8Bom + Settings("\r\n")},
        {"utf8_bom_first_line_key", kUtf8Bom + "RealmListURL=a\n[Options]\nRealmListURL=b\n"},
        {"utf8_bom_non_ascii", kUtf8Bom + "[Options]\nLauncherTitle=caf\xC3\xA9\n"},
        {"utf8_without_bom_non_ascii", "[Options]\nLauncherTitle=caf\xC3\xA9\n"},
        {"utf16le_bom", kUtf16LeBom + Utf16(Widened(Settings("\r\n")), false)},
        {"utf16le_bom_lf", kUtf16LeBom + Utf16(Widened(Settings("\n")), false)},
        {"utf16be_bom", kUtf16BeBom + Utf16(Widened(Settings("\r\n")), true)},
        {"utf16le_without_bom", Utf16(Widened(Settings("\r\n")), false)},
        {"utf16le_bom_only", kUtf16LeBom},
        {"utf8_bom_only", kUtf8Bom},
        {"utf8_bom_twice", kUtf8Bom + kUtf8Bom + Settings("\n")},
        {"utf16le_nul_in_value",
         kUtf16LeBom +
             Utf16(u"[Options]\r\nRealmListURL=ab" + std::u16string(1, u'\0') + u"cd\r\nLauncherURL=x\r\n", false)},
        {"utf16le_unicode_blanks",
         kUtf16LeBom + Utf16(u"[Options]\r\nLauncherTitle=\u00A0a\u00A0\r\nRealmListURL=\u3000b\u3000\r\n"
                             u"LauncherURL=\u2028c\r\nOptionsURL=d\u0085e\r\nRealmURL=\u2029f\r\n",
                             false)},
        {"utf16le_dotted_capital_i", kUtf16LeBom + Utf16(u"[OPT\u0130ONS]\r\nREALMLIST\u0130URL=x\r\n", false)},

        // Line ends.
        {"crlf", Settings("\r\n")},
        {"bare_cr", Settings("\r")},
        {"mixed_cr_crlf_lf", "[Options]\rLauncherTitle=t\r\nRealmListURL=r\nLauncherURL=l\r\rOptionsURL=o\n\r"},
        {"cr_inside_value", "[Options]\r\nRealmListURL=evil.example\rset portal xx\r\nLauncherURL=l\r\n"},
        {"lf_cr_pair", "[Options]\n\rRealmListURL=r\n\rLauncherURL=l\n\r"},
        {"no_final_line_end", "[Options]\nRealmListURL=r"},
        {"form_feed_and_vertical_tab", "[Options]\fRealmListURL=\vr\v\fLauncherURL=l\n"},

        // Blanks and control characters around names and values.
        {"blanks_and_tabs", "  [Options]  \n \t RealmListURL \t = \t a b \t \n"},
        {"blanks_inside_brackets", "[ Options ]\nRealmListURL=r\n"},
        {"blank_before_bracket_close", "[Options ]\nRealmListURL=r\n"},
        {"blank_inside_key", "[Options]\nRealm ListURL=r\nRealmListURL=s\n"},
        {"control_characters",
         "[Options]\nLauncherTitle=\x1A"
         "a\x1A\nRealmListURL=\x1C"
         "b\x1F\n"
         "LauncherURL=\x01"
         "c\x7F\nOptionsURL=\x85"
         "d\xA0\nRealmURL=\x0B"
         "e\x0C\n"},
        {"dos_end_of_file", "[Options]\nRealmListURL=r\n\x1A"},
        {"value_holds_equals", "[Options]\nRealmListURL=a=b\nLauncherURL==c\n"},
        {"all_8bit_bytes",
         [] {
             std::string value;
             for (int c = 0x80; c <= 0xFF; ++c) value += static_cast<char>(c);
             return "[Options]\nRealmListURL=<" + value + ">\n";
         }()},

        // Quotes.
        {"double_quotes", "[Options]\nRealmListURL=\"r\"\nLauncherURL=\" l \"\n"},
        {"single_quotes", "[Options]\nRealmListURL='r'\nLauncherURL='l\"\n"},
        {"empty_quotes", "[Options]\nRealmListURL=\"\"\nLauncherURL=''\nOptionsURL=\"\nRealmURL='\n"},
        {"quotes_inside", "[Options]\nRealmListURL=\"a\"b\"\nLauncherURL=a\"b\"\nOptionsURL=\"a\" \n"},
        {"quoted_key", "[Options]\n\"RealmListURL\"=r\n"},

        // Comments.
        {"comment_lines", "[Options]\n;RealmListURL=c\n RealmListURL=r\n#LauncherURL=h\nLauncherURL=l\n"},
        {"comment_after_value", "[Options]\nRealmListURL=r ; note\nLauncherURL=l # note\n"},
        {"comment_after_header", "[Options] ; settings\nRealmListURL=r\n"},
        {"commented_header", ";[Options]\nRealmListURL=r\n[Options]\nLauncherURL=l\n"},

        // Section and key case, repetition and order.
        {"section_case", "[oPTIONS]\nrealmlisturl=r\nLAUNCHERURL=l\n"},
        {"keys_before_section", "RealmListURL=early\n[Options]\nLauncherURL=l\n"},
        {"other_section", "[Other]\nRealmListURL=o\n[Options]\nLauncherURL=l\n"},
        {"repeated_section",
         "[Options]\nRealmListURL=first\n[Other]\nx=1\n[options]\nRealmListURL=second\n"
         "LauncherURL=only_in_second\n"},
        {"duplicate_keys", "[Options]\nRealmListURL=first\nrealmlisturl=second\n"},
        {"key_without_equals_first", "[Options]\nRealmListURL\nRealmListURL=r\nLauncherURL \nLauncherURL=l\n"},
        {"empty_values", "[Options]\nRealmListURL=\nLauncherURL= \t \n"},
        {"unclosed_bracket", "[Options\nRealmListURL=r\n[Options]\nLauncherURL=l\n"},
        {"text_after_bracket", "[Options]x\nRealmListURL=r\n"},
        {"double_bracket", "[Options]]\nRealmListURL=r\n[[Options]\nLauncherURL=l\n"},
        {"empty_name_lines", "[Options]\n=a\n=b\nRealmListURL=r\n"},
        {"empty_file", ""},
        {"only_header", "[Options]\n"},

        // NUL bytes.
        {"nul_inside_value", Nul("[Options]\nRealmListURL=ab", "cd\nLauncherURL=l\n")},
        {"nul_starts_value", Nul("[Options]\nRealmListURL=", "cd\n")},
        {"nul_before_blank", Nul("[Options]\nRealmListURL=ab", " \nLauncherURL=l\n")},
        {"nul_after_blank", Nul("[Options]\nRealmListURL=ab ", "x\n")},
        {"nul_inside_quotes", Nul("[Options]\nRealmListURL=\"ab", "cd\"\nLauncherURL='l'") + Nul("", "\n")},
        {"nul_inside_key", Nul("[Options]\nRealm", "ListURL=r\nLauncherURL=l\n")},
        {"nul_inside_section", Nul("[Opt", "ions]\nRealmListURL=r\n")},
        {"nul_line_before_section", Nul("", "\n[Options]\nRealmListURL=r\n")},
        {"nul_instead_of_line_end", Nul("[Options]\nRealmListURL=r", "LauncherURL=l\n")},
        {"nul_only_value", Nul("[Options]\nRealmListURL=", "\n")},
        {"nul_ends_key", Nul("[Options]\nRealmListURL", "junk=r\n")},
        {"nul_ends_section", Nul("[Options", "junk]\nRealmListURL=r\n")},

        // Letters beyond ASCII in names.
        {"ansi_umlaut_key", "[Options]\n\xE4=x\n"},
        {"utf16le_kelvin_sign", kUtf16LeBom + Utf16(u"[Options]\r\n\u212A=x\r\n", false)},
    };

    // Long values around the launcher's room of 2047 characters.
    for (const std::size_t length : {2046u, 2047u, 2048u, 2049u, 5000u}) {
        cases.push_back({"long_value_" + std::to_string(length),
                         "[Options]\nRealmListURL=" + std::string(length, 'v') + "\nLauncherURL=l\n"});
        cases.push_back({"long_quoted_value_" + std::to_string(length),
                         "[Options]\nRealmListURL=\"" + std::string(length - 2, 'q') + "\"\n"});
    }
    for (const std::size_t length : {2045u, 2046u, 2047u}) {
        cases.push_back({"long_quoted_inner_" + std::to_string(length),
                         "[Options]\nRealmListURL=\"" + std::string(length, 'q') + "\"\n"});
    }
    cases.push_back({"long_utf16_value",
                     kUtf16LeBom + Utf16(u"[Options]\r\nRealmListURL=" + std::u16string(3000, u'w') + u"\r\n", false)});

    // A file over 16 MB, with keys at its start and after the bulk.
    std::string big = "[Options]\nRealmListURL=big.example\n";
    const std::string filler = ";" + std::string(62, '-') + "\n";
    while (big.size() < 17u * 1024 * 1024) big += filler;
    big += "LauncherURL=after.example\n";
    cases.push_back({"over_16_mb", big});
    return cases;
}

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
    std::vector<char> buffer(platform::ini::kValueBufferSize, '\0');
    const DWORD n = ::GetPrivateProfileStringA(section.c_str(), key.c_str(), fallback.c_str(), buffer.data(),
                                               static_cast<DWORD>(buffer.size()), path.c_str());
    return std::string(buffer.data(), n);
}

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
    const bool verbose = argc > 1 && std::string(argv[1]) == "-v";
    char base[MAX_PATH + 1] = {};
    ::GetTempPathA(sizeof base, base);
    const std::string folder = std::string(base) + "tolv-profile-compare-" + std::to_string(::GetCurrentProcessId());
    if (!::CreateDirectoryA(folder.c_str(), nullptr)) {
        std::fprintf(stderr, "cannot create %s\n", folder.c_str());
        return 2;
    }

    struct Lookup {
        std::string caseName, section, key, fallback;
        bool unicodeFile = false;
    };
    std::vector<Lookup> lookups;
    const std::vector<ProfileCase> cases = Cases();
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
        for (const ProfileCase& c : cases)
            if (c.name == e.caseName) unicodeFile = HasByteOrderMark(c.bytes);
        lookups.push_back({e.caseName, e.section, e.key, e.fallback, unicodeFile});
    }

    int differences = 0;
    for (const Lookup& l : lookups) {
        const std::string path = WindowsPath(folder, l.caseName);
        const std::string system = SystemValue(path, l.section, l.key, l.fallback);
        std::string ours = platform::ini::ReadProfileString(path, l.section, l.key, l.fallback);
        if (l.unicodeFile) ours = Utf8ToAnsi(ours);
        const bool same = system == ours;
        if (!same) ++differences;
        if (!same || verbose) {
            std::printf("%s %s [%s] %s (fallback %s): system %s", same ? "same" : "DIFFERENT", l.caseName.c_str(),
                        l.section.c_str(), l.key.c_str(), Shown(l.fallback).c_str(), Shown(system).c_str());
            if (!same) std::printf(", ours %s", Shown(ours).c_str());
            std::printf("\n");
        }
    }
    for (const ProfileCase& c : cases) ::DeleteFileA(WindowsPath(folder, c.name).c_str());
    ::RemoveDirectoryA(folder.c_str());

    std::printf("%zu files, %zu values, %d differences\n", cases.size(), lookups.size(), differences);
    return differences == 0 ? 0 : 1;
}
