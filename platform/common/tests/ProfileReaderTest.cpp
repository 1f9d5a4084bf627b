// How a settings value is found in a profile text, case by case, and how a
// profile file that cannot be read falls back.
#include "platform/common/ProfileReader.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace platform::ini {
namespace {

struct LookupCase {
    std::string name;
    std::string text;
    std::string section;
    std::string key;
    std::string fallback;
    std::string expected;
};

std::ostream& operator<<(std::ostream& os, const LookupCase& c) { return os << c.name; }

std::vector<LookupCase> LookupCases()
{
    const std::string x2047(2047, 'x');
    const std::string x2048(2048, 'x');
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
        {"LineWithoutEqualsIgnored", "[Options]\nkey\nkey=x\n", "Options", "key", "d", "x"},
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
        {"KeyOfNextSection", "[Options]\n[Other]\nkey=x\n", "Options", "key", "d", "d"},
        {"KeyOfEarlierSection", "[Other]\nkey=x\n[Options]\nkey2=y\n", "Options", "key", "d", "d"},

        // The first section and the first key win.
        {"FirstKeyWins", "[Options]\nkey=first\nKEY=second\n", "Options", "key", "d", "first"},
        {"FirstSectionWins", "[Options]\nkey=first\n[OPTIONS]\nkey=second\n", "Options", "key", "d", "first"},
        {"RepeatedSectionNotSearched", "[Options]\na=1\n[Other]\n[Options]\nkey=second\n", "Options", "key", "d",
         "d"},

        // Section headers.
        {"BracketWithoutCloseIsNoHeader", "[Options]\n[Broken\nkey=x\n", "Options", "key", "d", "x"},
        {"NameRunsToLastBracket", "[Op]tions]\nkey=x\n", "Op]tions", "key", "d", "x"},
        {"ByteOrderMarkHidesFirstHeader", "\xEF\xBB\xBF[Options]\nkey=x\n", "Options", "key", "d", "d"},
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
        {"QuotesNotCountedInLength", "[Options]\nkey=\"" + x2047 + "\"\n", "Options", "key", "d", x2047},

        // The fallback, as Windows hands it back.
        {"FallbackLosesTrailingBlanks", "", "Options", "key", " Tolvendrik  ", " Tolvendrik"},
        {"FallbackCut", "", "Options", "key", x2048, x2047},
        {"FallbackUnusedForPresentKey", "[Options]\nkey=x\n", "Options", "key", "fallback  ", "x"},
    };
}

class ProfileLookup : public ::testing::TestWithParam<LookupCase> {};

TEST_P(ProfileLookup, FindsTheValueAsWindowsWould)
{
    const LookupCase& c = GetParam();
    EXPECT_EQ(FindProfileString(c.text, c.section, c.key, c.fallback), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileLookup, ::testing::ValuesIn(LookupCases()),
                         [](const auto& info) { return info.param.name; });

// The six settings of the launcher in one realistic file, as a server owner
// writes it on Windows.
TEST(ProfileLookupFile, ReadsEverySettingOfARealisticFile)
{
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
    EXPECT_EQ(FindProfileString(text, "Options", "OptionsURL", "d"), "");
    EXPECT_EQ(FindProfileString(text, "Options", "RealmURL", "default"), "default");
    EXPECT_EQ(FindProfileString(text, "Options", "SupportURL", "default"), "default");
}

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
        std::ofstream(path, std::ios::binary) << bytes;
        return path.string();
    }

    std::filesystem::path folder_;
};

TEST_F(ProfileFile, ReadsTheFilesValue)
{
    const std::string path = Write("Launcher.ini", "[Options]\r\nLauncherTitle=From file\r\n");
    EXPECT_EQ(ReadProfileString(path, "Options", "LauncherTitle", "d"), "From file");
    EXPECT_EQ(ReadProfileString(path, "Options", "Missing", "d"), "d");
}

TEST_F(ProfileFile, UnreadableFilesGiveTheFallback)
{
    EXPECT_EQ(ReadProfileString((folder_ / "missing.ini").string(), "Options", "key", "d  "), "d");
    EXPECT_EQ(ReadProfileString(folder_.string(), "Options", "key", "d"), "d") << "a folder";
}

TEST_F(ProfileFile, OversizedFileIsNotReadIntoMemory)
{
    std::string text = "[Options]\nkey=x\n";
    text.resize(kMaxProfileFileSize + 1, '\n');
    const std::string path = Write("huge.ini", text);
    EXPECT_EQ(ReadProfileString(path, "Options", "key", "d"), "d");
}

}  // namespace
}  // namespace platform::ini
