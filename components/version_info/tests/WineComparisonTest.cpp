// Our reader against an independent one: exiftool, on every Windows DLL and
// program that Debian's wine packages install. Both read the standard keys
// under the file's first translation and the fixed record's file version;
// every value must agree, and the few known ways in which exiftool shows a
// value differently are spelt out below.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <random>
#include <sstream>
#include <stdexcept>

#include "VersionFixtures.h"
#include "platform/common/Utf8.h"

namespace {

namespace fs = std::filesystem;
using version_test::Block;

// --- A small JSON reader, enough for exiftool's -j output ---------------------

struct Json {
    // A Number keeps its text as written; nothing converts it.
    enum Kind { Null, Bool, Number, String, Array, Object } kind = Null;
    std::string text;  // strings, and numbers as written
    std::vector<Json> items;
    // An object's members, name by name. Two lists rather than one of pairs:
    // a pair cannot hold the type being defined, a vector can.
    std::vector<std::string> names;
    // values[i] belongs to names[i]; both grow together in ObjectValue.
    std::vector<Json> values;
};

// A recursive-descent parser over a borrowed string: s_ is a reference, so the text must outlive
// the parser, as output does in ExiftoolReadings.
class JsonParser {
public:
    explicit JsonParser(const std::string& text) : s_(text) {}

    // The parse succeeds only if one whole value is read and nothing but blanks follows it.
    bool Parse(Json& out)
    {
        if (!Value(out)) return false;
        Blank();
        return at_ == s_.size();
    }

private:
    void Blank()
    {
        while (at_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[at_]))) ++at_;
    }

    // The first character picks the kind; anything other than an object, array or string is read
    // as a bare token up to the next delimiter or blank.
    bool Value(Json& out)
    {
        Blank();
        if (at_ >= s_.size()) return false;
        const char c = s_[at_];
        if (c == '{') return ObjectValue(out);
        if (c == '[') return ArrayValue(out);
        if (c == '"') {
            out.kind = Json::String;
            return StringValue(out.text);
        }
        const std::size_t start = at_;
        while (at_ < s_.size() && std::string(",]} \t\r\n").find(s_[at_]) == std::string::npos) ++at_;
        out.text = s_.substr(start, at_ - start);
        // Any token other than null, true or false counts as a Number, without checking that it is
        // numeric.
        out.kind = out.text == "null"                            ? Json::Null
                   : (out.text == "true" || out.text == "false") ? Json::Bool
                                                                 : Json::Number;
        // An empty token, such as a ',' or ']' where a value should be, fails the parse.
        return !out.text.empty();
    }

    bool ObjectValue(Json& out)
    {
        out.kind = Json::Object;
        ++at_;
        Blank();
        // The comma expression consumes the '}' and returns true for an empty object.
        if (at_ < s_.size() && s_[at_] == '}') return ++at_, true;
        while (true) {
            Blank();
            std::string name;
            // After a ',' the next member must begin with a quoted name, so a trailing comma
            // before '}' fails here.
            if (at_ >= s_.size() || s_[at_] != '"' || !StringValue(name)) return false;
            Blank();
            if (at_ >= s_.size() || s_[at_++] != ':') return false;
            Json value;
            if (!Value(value)) return false;
            out.names.push_back(std::move(name));
            out.values.push_back(std::move(value));
            Blank();
            if (at_ < s_.size() && s_[at_] == ',') {
                ++at_;
                continue;
            }
            return at_ < s_.size() && s_[at_++] == '}';
        }
    }

    // A trailing comma fails too: Value then meets ']' and reads an empty token.
    bool ArrayValue(Json& out)
    {
        out.kind = Json::Array;
        ++at_;
        Blank();
        if (at_ < s_.size() && s_[at_] == ']') return ++at_, true;
        while (true) {
            Json value;
            if (!Value(value)) return false;
            out.items.push_back(std::move(value));
            Blank();
            if (at_ < s_.size() && s_[at_] == ',') {
                ++at_;
                continue;
            }
            return at_ < s_.size() && s_[at_++] == ']';
        }
    }

    // at_ starts on the opening quote; unescaped bytes, UTF-8 among them, are copied through
    // unchanged.
    bool StringValue(std::string& out)
    {
        ++at_;  // the opening quote
        while (at_ < s_.size()) {
            const char c = s_[at_++];
            if (c == '"') return true;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (at_ >= s_.size()) return false;
            const char e = s_[at_++];
            switch (e) {
            case 'n': out += '\n'; break;
            case 't': out += '\t'; break;
            case 'r': out += '\r'; break;
            case 'b': out += '\b'; break;
            case 'f': out += '\f'; break;
            case 'u': {
                if (at_ + 4 > s_.size()) return false;
                std::uint32_t code = std::stoul(s_.substr(at_, 4), nullptr, 16);
                at_ += 4;
                if (code >= 0xD800 && code < 0xDC00 && s_.compare(at_, 2, "\\u") == 0) {
                    const std::uint32_t low = std::stoul(s_.substr(at_ + 2, 4), nullptr, 16);
                    code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                    at_ += 6;
                }
                platform::utf8::Append(out, code);
                break;
            }
            default: out += e;
            }
        }
        // Running out of text before the closing quote fails.
        return false;
    }

    const std::string& s_;
    std::size_t at_ = 0;
};

