// Reads a brand file (an INI file with one [Brand] section) and writes what
// the build takes from it: a C/resource header with the brand's defaults,
// the values as CMake variables, and the Launcher.ini handed out with the
// program. Every value is checked here, so that a bad brand file stops the
// build before anything is compiled; the message names the file, the line
// and the key.
//
//   make_brand <brand.ini> <out-dir> [<font.ttf>]
//
// With a font (the artwork's, DejaVu Serif Bold) the name's letters, and
// their capitals for the wordmark, must each have a glyph in it.
// The brand file is UTF-8. The launcher's texts are 8-bit texts in code page
// 1254, so the name must also be written in that code page.
//
// Every value reaches the build unchanged, whatever it holds (";", "]==]",
// quotes, blanks): as a CMake bracket argument that no text can close early,
// as C and resource-script literals with escapes, as a stored form's string,
// and in the settings file as the launcher's own INI reader reads it back.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "forms/TextDecoding.h"
#include "launcher/patches/Minisign.h"
#include "platform/common/AsciiCase.h"
#include "platform/common/FileNamePart.h"
#include "platform/common/ProfileReader.h"
#include "platform/common/Utf8.h"
#include "tools/artwork/Capitals.h"

namespace {

struct Failure {
    std::string message;
};

struct Value {
    std::string text;
    int line = 0;
};

std::string g_file;

[[noreturn]] void Fail(int line, const std::string& key, const std::string& what)
{
    std::string message = g_file;
    if (line > 0) message += ":" + std::to_string(line);
    message += ": ";
    if (!key.empty()) message += key + ": ";
    throw Failure{message + what};
}

std::string Trim(const std::string& s)
{
    const auto first = s.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    const auto last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

std::string Lower(std::string s) { return platform::ascii::ToLower(std::move(s)); }

// UTF-8 to code points; nullopt for a malformed sequence.
std::optional<std::u32string> DecodeUtf8(std::string_view s)
{
    std::u32string out;
    while (!s.empty()) {
        char32_t cp = 0;
        const std::size_t used = platform::utf8::DecodeOne(s, cp);
        if (used == 0) return std::nullopt;
        out.push_back(cp);
        s.remove_prefix(used);
    }
    return out;
}

// One code point in code page 1254 (Turkish), the launcher's 8-bit texts:
// the byte the launcher's own decoder reads as that character.
std::optional<unsigned char> ToCp1254(char32_t cp)
{
    static const std::map<char32_t, unsigned char> kBytes = [] {
        std::map<char32_t, unsigned char> bytes;
        for (int byte = 0; byte < 256; ++byte) {
            const char32_t c = forms::DecodeWindowsByte(static_cast<unsigned char>(byte), 1254);
            if (c != 0xFFFD) bytes[c] = static_cast<unsigned char>(byte);
        }
        return bytes;
    }();
    if (auto it = kBytes.find(cp); it != kBytes.end()) return it->second;
    return std::nullopt;
}

// The code points a TrueType font maps to glyphs, from its character map
// (formats 4 and 12, the Unicode ones). Enough to tell whether the
// artwork's font can draw a name; FreeType is not needed for that.
class FontCoverage {
public:
    explicit FontCoverage(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        if (!in) throw Failure{"cannot read the artwork's font " + path};
        data_.assign(std::istreambuf_iterator<char>(in), {});
        const std::uint32_t tables = U16(4);
        for (std::uint32_t i = 0; i < tables; ++i) {
            const std::size_t entry = 12 + 16 * i;
            if (U32(entry) == 0x636D6170) cmap_ = U32(entry + 8);  // 'cmap'
        }
        if (cmap_ == 0) throw Failure{"the font " + path + " has no character map"};
        const std::uint32_t count = U16(cmap_ + 2);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::size_t record = cmap_ + 4 + 8 * i;
            const std::uint32_t platform = U16(record), encoding = U16(record + 2);
            const std::size_t table = cmap_ + U32(record + 4);
            const std::uint32_t format = U16(table);
            if (platform == 3 && encoding == 10 && format == 12) format12_ = table;
            if (platform == 3 && encoding == 1 && format == 4) format4_ = table;
        }
    }

    bool Has(char32_t cp) const
    {
        if (format12_) {
            const std::uint32_t groups = U32(format12_ + 12);
            for (std::uint32_t g = 0; g < groups; ++g) {
                const std::size_t at = format12_ + 16 + 12 * g;
                if (cp >= U32(at) && cp <= U32(at + 4)) return true;
            }
            return false;
        }
        if (!format4_ || cp > 0xFFFF) return false;
        const std::uint32_t segments = U16(format4_ + 6) / 2;
        const std::size_t ends = format4_ + 14, starts = ends + 2 * segments + 2;
        const std::size_t deltas = starts + 2 * segments, offsets = deltas + 2 * segments;
        for (std::uint32_t s = 0; s < segments; ++s) {
            if (cp > U16(ends + 2 * s)) continue;
            if (cp < U16(starts + 2 * s)) return false;
            const std::uint32_t rangeOffset = U16(offsets + 2 * s);
            if (rangeOffset == 0) return ((cp + U16(deltas + 2 * s)) & 0xFFFF) != 0;
            const std::size_t at = offsets + 2 * s + rangeOffset + 2 * (cp - U16(starts + 2 * s));
            const std::uint32_t glyph = U16(at);
            return glyph != 0 && ((glyph + U16(deltas + 2 * s)) & 0xFFFF) != 0;
        }
        return false;
    }

private:
    std::uint32_t U16(std::size_t at) const
    {
        if (at + 2 > data_.size()) throw Failure{"the artwork's font is cut short"};
        return (static_cast<unsigned char>(data_[at]) << 8) | static_cast<unsigned char>(data_[at + 1]);
    }
    std::uint32_t U32(std::size_t at) const { return (U16(at) << 16) | U16(at + 2); }

    std::vector<char> data_;
    std::size_t cmap_ = 0, format4_ = 0, format12_ = 0;
};

std::string CodePointText(char32_t cp)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

// A host name (labels of letters, digits and hyphens) with an optional port.
void CheckHost(const Value& v, const std::string& key, std::string& hostOnly)
{
    std::string host = v.text;
    const auto colon = host.find(':');
    if (colon != std::string::npos) {
        const std::string port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(port) < 1 || std::stoul(port) > 65535)
            Fail(v.line, key, "'" + v.text + "' has no port from 1 to 65535 after its colon");
        host = host.substr(0, colon);
    }
    if (host.empty()) Fail(v.line, key, "no host name");
    if (host.size() > 253) Fail(v.line, key, "the host name is longer than 253 characters");
    std::size_t start = 0;
    while (true) {
        const auto dot = host.find('.', start);
        const std::string label = host.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (label.empty() || label.size() > 63 || label.front() == '-' || label.back() == '-' ||
            label.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-") !=
                std::string::npos)
            Fail(v.line, key,
                 "'" + v.text + "' is not a host name (letters, digits, hyphens and dots, optionally :port)");
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    hostOnly = host;
}

void CheckUrl(const Value& v, const std::string& key)
{
    // The launcher keeps no more of a setting than this; a longer address
    // would be cut where it is read back.
    if (v.text.size() > platform::ini::kMaxValueLength)
        Fail(v.line, key,
             "the address has " + std::to_string(v.text.size()) + " characters; the launcher reads at most " +
                 std::to_string(platform::ini::kMaxValueLength));
    const std::string lower = Lower(v.text);
    std::string rest;
    if (lower.rfind("http://", 0) == 0)
        rest = v.text.substr(7);
    else if (lower.rfind("https://", 0) == 0)
        rest = v.text.substr(8);
    else
        Fail(v.line, key, "'" + v.text + "' is not an http or https address");
    for (unsigned char c : v.text)
        if (c <= 0x20 || c >= 0x7F || c == '"' || c == '\\')
            Fail(v.line, key,
                 "'" + v.text + "' holds a blank, a quote, a backslash, a control or a non-ASCII character");
    const std::string authority = rest.substr(0, rest.find_first_of("/?#"));
    if (authority.empty()) Fail(v.line, key, "'" + v.text + "' names no host");
    std::string ignored;
    CheckHost(Value{authority.substr(authority.find('@') == std::string::npos ? 0 : authority.find('@') + 1), v.line},
              key, ignored);
}

// Up to four numbers from 0 to 65535, as the version resource holds them.
std::vector<unsigned> CheckVersion(const Value& v)
{
    std::vector<unsigned> parts;
    std::string part;
    std::stringstream in(v.text);
    while (std::getline(in, part, '.')) {
        if (part.empty() || part.size() > 5 || part.find_first_not_of("0123456789") != std::string::npos ||
            std::stoul(part) > 65535)
            Fail(v.line, "Version", "'" + v.text + "' is not a version like 2.1.0 (numbers up to 65535)");
        parts.push_back(static_cast<unsigned>(std::stoul(part)));
    }
    if (parts.empty() || parts.size() > 4 || v.text.back() == '.')
        Fail(v.line, "Version", "'" + v.text + "' is not a version like 2.1.0 (one to four numbers)");
    while (parts.size() < 4) parts.push_back(0);
    return parts;
}

// A C (and resource script) string literal: printable ASCII as it is, the
// rest as octal escapes, which both the compiler and windres read.
std::string CString(const std::string& bytes)
{
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\%03o", c);
            out += buffer;
        }
    }
    return out + "\"";
}

