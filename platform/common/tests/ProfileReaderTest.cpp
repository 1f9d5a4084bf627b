// How a settings value is found in a profile text, case by case, and how a
// profile file that cannot be read falls back. The expected values are what
// the system's own profile functions give for the same bytes.
#include "platform/common/ProfileReader.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <chrono>
#include <filesystem>
#include <future>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace platform::ini {
namespace {

// One lookup: the file bytes, the section and key asked for and the fallback, with the text
// FindProfileString must give; the name also names the generated test.
struct LookupCase {
    std::string name;
    std::string text;
    std::string section;
    std::string key;
    std::string fallback;
    std::string expected;
};

// Printing only the name keeps gtest's failure messages short; the texts can hold thousands of
// characters and NUL bytes.
std::ostream& operator<<(std::ostream& os, const LookupCase& c) { return os << c.name; }

// 8-bit text as UTF-16 with its byte-order mark.
std::string Utf16(const std::string& text, bool bigEndian)
{
    // The mark goes first in the chosen order, which tells the reader which byte order the units
    // that follow use.
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    // Each byte becomes one UTF-16 unit with a zero high byte, so only characters up to U+00FF can
    // be written this way; 'A' gives 41 00 little endian and 00 41 big endian.
    for (const char c : text) {
        bytes += bigEndian ? '\0' : c;
        bytes += bigEndian ? c : '\0';
    }
    return bytes;
}

// Cases whose bytes hold a NUL are built with std::string(pointer, length), since a literal alone
// would end at its first NUL.
std::vector<LookupCase> LookupCases()
{
    // Lengths at the 2047-character room and one either side: 2047 fits, 2048 is cut to 2047, and
    // 2046 inside two quotes fills the room exactly.
    const std::string x2046(2046, 'x');
    const std::string x2047(2047, 'x');
    const std::string x2048(2048, 'x');
    // Some cases reach past the header's wording: CommentLineSkipped passes only because ";key" is
    // another key, and CrEndsTheValue shows a bare CR splitting one line in two, so "set portal
    // xx" becomes a line without '='. In ClosingQuoteBeyondRoomCostsACharacter the value is 2049
    // characters with its quotes and comes back as 2046 x's without quotes; with 2048 x's quoted
    // it comes back as 2047 x's. Utf16ValueInUtf8 spells its bytes by hand to hold a unit whose
    // high byte is not zero, which Utf16() cannot produce, and its key stands before any section.
    return {
        // Lines and their ends.
        {"PlainValue", "[Options]\nLauncherTitle=Tolvendrik\n", "Options", "LauncherTitle", "d", "Tolvendrik"},
        {"CrLfLineEnds", "[Options]\r\nA=1\r\nRealmListURL=logon.example\r\n", "Options", "RealmListURL", "d",
         "logon.example"},
        {"LastLineWithoutEnd", "[Options]\nkey=value", "Options", "key", "d", "value"},
        {"BlankLinesAround", "\n\n[Options]\n\n\r\n\nkey=x\n\n", "Options", "key", "d", "x"},
        {"CommentLineSkipped", "[Options]\n;key=commented\nkey=real\n", "Options", "key", "d", "real"},
        {"IndentedCommentSkipped", "[Options]\n \t;key=commented\nkey=real\n", "Options", "key", "d", "real"},
        {"SemicolonInValueKept", "[Options]\nkey=value ; note\n", "Options", "key", "d", "value ; note"},
        {"HashIsNoComment", "[Options]\n#key=x\n", "Options", "#key", "d", "x"},
        {"LineWithoutEqualsHidesLaterLines", "[Options]\nkey\nkey=x\n", "Options", "key", "d", "d"},
        {"CommentIsAKeyOfItsOwn", "[Options]\n;key=x\n", "Options", ";key", "d", "x"},

        // A bare CR ends a line wherever it stands; so do runs of line ends.
        {"BareCrLineEnds", "[Options]\rA=1\rkey=x\r", "Options", "key", "d", "x"},
        {"MixedLineEnds", "[Options]\r\nA=1\rkey=x\n\r\rB=2", "Options", "B", "d", "2"},
        {"CrEndsTheValue", "[Options]\r\nRealmListURL=evil.example\rset portal xx\r\n", "Options", "RealmListURL", "d",
         "evil.example"},
        {"TextAfterCrIsANewLine", "[Options]\nkey=a\rother=b\n", "Options", "other", "d", "b"},
        {"LineWithoutEqualsIsNoEmptyValue", "[Options]\nkey\n", "Options", "key", "d", "d"},

        // Letter case: only ASCII letters are folded.
        {"SectionInOtherCase", "[oPTIONS]\nkey=x\n", "Options", "key", "d", "x"},
        {"KeyInOtherCase", "[Options]\nlauncherurl=x\n", "Options", "LauncherURL", "d", "x"},
        {"NonAsciiLettersNotFolded", "[Options]\n\xE4=x\n", "Options", "\xC4", "d", "d"},

        // Blanks and tabs.
        {"BlanksAndTabsTrimmed", "[Options]\n \t LauncherTitle \t= \t Tolvendrik Realm \t\n", "Options",
         "LauncherTitle", "d", "Tolvendrik Realm"},
        {"InnerBlanksAndTabsKept", "[Options]\nkey=a \t b\n", "Options", "key", "d", "a \t b"},
        {"BlanksInsideBrackets", "  [ Options ]\nkey=x\n", "Options", "key", "d", "x"},
        {"BlanksAroundAskedNames", "[Options]\nkey=x\n", " Options ", "\tkey ", "d", "x"},
        {"ControlBlanksTrimmed",
         "[Options]\nkey=\x0B\x0C\x1A"
         "a\x1A\x0C\x0B\n",
         "Options", "key", "d", "a"},
        {"OtherControlsAndNoBreakSpaceKept",
         "[Options]\nkey=\x1F\xA0"
         "a\xA0\x01\n",
         "Options", "key", "d",
         "\x1F\xA0"
         "a\xA0\x01"},
        {"BlankInsideKeyName", "[Options]\nLauncher Title=x\n", "Options", "LauncherTitle", "d", "d"},
        {"TextAfterHeaderIgnored", "[Options] ; the launcher's\nkey=x\n", "Options", "key", "d", "x"},

        // Present but empty values are not missing.
        {"EmptyValue", "[Options]\nLauncherURL=\n", "Options", "LauncherURL", "d", ""},
        {"BlankValue", "[Options]\nLauncherURL= \t \n", "Options", "LauncherURL", "d", ""},
        {"EmptyQuotedValue", "[Options]\nkey=\"\"\n", "Options", "key", "d", ""},

        // Missing pieces give the fallback.
        {"EmptyText", "", "Options", "key", "fallback", "fallback"},
        {"OnlySectionHeader", "[Options]\n", "Options", "key", "fallback", "fallback"},
        {"KeyAbsent", "[Options]\nother=1\n", "Options", "key", "fallback", "fallback"},
        {"SectionAbsent", "[Other]\nkey=1\n", "Options", "key", "fallback", "fallback"},
        {"KeyBeforeAnySection", "key=x\n[Options]\n", "Options", "key", "d", "d"},
        {"KeyBeforeAnySectionIsInTheNamelessOne", "key=x\n[Options]\n", "", "key", "d", "x"},
        {"KeyOfNextSection", "[Options]\n[Other]\nkey=x\n", "Options", "key", "d", "d"},
        {"KeyOfEarlierSection", "[Other]\nkey=x\n[Options]\nkey2=y\n", "Options", "key", "d", "d"},

        // The first section and the first key win.
        {"FirstKeyWins", "[Options]\nkey=first\nKEY=second\n", "Options", "key", "d", "first"},
        {"FirstSectionWins", "[Options]\nkey=first\n[OPTIONS]\nkey=second\n", "Options", "key", "d", "first"},
        {"RepeatedSectionNotSearched", "[Options]\na=1\n[Other]\n[Options]\nkey=second\n", "Options", "key", "d", "d"},

        // Section headers.
        {"BracketWithoutCloseIsNoHeader", "[Options]\n[Broken\nkey=x\n", "Options", "key", "d", "x"},
        {"NameRunsToLastBracket", "[Op]tions]\nkey=x\n", "Op]tions", "key", "d", "x"},
        {"NulEndsTheSectionName", std::string("[Options\0junk]\nkey=x\n", 20), "Options", "key", "d", "x"},
        {"ByteOrderMarkOnOwnLine", "\xEF\xBB\xBF\n[Options]\nkey=x\n", "Options", "key", "d", "x"},

        // Values.
        {"EqualsInValue", "[Options]\nRealmURL=http://h/index.php?module=online&a=b\n", "Options", "RealmURL", "d",
         "http://h/index.php?module=online&a=b"},
        {"DoubleQuotesRemoved", "[Options]\nkey=\"a b\"\n", "Options", "key", "d", "a b"},
        {"SingleQuotesRemoved", "[Options]\nkey='a b'\n", "Options", "key", "d", "a b"},
        {"BlanksInsideQuotesKept", "[Options]\nkey= \" a \" \n", "Options", "key", "d", " a "},
        {"OnlyOnePairRemoved", "[Options]\nkey=\"\"x\"\"\n", "Options", "key", "d", "\"x\""},
        {"UnbalancedQuoteKept", "[Options]\nkey=\"abc\n", "Options", "key", "d", "\"abc"},
        {"MixedQuotesKept", "[Options]\nkey=\"abc'\n", "Options", "key", "d", "\"abc'"},
        {"LoneQuoteKept", "[Options]\nkey=\"\n", "Options", "key", "d", "\""},
        {"InnerQuotesKept", "[Options]\nkey=a \"b\"\n", "Options", "key", "d", "a \"b\""},

        // The value buffer.
        {"LongestValueKept", "[Options]\nkey=" + x2047 + "\n", "Options", "key", "d", x2047},
        {"LongerValueCut", "[Options]\nkey=" + x2048 + "y\n", "Options", "key", "d", x2047},
        {"QuotesNotCountedInLength", "[Options]\nkey=\"" + x2046 + "\"\n", "Options", "key", "d", x2046},
        {"ClosingQuoteBeyondRoomCostsACharacter", "[Options]\nkey=\"" + x2047 + "\"\n", "Options", "key", "d", x2046},
        {"QuotedValueFarBeyondRoomKeepsNoQuote", "[Options]\nkey=\"" + x2048 + "\"\n", "Options", "key", "d", x2047},

        // A NUL ends a name or a value; what follows it on that line is lost.
        {"NulEndsTheValue", std::string("[Options]\nkey=ab\0cd\nnext=n\n", 27), "Options", "key", "d", "ab"},
        {"NulDoesNotEndTheLine", std::string("[Options]\nkey=ab\0next=n\n", 24), "Options", "next", "d", "d"},
        {"NulFirstGivesEmptyValue", std::string("[Options]\nkey=\0cd\n", 18), "Options", "key", "d", ""},
        {"BlankBeforeNulKept", std::string("[Options]\nkey=ab \0\n", 19), "Options", "key", "d", "ab "},
        {"NulBeforeClosingQuote", std::string("[Options]\nkey=\"ab\0\"\n", 20), "Options", "key", "d", "\"ab"},
        {"NulEndsTheKeyName", std::string("[Options]\nkey\0junk=x\n", 21), "Options", "key", "d", "x"},

        // Byte-order marks: UTF-8 and UTF-16 files give UTF-8 values.
        {"Utf8ByteOrderMarkSkipped", "\xEF\xBB\xBF[Options]\nkey=caf\xC3\xA9\n", "Options", "key", "d", "caf\xC3\xA9"},
        {"Utf16LittleEndian", Utf16("[Options]\r\nkey=x\r\n", false), "Options", "key", "d", "x"},
        {"Utf16BigEndian", Utf16("[Options]\r\nkey=x\r\n", true), "Options", "key", "d", "x"},
        {"Utf16ValueInUtf8", std::string("\xFF\xFEk\0=\0\xE9\0\xAC\x20\n\0", 12), "", "k", "d", "\xC3\xA9\xE2\x82\xAC"},
        {"Utf16NulEndsTheValue", Utf16(std::string("[Options]\nkey=a\0b\n", 18), false), "Options", "key", "d", "a"},
        {"Utf16WithoutMarkIs8Bit", Utf16("[Options]\nkey=x\n", false).substr(2), "Options", "key", "d", "d"},
        {"Utf16LongValueCutInUnits", Utf16("[Options]\nkey=" + x2048 + "\n", false), "Options", "key", "d", x2047},

        // The fallback, as Windows hands it back.
        {"FallbackLosesTrailingBlanks", "", "Options", "key", " Tolvendrik  ", " Tolvendrik"},
        {"FallbackCut", "", "Options", "key", x2048, x2047},
        {"BlankFallbackKeepsOneBlank", "", "Options", "key", "   ", " "},
        {"FallbackLosesItsQuotes", "", "Options", "key", "\"q\" ", "q"},
        {"FallbackUnusedForPresentKey", "[Options]\nkey=x\n", "Options", "key", "fallback  ", "x"},
    };
}

// Runs each LookupCase as a test of its own.
class ProfileLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ProfileLookup, FindsTheValueAsWindowsWould)
{
    const LookupCase& c = GetParam();
    // FindProfileString gives only the text, without the ProfileSource that FindProfileValue also
    // reports.
    EXPECT_EQ(FindProfileString(c.text, c.section, c.key, c.fallback), c.expected);
}