// --- The two readers ------------------------------------------------------------

// What one reader says about one file: key → value, plus the fixed record's
// file version as "a.b.c.d" under "FileVersionNumber" (and, for ours, the
// number of translations).
using Reading = std::map<std::string, std::string>;
// The leading '#' keeps this entry apart from the twelve standard key names in the same map.
const char* const kTranslationCount = "#translations";

// folders is a ':' separated list; missing or non-directory entries are skipped, only the top
// level of each folder is scanned, and the extension matches in any case.
std::vector<std::string> PeFilesIn(const std::string& folders)
{
    std::vector<std::string> files;
    std::stringstream list(folders);
    std::string folder;
    while (std::getline(list, folder, ':')) {
        std::error_code error;
        if (folder.empty() || !fs::is_directory(folder, error)) continue;
        for (const auto& entry : fs::directory_iterator(folder, error)) {
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
            if ((ext == ".dll" || ext == ".exe") && entry.is_regular_file(error))
                files.push_back(entry.path().string());
        }
    }
    // Sorting keeps the file order, and so the report order, stable from run to run.
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<Reading> OurReading(const std::string& path)
{
    auto block = Block::Read(path);
    if (!block) return std::nullopt;
    Reading reading;
    if (auto fixed = block->Binary("\\"); fixed && fixed->size() >= 52) {
        std::uint32_t ms = 0, ls = 0;
        std::memcpy(&ms, fixed->data() + 8, 4);
        std::memcpy(&ls, fixed->data() + 12, 4);
        reading["FileVersionNumber"] = std::to_string(ms >> 16) + "." + std::to_string(ms & 0xFFFF) + "." +
                                       std::to_string(ls >> 16) + "." + std::to_string(ls & 0xFFFF);
    }
    const auto translations = block->Translations();
    reading[kTranslationCount] = std::to_string(translations.size());
    // Without translations the reading holds only the version number and a count of "0", which
    // makes the comparison skip its strings.
    if (translations.empty()) return reading;
    char code[9];
    // Same layout as TVersionInfo's code: the low word, then the high word.
    std::snprintf(code, sizeof code, "%04X%04X", translations[0] & 0xFFFF, translations[0] >> 16);
    for (const char* key : version_test::kStandardKeys)
        if (auto text = block->Text(std::string("\\StringFileInfo\\") + code + "\\" + key)) reading[key] = *text;
    return reading;
}

// One exiftool run over all files; its readings by file path.
std::optional<std::map<std::string, Reading>> ExiftoolReadings(const std::vector<std::string>& files,
                                                               const fs::path& workFolder)
{
    const fs::path argFile = workFolder / "files.txt";
    {
        std::ofstream out(argFile);
        for (const auto& f : files) out << f << '\n';
    }
    // -j asks for JSON, -G1 puts a group before each tag name ("EXE:..."), and -@ reads the file
    // list from argFile; stderr is thrown away.
    const std::string command = std::string(TOLV_EXIFTOOL) + " -j -G1 -charset filename=utf8 -@ '" + argFile.string() +
                                "' 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    if (!pipe) return std::nullopt;
    std::string output;
    char buffer[65536];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    ::pclose(pipe);

    Json root;
    // exiftool's -j output is a JSON array with one object per file; anything else counts as no
    // answer.
    if (!JsonParser(output).Parse(root) || root.kind != Json::Array) return std::nullopt;
    std::map<std::string, Reading> readings;
    for (const Json& file : root.items) {
        Reading reading;
        std::string source;
        for (std::size_t i = 0; i < file.names.size(); ++i) {
            const std::string& name = file.names[i];
            if (name == "SourceFile") source = file.values[i].text;
            // Only tags in the EXE group are kept, with the "EXE:" prefix cut off; SourceFile is
            // the path as listed, so lookups by the same path string succeed.
            if (name.rfind("EXE:", 0) == 0) reading[name.substr(4)] = file.values[i].text;
        }
        readings[source] = std::move(reading);
    }
    return readings;
}

// The languages a file holds its version resource in, in file order: a plain
// walk of the resource directory, separate from the reader's.
std::vector<std::uint32_t> VersionLanguages(const std::string& path)
{
    const auto b = version_test::FileBytes(path);
    // at() throws out_of_range on any read past the end of the file, which the catch below turns
    // into an empty list.
    auto u16 = [&](std::size_t at) -> std::uint32_t { return b.at(at) | (b.at(at + 1) << 8); };
    auto u32 = [&](std::size_t at) -> std::uint32_t { return u16(at) | (u16(at + 2) << 16); };
    std::vector<std::uint32_t> languages;
    try {
        // The PE header offset is at 0x3C; the optional header follows the 4-byte signature and
        // 20-byte file header, whose size field sits at pe+20 and section count at pe+6.
        const std::size_t pe = u32(0x3C);
        const std::size_t optional = pe + 24;
        const std::size_t sections = optional + u16(pe + 20);
        // The resource directory entry is the third data directory: 112 bytes in a PE32 header,
        // 128 in a PE32+ header (magic 0x20B).
        const std::uint32_t resourceRva = u32(optional + (u16(optional) == 0x20B ? 128 : 112));
        // Section headers are 40 bytes: virtual size at +8, virtual address at +12, raw size at
        // +16 and raw offset at +20; the larger of the two sizes bounds the match.
        auto fileOffset = [&](std::uint32_t rva) -> std::size_t {
            for (std::size_t i = 0; i < u16(pe + 6); ++i) {
                const std::size_t s = sections + 40 * i;
                if (rva >= u32(s + 12) && rva - u32(s + 12) < std::max(u32(s + 8), u32(s + 16)))
                    return u32(s + 20) + (rva - u32(s + 12));
            }
            throw std::out_of_range("address outside the sections");
        };
        const std::size_t base = fileOffset(resourceRva);
        // A directory has a 16-byte header, with counts of named and numbered entries at +12 and
        // +14, then 8-byte entries; the offset's top bit marks a subdirectory and is masked off.
        auto entries = [&](std::size_t directory) {
            std::vector<std::pair<std::uint32_t, std::uint32_t>> list;
            for (std::size_t i = 0; i < u16(directory + 12) + u16(directory + 14); ++i)
                list.push_back({u32(directory + 16 + 8 * i), u32(directory + 20 + 8 * i) & 0x7FFFFFFF});
            return list;
        };
        for (const auto& [type, typeDirectory] : entries(base)) {
            // Type 16 is the version resource; only its first name is read, and every language
            // under that name is listed.
            if (type != 16) continue;
            const auto names = entries(base + typeDirectory);
            if (names.empty()) break;
            for (const auto& [language, data] : entries(base + names.front().second)) languages.push_back(language);
            break;
        }
    } catch (const std::out_of_range&) {
        // A file too short or too odd to walk reports no languages rather than stopping the test.
        languages.clear();
    }
    return languages;
}

// --- The comparison ----------------------------------------------------------------

// exiftool names a string after the key as the file spells it ("FileVERSION");
// our reader matches keys without regard to case, so the comparison does too.
std::optional<std::string> ExiftoolValue(const Reading& exif, const std::string& key)
{
    // A linear search, because exiftool's names may differ in case from the standard keys.
    for (const auto& [name, value] : exif)
        if (name.size() == key.size() && std::equal(name.begin(), name.end(), key.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
            }))
            return value;
    return std::nullopt;
}