// A string in a stored form description: quoted with apostrophes, other
// bytes as #code (code page 1254 characters).
std::string DfmString(const std::string& bytes)
{
    std::string out;
    bool quoted = false;
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '\'') {
            if (!quoted) out += '\'';
            quoted = true;
            out += static_cast<char>(c);
        } else {
            if (quoted) out += '\'';
            quoted = false;
            out += "#" + std::to_string(c);
        }
    }
    if (quoted) out += '\'';
    return out.empty() ? "''" : out;
}

// A CMake bracket argument, which takes its content as it stands (no
// variables, no escapes, ";" is no list separator). Its "=" count is the
// smallest with which the closing bracket occurs nowhere in the content, nor
// where the content's end meets it ("x]" must not give "[[x]]]").
std::string CMakeString(const std::string& s)
{
    std::string equals;
    while ((s + "]").find("]" + equals + "]") != std::string::npos) equals += '=';
    return "[" + equals + "[" + s + "]" + equals + "]";
}

// A value of the settings file: as it stands when the launcher's INI reader
// gives it back so; otherwise (blanks at either end, a pair of enclosing
// quotes, which the reader takes off) enclosed in one more pair of double
// quotes. ";" is no comment to the reader and needs nothing.
std::string IniValue(const std::string& key, const std::string& value)
{
    const std::string line = "[Options]\r\n" + key + "=" + value + "\r\n";
    if (platform::ini::FindProfileString(line, "Options", key, "\x01") == value) return value;
    return '"' + value + '"';
}