// The name lambda makes gtest report each case by its name field; gtest requires those names to be
// unique and to hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ProfileLookup, ::testing::ValuesIn(LookupCases()),
                         [](const auto& info) { return info.param.name; });

// Where a value came from decides how a system reads its bytes: Windows
// turns a file's UTF-8 into its ANSI code page but leaves the launcher's own
// fallback as it is. A key present with an empty value is the file's.
TEST(ProfileLookupSource, TellsTheFilesValuesFromTheFallback)
{
    // One body serves every case: a value with bytes above 127, a key with an empty value, and a
    // bare key with no '='.
    const std::string body = "[Options]\nTitle=caf\xC3\xA9\nEmpty=\nBare\n";
    struct Case {
        const char* name;
        std::string text;
        const char* key;
        ProfileSource source;
        std::string value;
    } cases[] = {
        {"file bytes without a mark", body, "Title", ProfileSource::FileBytes, "caf\xC3\xA9"},
        {"an empty value is the file's", body, "Empty", ProfileSource::FileBytes, ""},
        {"UTF-8 with the mark", "\xEF\xBB\xBF" + body, "Title", ProfileSource::Utf8, "caf\xC3\xA9"},
        {"UTF-16 with the mark", Utf16("[Options]\r\nTitle=caf\xE9\r\n", false), "Title", ProfileSource::Utf8,
         "caf\xC3\xA9"},
        {"missing key", body, "Missing", ProfileSource::Fallback, "d\xFD"},
        {"key without '='", body, "Bare", ProfileSource::Fallback, "d\xFD"},
        {"missing key with the mark", "\xEF\xBB\xBF" + body, "Missing", ProfileSource::Fallback, "d\xFD"},
    };
    // SCOPED_TRACE adds the case's name to any failure inside this pass of the loop.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The fallback ends in a byte that never occurs in well-formed UTF-8, so a Fallback result
        // shows it handed back as given, not re-encoded. The UTF-16 case reports Utf8 because a
        // marked file's values come out in UTF-8.
        const ProfileValue found = FindProfileValue(c.text, "Options", c.key, "d\xFD");
        EXPECT_EQ(found.source, c.source);
        EXPECT_EQ(found.text, c.value);
    }
}