struct Tally {
    // files counts every file, withVersion those our reader found a block in, values the strings
    // compared, and multilingual those whose strings were skipped.
    std::size_t files = 0, withVersion = 0, values = 0, multilingual = 0;
};

// Files whose strings exiftool cannot show, with the reason.
using KnownBlindSpots = std::map<std::string, std::string>;

Tally CompareWithExiftool(const std::vector<std::string>& files, const KnownBlindSpots& blindSpots = {})
{
    Tally tally;
    std::random_device seed;
    // A random suffix gives each run its own work folder.
    const fs::path work = fs::temp_directory_path() / ("tolv-exiftool-" + std::to_string(seed()));
    fs::create_directories(work);
    auto theirs = ExiftoolReadings(files, work);
    // The folder only held the argument file, and the readings are in memory by now, so it is
    // removed at once.
    fs::remove_all(work);
    EXPECT_TRUE(theirs) << "exiftool gave no readable answer";
    if (!theirs) return tally;

    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ++tally.files;
        auto found = theirs->find(file);
        if (found == theirs->end()) {
            ADD_FAILURE() << "exiftool did not report the file";
            continue;
        }
        const Reading& exif = found->second;
        auto ours = OurReading(file);
        if (!ours) {
            // exiftool shows the fixed record whenever there is a version resource.
            EXPECT_EQ(exif.count("FileVersionNumber"), 0u) << "exiftool found a version resource, we did not";
            continue;
        }
        ++tally.withVersion;
        if (exif.count("FileVersionNumber") == 0) {
            ADD_FAILURE() << "we found a version resource, exiftool did not";
            continue;
        }
        EXPECT_EQ((*ours)["FileVersionNumber"], exif.at("FileVersionNumber"));
        // A blind spot skips only the strings; the fixed version above has already been compared.
        if (blindSpots.count(fs::path(file).filename().string())) continue;
        // With the resource in several languages, exiftool shows the first
        // in the file; our reader takes the one Windows would (neutral, then
        // U.S. English, then English), so the two may read different ones.
        if (VersionLanguages(file).size() > 1) {
            ++tally.multilingual;
            continue;
        }
        // Without a translation list, exiftool still shows the strings of the
        // first string table; a reader that goes by translation finds none.
        if ((*ours)[kTranslationCount] == "0") continue;
        for (const char* key : version_test::kStandardKeys) {
            auto mine = ours->find(key);
            auto other = ExiftoolValue(exif, key);
            // Both sides missing a key is agreement; a key on one side only fails with both values
            // shown.
            if (mine == ours->end() || !other) {
                EXPECT_EQ(mine == ours->end(), !other)
                    << key << ": ours " << (mine == ours->end() ? "missing" : '"' + mine->second + '"') << ", exiftool "
                    << (other ? '"' + *other + '"' : "missing");
                continue;
            }
            ++tally.values;
            EXPECT_EQ(mine->second, *other) << key;
        }
    }
    return tally;
}

