// The version reader on real executables built from the fixture resources:
// what each kind of query gives, for PE32 and PE32+ files.
#include <gtest/gtest.h>

#include <map>

#include "PeImageBuilder.h"
#include "VersionFixtures.h"

namespace {

using platform::pe::ReadStats;
using version_test::Block;
using version_test::Fixture;

// On failure it records a non-fatal failure and returns an empty Block, so the calling test goes
// on and reports its own checks.
Block MustRead(const std::string& name)
{
    auto block = Block::Read(Fixture(name));
    if (!block) ADD_FAILURE() << name << " gave no version block";
    return block ? std::move(*block) : Block();
}

// Copies the 52-byte fixed record into 13 words. A missing or shorter record yields all zeros,
// which holds no signature.
std::array<std::uint32_t, 13> FixedRecord(Block& block)
{
    std::array<std::uint32_t, 13> words{};
    auto raw = block.Binary("\\");
    if (!raw || raw->size() < 52) return words;
    std::memcpy(words.data(), raw->data(), 52);
    return words;
}

// --- The fixed record --------------------------------------------------------

struct FixedCase {
    const char* file;
    // The version numbers as the fixed record holds them. Each MS word carries the first two parts
    // in its high and low halves, and each LS word the last two.
    std::uint32_t fileMS, fileLS, productMS, productLS;
};

void PrintTo(const FixedCase& c, std::ostream* os) { *os << c.file; }

class FixedRecordTest : public ::testing::TestWithParam<FixedCase> {};

TEST_P(FixedRecordTest, RootGivesTheSignedRecordWithTheVersionNumbers)
{
    const FixedCase& c = GetParam();
    Block block = MustRead(c.file);
    auto raw = block.Binary("\\");
    ASSERT_TRUE(raw);
    EXPECT_EQ(raw->size(), 52u);
    auto words = FixedRecord(block);
    EXPECT_EQ(words[0], 0xFEEF04BDu);
    EXPECT_EQ(words[2], c.fileMS);
    EXPECT_EQ(words[3], c.fileLS);
    EXPECT_EQ(words[4], c.productMS);
    EXPECT_EQ(words[5], c.productLS);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, FixedRecordTest,
                         ::testing::Values(FixedCase{"two_translations.exe", 0x00010000, 0x00000007, 0x00010000, 0},
                                           FixedCase{"no_translation.exe", 0x00020000, 0, 0x00020000, 0},
                                           FixedCase{"commas_blanks.exe", 0x00010002, 0x0003002D, 0x00010002,
                                                     0x0003002D},
                                           FixedCase{"odd_case.exe", 0x00030001, 0x00040001, 0x00030001, 0x00040001},
                                           FixedCase{"embedded_zero.exe", 0x00020005, 0x00000009, 0x00020005, 0}),
                         [](const auto& info) {
                             // A gtest name may not contain '.', so the extension is cut:
                             // "two_translations.exe" becomes "two_translations".
                             std::string name = info.param.file;
                             return name.substr(0, name.find('.'));
                         });

TEST(FixedRecord, EveryWayOfNamingTheRootFindsIt)
{
    Block block = MustRead("two_translations.exe");
    // The root may be named by a single backslash, by an empty path or by two backslashes.
    for (const char* path : {"\\", "", "\\\\"}) EXPECT_TRUE(block.Binary(path)) << '"' << path << '"';
}

// --- Translations --------------------------------------------------------------

TEST(Translations, AreTheRawEntriesLanguageInTheLowWord)
{
    struct Case {
        const char* file;
        std::vector<std::uint32_t> expected;
    };
    // Each expected list holds the raw 32-bit entries in file order. 0x04E40409 has language
    // 0x0409 in its low word.
    const Case cases[] = {
        {"two_translations.exe", {0x04E40409, 0x04B00407}},
        {"commas_blanks.exe", {0x04E40409}},
        {"odd_case.exe", {0x04E40409}},
        {"embedded_zero.exe", {0x04B00409}},
    };
    for (const Case& c : cases) {
        Block block = MustRead(c.file);
        auto raw = block.Binary("\\VarFileInfo\\Translation");
        ASSERT_TRUE(raw) << c.file;
        // At four bytes per entry, the raw value holds exactly the listed codes and nothing more.
        EXPECT_EQ(raw->size(), c.expected.size() * 4) << c.file;
        EXPECT_EQ(block.Translations(), c.expected) << c.file;
        // The reading taken from the path must give the same translations and fixed record as the
        // block's queries.
        const auto reading = platform::pe::ReadVersionStrings(Fixture(c.file));
        ASSERT_TRUE(reading) << c.file;
        EXPECT_EQ(reading->translations, c.expected) << c.file;
        EXPECT_EQ(reading->fixedFileInfo, FixedRecord(block)) << c.file;
    }
}

TEST(Translations, AFileWithoutTheListHasNone)
{
    Block block = MustRead("no_translation.exe");
    // Neither the list nor its parent node is present.
    EXPECT_FALSE(block.Binary("\\VarFileInfo\\Translation"));
    EXPECT_FALSE(block.Binary("\\VarFileInfo"));
    // Its strings are still there for whoever knows the code.
    EXPECT_EQ(block.Text("\\StringFileInfo\\040904B0\\FileVersion"), "2.0.0.0");
}

// --- Strings -------------------------------------------------------------------

struct StringCase {
    const char* file;
    const char* path;
    std::optional<std::string> expected;  // nothing: the query fails
};

void PrintTo(const StringCase& c, std::ostream* os) { *os << c.file << " " << c.path; }

class StringQueryTest : public ::testing::TestWithParam<StringCase> {};

TEST_P(StringQueryTest, GivesTheTextOrFails)
{
    const StringCase& c = GetParam();
    Block block = MustRead(c.file);
    EXPECT_EQ(block.Text(c.path), c.expected) << c.file << " " << c.path;
}

// The whole reading that the platform hands out finds what the query finds.
TEST_P(StringQueryTest, TheWholeReadingAgrees)
{
    const StringCase& c = GetParam();
    const std::string path = c.path;
    const std::string prefix = "\\StringFileInfo\\";
    // The prefix is compared ignoring case because the LetterCase cases ask for
    // "\STRINGFILEINFO\".
    ASSERT_TRUE(platform::ascii::EqualIgnoringCase(path.substr(0, prefix.size()), prefix));
    // The next backslash splits the code from the key: "\StringFileInfo\040904E4\FileVersion"
    // gives "040904E4" and "FileVersion". For "\StringFileInfo\\FileVersion" the code is empty,
    // and a trailing backslash stays in the key.
    const std::size_t slash = path.find('\\', prefix.size());
    ASSERT_NE(slash, std::string::npos);
    const auto reading = platform::pe::ReadVersionStrings(Fixture(c.file));
    ASSERT_TRUE(reading);
    // Find returns null when the pair is absent, which stands for a failed query here.
    const std::string* text = reading->Find(path.substr(prefix.size(), slash - prefix.size()), path.substr(slash + 1));
    EXPECT_EQ(text ? std::optional<std::string>(*text) : std::nullopt, c.expected) << c.file << " " << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    PlainTexts, StringQueryTest,
    ::testing::Values(StringCase{"two_translations.exe", "\\StringFileInfo\\040904E4\\FileVersion", "1.0.0.7"},
                      StringCase{"two_translations.exe", "\\StringFileInfo\\040904E4\\Comments", "Test build"},
                      StringCase{"two_translations.exe", "\\StringFileInfo\\040904E4\\SpecialBuild", "special 1"},
                      StringCase{"two_translations.exe", "\\StringFileInfo\\040704B0\\FileVersion", "1.0.0.7 (de)"},
                      // UTF-16 in the file, UTF-8 out; a character beyond the 16-bit range too.
                      StringCase{"two_translations.exe", "\\StringFileInfo\\040704B0\\CompanyName",
                                 "Gr\xC3\xB6\xC3\x9F"
                                 "e GmbH \xF0\x9F\x98\x80"},
                      StringCase{"commas_blanks.exe", "\\StringFileInfo\\040904E4\\FileVersion", "1, 2, 3, 45"},
                      StringCase{"no_translation.exe", "\\StringFileInfo\\040904B0\\FileVersion", "2.0.0.0"}));

INSTANTIATE_TEST_SUITE_P(LetterCase, StringQueryTest,
                         ::testing::Values(
                             // Stored as "fileVERSION" under "040904e4"; asked as usual.
                             StringCase{"odd_case.exe", "\\StringFileInfo\\040904E4\\FileVersion", "3.1.4.1"},
                             StringCase{"odd_case.exe", "\\StringFileInfo\\040904E4\\CompanyName", "Odd Case Inc."},
                             // The usual spelling in files is "OriginalFilename".
                             StringCase{"odd_case.exe", "\\StringFileInfo\\040904E4\\OriginalFileName", "odd_case.exe"},
                             StringCase{"two_translations.exe", "\\STRINGFILEINFO\\040904e4\\fileversion", "1.0.0.7"},
                             // The top blocks themselves stored in lower case.
                             StringCase{"embedded_zero.exe", "\\StringFileInfo\\040904B0\\Comments", "abc"}));

INSTANTIATE_TEST_SUITE_P(Quirks, StringQueryTest,
                         ::testing::Values(
                             // A zero inside a value ends the text.
                             StringCase{"embedded_zero.exe", "\\StringFileInfo\\040904B0\\Comments", "abc"},
                             // Value length in bytes instead of characters.
                             StringCase{"embedded_zero.exe", "\\StringFileInfo\\040904B0\\FileVersion", "2.5"},
                             // Marked as binary although it is a text (Windows would give the raw
                             // UTF-16 bytes, "2" when read as 8-bit text).
                             StringCase{"embedded_zero.exe", "\\StringFileInfo\\040904B0\\ProductVersion", "2.5.0"},
                             // No terminating zero: the value's length ends it.
                             StringCase{"embedded_zero.exe", "\\StringFileInfo\\040904B0\\CompanyName", "Tolv"},
                             // A key with no value at all is there and empty.
                             StringCase{"embedded_zero.exe", "\\StringFileInfo\\040904B0\\LegalCopyright", ""}));

INSTANTIATE_TEST_SUITE_P(
    NotThere, StringQueryTest,
    ::testing::Values(StringCase{"two_translations.exe", "\\StringFileInfo\\040904E4\\NoSuchKey", std::nullopt},
                      StringCase{"two_translations.exe", "\\StringFileInfo\\040704B0\\Comments", std::nullopt},
                      StringCase{"two_translations.exe", "\\StringFileInfo\\00000000\\FileVersion", std::nullopt},
                      // No translation selected: the code is empty.
                      StringCase{"two_translations.exe", "\\StringFileInfo\\\\FileVersion", std::nullopt},
                      StringCase{"two_translations.exe", "\\StringFileInfo\\040904E4\\FileVersion\\", std::nullopt},
                      StringCase{"two_translations.exe", "\\StringFileInfo\\040904E4\\FileVersio", std::nullopt},
                      StringCase{"two_translations.exe", "\\StringFileInfo\\040904E4\\FileVersionX", std::nullopt},
                      StringCase{"embedded_zero.exe", "\\StringFileInfo\\040904B0\\InternalName", std::nullopt}));

TEST(StringQueries, TextsStayIntactWhileOthersAreAsked)
{
    // Converted texts are written into the block; asking for one must not
    // overwrite another that the caller still holds.
    Block block = MustRead("two_translations.exe");
    // held keeps the pointers the queries returned, to be checked again after texts from the other
    // table are converted.
    std::map<std::string, const char*> held;
    for (const char* key :
         {"Comments", "CompanyName", "FileDescription", "FileVersion", "InternalName", "LegalCopyright",
          "LegalTrademarks", "OriginalFilename", "PrivateBuild", "ProductName", "ProductVersion", "SpecialBuild"}) {
        const void* value = nullptr;
        std::uint32_t length = 0;
        ASSERT_TRUE(platform::pe::VersionBlockQuery(block.Data(), std::string("\\StringFileInfo\\040904E4\\") + key,
                                                    &value, &length))
            << key;
        // The length counts the terminating zero, as in every text query.
        EXPECT_EQ(length, std::strlen(static_cast<const char*>(value)) + 1) << key;
        const auto* p = static_cast<const std::uint8_t*>(value);
        EXPECT_TRUE(p >= block.Data() && p + length <= block.Data() + block.Size()) << key;
        held[key] = static_cast<const char*>(value);
    }
    // These German-table texts are converted after all the held ones. They must land elsewhere in
    // the block than the held texts.
    block.Text("\\StringFileInfo\\040704B0\\CompanyName");
    block.Text("\\StringFileInfo\\040704B0\\FileVersion");
    EXPECT_STREQ(held["Comments"], "Test build");
    EXPECT_STREQ(held["CompanyName"], "Tolvendrik Test Company");
    EXPECT_STREQ(held["FileVersion"], "1.0.0.7");
    EXPECT_STREQ(held["OriginalFilename"], "two_translations.exe");
    EXPECT_STREQ(held["SpecialBuild"], "special 1");
}

// --- Several languages ----------------------------------------------------------

// Which of a file's languages is read: neutral first, then U.S. English (the
// user's language assumed here), then English, else the first in the file.
TEST(Languages, TheOneWindowsWouldTakeIsRead)
{
    struct Case {
        std::vector<std::uint16_t> inFile;
        std::uint16_t read;
    };
    // Each resource's FileVersion is its own language id in hex, so the text read names the chosen
    // language. From {0x0407, 0x0000} the neutral 0x0000 wins and gives "0000". From {0x0007,
    // 0x0009} the plain English 0x0009 wins.
    const Case cases[] = {
        {{0x0409}, 0x0409},         {{0x0407}, 0x0407},         {{0x0401, 0x0409}, 0x0409},
        {{0x0407, 0x040C}, 0x0407}, {{0x0407, 0x0000}, 0x0000}, {{0x0409, 0x0400}, 0x0400},
        {{0x0007, 0x0009}, 0x0009}, {{0x0009, 0x0409}, 0x0409}, {{0x0001, 0x0003, 0x0409, 0x0809}, 0x0409},
    };
    for (const Case& c : cases) {
        version_test::LanguageResources languages;
        for (std::uint16_t id : c.inFile) {
            char text[8];
            std::snprintf(text, sizeof text, "%04X", id);
            // The four ASCII characters are widened one by one into UTF-16.
            const std::u16string version(text, text + 4);
            languages.push_back({id, version_test::Serialize(version_test::StandardVersion(
                                         {version_test::Text(u"FileVersion", version)}))});
        }
        // Every resource has the string table code 040904B0, so the path below stays the same
        // whichever language is chosen.
        auto block = Block::FromMemory(version_test::BuildPe(languages).bytes);
        ASSERT_TRUE(block);
        char expected[8];
        std::snprintf(expected, sizeof expected, "%04X", c.read);
        EXPECT_EQ(block->Text("\\StringFileInfo\\040904B0\\FileVersion"), expected) << "first " << c.inFile[0];
    }
}

// --- Files without a version resource -----------------------------------------

TEST(NoVersionResource, SizeIsZero)
{
    // Both fixtures, and below them a path with no file, must give no size and no reading.
    for (const char* name : {"no_version.exe", "no_resources.exe"}) {
        EXPECT_EQ(platform::pe::PeVersionInfoSize(Fixture(name)), 0u) << name;
        EXPECT_FALSE(platform::pe::ReadVersionStrings(Fixture(name))) << name;
    }
    EXPECT_FALSE(platform::pe::ReadVersionStrings(Fixture("missing.exe")));
}

TEST(ReadingTheBlock, ABlockSmallerThanAskedForIsRefused)
{
    const std::string path = Fixture("two_translations.exe");
    const std::uint32_t size = platform::pe::PeVersionInfoSize(path);
    ASSERT_GT(size, 0u);
    // The buffer is filled with 0xCC. A length one byte short of the reported size must be
    // refused, and the exact size accepted.
    std::vector<std::uint8_t> block(size, 0xCC);
    EXPECT_FALSE(platform::pe::PeReadVersionInfo(path, size - 1, block.data()));
    EXPECT_TRUE(platform::pe::PeReadVersionInfo(path, size, block.data()));
}

TEST(ReadingTheBlock, AnythingButABlockFromTheReaderAnswersNothing)
{
    std::vector<std::uint8_t> zeros(4096, 0);
    const void* value = nullptr;
    std::uint32_t length = 0;
    // Neither a buffer of zeros nor a null pointer came from the reader, and both must answer
    // nothing.
    EXPECT_FALSE(platform::pe::VersionBlockQuery(zeros.data(), "\\", &value, &length));
    EXPECT_FALSE(platform::pe::VersionBlockQuery(nullptr, "\\", &value, &length));
}

// --- What is read from the file ---------------------------------------------------

TEST(FileAccess, OnlyTheNeededPartsAreRead)
{
    const std::string path = Fixture("two_translations.exe");
    const auto fileSize = version_test::FileBytes(path).size();
    // Each call gets its own stats, so each bound below applies to that call alone.
    ReadStats sizeStats, readStats;
    const std::uint32_t size = platform::pe::PeVersionInfoSize(path, sizeStats);
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(platform::pe::PeReadVersionInfo(path, size, block.data(), readStats));
    // Headers, the section table, three directory levels, the data entry and
    // the resource: a small part of even this small file.
    EXPECT_LT(sizeStats.bytesRead, 2048u);
    EXPECT_LT(readStats.bytesRead, 4096u);
    // Besides the fixed bounds, reading the block must take less than a quarter of the file.
    EXPECT_LT(readStats.bytesRead, fileSize / 4);
    EXPECT_LE(readStats.readCalls, 16u);
}

}  // namespace