// The six settings of the launcher in one realistic file, as a server owner
// writes it on Windows.
TEST(ProfileLookupFile, ReadsEverySettingOfARealisticFile)
{
    // A comment line before the first section, CR LF ends, blanks around '=', a key in other case
    // with a quoted value, an empty value, and a key that exists only in a later section.
    const std::string text =
        "; Tolvendrik launcher\r\n"
        "[Options]\r\n"
        "LauncherTitle = Tolvendrik Classic\r\n"
        "RealmListURL=logon.tolvendrik.example\r\n"
        "launcherurl=\"http://tolvendrik.example/launcher.php\"\r\n"
        "OptionsURL=\r\n"
        "\r\n"
        "[Other]\r\n"
        "RealmURL=http://elsewhere.example/\r\n";
    EXPECT_EQ(FindProfileString(text, "Options", "LauncherTitle", "Tolvendrik"), "Tolvendrik Classic");
    EXPECT_EQ(FindProfileString(text, "Options", "RealmListURL", "d"), "logon.tolvendrik.example");
    EXPECT_EQ(FindProfileString(text, "Options", "LauncherURL", "d"), "http://tolvendrik.example/launcher.php");
    // Present but empty: the empty text, not the fallback.
    EXPECT_EQ(FindProfileString(text, "Options", "OptionsURL", "d"), "");
    // RealmURL exists only under [Other], so the lookup in Options falls back.
    EXPECT_EQ(FindProfileString(text, "Options", "RealmURL", "default"), "default");
    EXPECT_EQ(FindProfileString(text, "Options", "SupportURL", "default"), "default");
}