// An empty TOLV_EXIFTOOL means there is no exiftool to run.
bool HaveExiftool() { return !std::string(TOLV_EXIFTOOL).empty(); }

TEST(ExiftoolComparison, WineFilesAgreeInEveryStandardKey)
{
    if (!HaveExiftool()) GTEST_SKIP() << "exiftool is not installed (Debian: libimage-exiftool-perl)";
    const auto files = PeFilesIn(TOLV_WINE_PE_DIRS);
    if (files.empty()) GTEST_SKIP() << "no .dll or .exe files in " << TOLV_WINE_PE_DIRS << " (Debian: wine64)";
    const Tally tally = CompareWithExiftool(files);
    std::printf("[ compared ] %zu files, %zu with a version resource, %zu values; %zu in several languages\n",
                tally.files, tally.withVersion, tally.values, tally.multilingual);
    // At least one compared value is required, so a run that compared nothing does not pass.
    EXPECT_GT(tally.values, 0u);
}

TEST(ExiftoolComparison, FixtureFilesAgreeWhereExiftoolCanSee)
{
    if (!HaveExiftool()) GTEST_SKIP() << "exiftool is not installed (Debian: libimage-exiftool-perl)";
    const auto files = PeFilesIn(TOLV_VERSION_FIXTURE_DIR);
    ASSERT_FALSE(files.empty());
    const KnownBlindSpots blindSpots = {
        {"embedded_zero.exe",
         "exiftool takes the block \"StringFileInfo\" only in that spelling; this file spells it in lower case, "
         "as Windows accepts, so exiftool shows none of its strings"},
    };
    const Tally tally = CompareWithExiftool(files, blindSpots);
    // Five fixtures have a version block: two_translations, commas_blanks, odd_case, embedded_zero
    // and no_translation; no_version and no_resources have none, and missing.exe is not on disk to
    // be listed.
    EXPECT_EQ(tally.withVersion, 5u);
}

}  // namespace