void WriteFile(const std::filesystem::path& path, const std::string& content)
{
    const std::filesystem::path temp = path.string() + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary);
        out << content;
        if (!out) throw Failure{"cannot write " + temp.string()};
    }
    std::filesystem::rename(temp, path);
}

int Run(const std::string& file, const std::filesystem::path& outDir, const std::string& fontPath)
{
    g_file = file;
    std::ifstream in(file, std::ios::binary);
    if (!in) Fail(0, "", "cannot read the brand file");
    std::map<std::string, Value> values;
    const std::vector<std::string> keys = {"Name",       "Host",    "LauncherURL", "OptionsURL", "RealmURL",
                                           "SupportURL", "Version", "PatchURL",    "PatchKey"};
    std::string line;
    int number = 0;
    int sectionLine = 0;
    bool inBrand = false;
    while (std::getline(in, line)) {
        ++number;
        if (number == 1 && line.rfind("\xEF\xBB\xBF", 0) == 0) line = line.substr(3);
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#') continue;
        if (line[0] == '[') {
            if (line.back() != ']') Fail(number, "", "a section header must end with ']'");
            const std::string section = Trim(line.substr(1, line.size() - 2));
            if (Lower(section) != "brand")
                Fail(number, "", "unknown section [" + section + "]; the file holds [Brand]");
            inBrand = true;
            sectionLine = number;
            continue;
        }
        const auto eq = line.find('=');
        if (eq == std::string::npos) Fail(number, "", "expected Key=Value");
        const std::string rawKey = Trim(line.substr(0, eq));
        if (!inBrand) Fail(number, rawKey, "outside the [Brand] section");
        std::string key;
        for (const std::string& k : keys)
            if (Lower(k) == Lower(rawKey)) key = k;
        if (key.empty())
            Fail(number, rawKey,
                 "unknown key (known: Name, Host, LauncherURL, OptionsURL, RealmURL, SupportURL, Version, "
                 "PatchURL, PatchKey)");
        if (values.count(key))
            Fail(number, key, "given twice (first on line " + std::to_string(values[key].line) + ")");
        std::string value = Trim(line.substr(eq + 1));
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
        values[key] = Value{value, number};
    }
    if (!inBrand) Fail(0, "", "no [Brand] section");

    // Name: 1 to 24 characters, each one the launcher's code page holds; the
    // artwork generator then checks that its font draws every one.
    if (!values.count("Name")) Fail(sectionLine, "Name", "missing; the server's name is required");
    const Value& name = values["Name"];
    const auto codePoints = DecodeUtf8(name.text);
    if (!codePoints) Fail(name.line, "Name", "not valid UTF-8");
    if (codePoints->empty()) Fail(name.line, "Name", "empty; give 1 to 24 characters");
    if (codePoints->size() > 24)
        Fail(name.line, "Name",
             "'" + name.text + "' has " + std::to_string(codePoints->size()) +
                 " characters; at most 24 fit the artwork");
    for (char32_t cp : *codePoints)
        if (cp < 0x20 || cp == 0x7F) Fail(name.line, "Name", "holds a control character");
    if (!fontPath.empty()) {
        const FontCoverage font(fontPath);
        for (char32_t cp : *codePoints)
            for (char32_t drawn : {cp, artwork::CapitalOf(cp)})
                if (drawn != U' ' && !font.Has(drawn))
                    Fail(name.line, "Name",
                         "the artwork's font (" + std::filesystem::path(fontPath).filename().string() +
                             ") has no letter " + CodePointText(drawn));
    }
    std::string name1254;
    for (char32_t cp : *codePoints) {
        const auto byte = ToCp1254(cp);
        if (!byte)
            Fail(name.line, "Name",
                 "the character " + CodePointText(cp) + " cannot be shown by the launcher (code page 1254)");
        name1254 += static_cast<char>(*byte);
    }

    if (!values.count("Host")) Fail(sectionLine, "Host", "missing; the realm list host name is required");
    const Value& host = values["Host"];
    std::string pageHost;
    CheckHost(host, "Host", pageHost);

    auto url = [&](const std::string& key, const std::string& fallback) {
        if (!values.count(key)) return fallback;
        CheckUrl(values[key], key);
        return values[key].text;
    };
    const std::string launcherUrl = url("LauncherURL", "http://" + pageHost + "/launcher.php");
    const std::string optionsUrl = url("OptionsURL", "http://" + pageHost + "/index.php?module=create");
    const std::string realmUrl = url("RealmURL", "http://" + pageHost + "/index.php?module=online");
    const std::string supportUrl = url("SupportURL", "http://" + pageHost + "/index.php?module=support");

    // The patch list: its address on each mirror (separated by blanks, tried
    // in order) and the admin's minisign public key, read by the same rule
    // as the launcher reads it. Both or neither: one without the other
    // switches nothing on.
    std::string patchUrl, patchKey;
    if (values.count("PatchURL")) {
        const Value& v = values["PatchURL"];
        if (v.text.size() > platform::ini::kMaxValueLength)
            Fail(v.line, "PatchURL",
                 "the addresses have " + std::to_string(v.text.size()) + " characters; the launcher reads at most " +
                     std::to_string(platform::ini::kMaxValueLength));
        std::istringstream mirrors(v.text);
        std::string mirror;
        while (mirrors >> mirror) {
            CheckUrl(Value{mirror, v.line}, "PatchURL");
            patchUrl += (patchUrl.empty() ? "" : " ") + mirror;
        }
        if (patchUrl.empty()) Fail(v.line, "PatchURL", "empty; give the patch list's address (or leave the key out)");
    }
    if (values.count("PatchKey")) {
        const Value& v = values["PatchKey"];
        std::string why;
        if (!patches::ParsePublicKey(v.text, &why))
            Fail(v.line, "PatchKey", "'" + v.text + "' is not a minisign public key (" + why + ")");
        patchKey = v.text;
    }
    if (patchUrl.empty() != patchKey.empty()) {
        const char* given = patchUrl.empty() ? "PatchKey" : "PatchURL";
        Fail(values[given].line, given,
             std::string("given without ") + (patchUrl.empty() ? "PatchURL" : "PatchKey") +
                 "; launchers fetch patches only with both");
    }

    std::string versionText = "@";  // the build fills in its own
    std::vector<unsigned> version;
    if (values.count("Version")) {
        version = CheckVersion(values["Version"]);
        versionText = values["Version"].text;
    }

    // The settings file handed out with the program: the brand's values as
    // the launcher reads them, 8-bit text with Windows line ends. Each one is
    // read back with the launcher's own reader before anything is written.
    struct Setting {
        const char* key;
        std::string value;
        std::string brandKey;  // where it comes from
    };
    const Setting settings[] = {
        {"LauncherTitle", name1254, "Name"},         {"RealmListURL", host.text, "Host"},
        {"LauncherURL", launcherUrl, "LauncherURL"}, {"OptionsURL", optionsUrl, "OptionsURL"},
        {"RealmURL", realmUrl, "RealmURL"},          {"SupportURL", supportUrl, "SupportURL"},
    };
    std::string ini = "[Options]\r\n";
    for (const Setting& s : settings) ini += std::string(s.key) + "=" + IniValue(s.key, s.value) + "\r\n";
    if (!patchUrl.empty())
        ini += "[Patches]\r\nManifestURL=" + IniValue("ManifestURL", patchUrl) + "\r\nPublicKey=" +
               IniValue("PublicKey", patchKey) + "\r\n";
    for (const Setting& s : settings) {
        if (platform::ini::FindProfileString(ini, "Options", s.key, "\x01") == s.value) continue;
        // A default page follows the host.
        const std::string& from = values.count(s.brandKey) ? s.brandKey : std::string("Host");
        Fail(values[from].line, from, "the launcher's settings file cannot hold this value as it stands");
    }

    std::filesystem::create_directories(outDir);
    std::ostringstream cmake;
    const auto text = [&](const std::string& variable, const std::string& value) {
        cmake << "set(" << variable << " " << CMakeString(value) << ")\n"
              << "set(" << variable << "_C " << CMakeString(CString(value)) << ")\n";
    };
    // The name as written (UTF-8), and in the program's code page.
    cmake << "set(TOLV_BRAND_NAME " << CMakeString(name.text) << ")\n"
          << "set(TOLV_BRAND_NAME_LINE " << name.line << ")\n"
          << "set(TOLV_BRAND_NAME_UTF8_C " << CMakeString(CString(name.text)) << ")\n"
          << "set(TOLV_BRAND_NAME_C " << CMakeString(CString(name1254)) << ")\n"
          << "set(TOLV_BRAND_NAME_DFM " << CMakeString(DfmString(name1254)) << ")\n"
          << "set(TOLV_BRAND_SLUG " << CMakeString(platform::FileNamePartOf(name.text)) << ")\n";
    text("TOLV_BRAND_HOST", host.text);
    text("TOLV_BRAND_LAUNCHER_URL", launcherUrl);
    text("TOLV_BRAND_OPTIONS_URL", optionsUrl);
    text("TOLV_BRAND_REALM_URL", realmUrl);
    text("TOLV_BRAND_SUPPORT_URL", supportUrl);
    text("TOLV_BRAND_PATCH_URL", patchUrl);
    text("TOLV_BRAND_PATCH_KEY", patchKey);
    if (!version.empty()) {
        cmake << "set(TOLV_BRAND_VERSION " << CMakeString(versionText) << ")\n";
        for (int i = 0; i < 4; ++i) cmake << "set(TOLV_BRAND_VERSION_" << i << " " << version[i] << ")\n";
    }
    WriteFile(outDir / "Launcher.ini", ini);
    WriteFile(outDir / "brand.cmake", cmake.str());
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::cerr << "usage: make_brand <brand.ini> <out-dir> [<font.ttf>]\n";
        return 2;
    }
    try {
        return Run(argv[1], argv[2], argc == 4 ? argv[3] : "");
    } catch (const Failure& f) {
        std::cerr << f.message << "\n";
    } catch (const std::exception& e) {
        std::cerr << argv[1] << ": " << e.what() << "\n";
    }
    return 1;
}