// Each test gets a new folder under the temporary directory, named by a random number, and
// TearDown removes it with all it holds.
class ProfileFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::random_device rd;
        folder_ = std::filesystem::temp_directory_path() / ("tolv-ini-" + std::to_string(rd()));
        std::filesystem::create_directories(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::string Write(const std::string& name, const std::string& bytes)
    {
        const auto path = folder_ / name;
        // Binary mode writes CR LF pairs and NUL bytes as given; the temporary stream is flushed
        // and closed at the end of this statement, before the path is returned.
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(ProfileFile, ReadsTheFilesValue)
{
    const std::string path = Write("Launcher.ini", "[Options]\r\nLauncherTitle=From file\r\n");
    EXPECT_EQ(ReadProfileString(path, "Options", "LauncherTitle", "d"), "From file");
    // The file is read again for each lookup; a key it lacks still gives the fallback.
    EXPECT_EQ(ReadProfileString(path, "Options", "Missing", "d"), "d");
}

TEST_F(ProfileFile, UnreadableFilesGiveTheFallback)
{
    // A missing file gives the fallback with its trailing blanks dropped, as any fallback does.
    EXPECT_EQ(ReadProfileString((folder_ / "missing.ini").string(), "Options", "key", "d  "), "d");
    // A folder exists but is no regular file, so it too counts as unreadable.
    EXPECT_EQ(ReadProfileString(folder_.string(), "Options", "key", "d"), "d") << "a folder";
}

TEST_F(ProfileFile, FileOver16MegabytesIsRead)
{
    std::string text = "[Options]\nkey=x\n";
    // Padding with line ends past 17 MiB puts "last" at the far end; finding it shows the whole
    // file is read and not a leading part of it.
    text.resize(17u * 1024 * 1024, '\n');
    text += "last=y\n";
    const std::string path = Write("huge.ini", text);
    EXPECT_EQ(ReadProfileString(path, "Options", "key", "d"), "x");
    EXPECT_EQ(ReadProfileString(path, "Options", "last", "d"), "y");
}

#ifndef _WIN32
// Opening a pipe for reading waits for a writer; the reader must not.
TEST_F(ProfileFile, PipeAndDeviceCountAsNoFile)
{
    // The FIFO sits in the test folder, so TearDown removes it with the rest.
    const std::string fifo = (folder_ / "Launcher.ini").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    // The read runs on its own thread, so an open that blocks shows up as a timeout instead of
    // hanging the whole test.
    auto reading = std::async(std::launch::async, [&] { return ReadProfileString(fifo, "Options", "key", "d"); });
    if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
        // Give the stuck reader its writer, so that the test can end.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        // The writer is closed at once, so a reader released by it sees end of file rather than
        // data.
        if (writer >= 0) ::close(writer);
        // FAIL() returns from the test body, but the destructor of a future from std::async still
        // waits for its thread, which the writer above has released.
        FAIL() << "reading a pipe waited for a writer";
    }
    // A pipe counts as no file, so the fallback comes back.
    EXPECT_EQ(reading.get(), "d");
    // A device that never runs out of bytes: read as a file it would never end, so it must count
    // as no file as well.
    EXPECT_EQ(ReadProfileString("/dev/zero", "Options", "key", "d"), "d");
}
#endif

}  // namespace
}  // namespace platform::ini
