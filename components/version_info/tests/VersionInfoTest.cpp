// TVersionInfo: loading, translations, string queries and its failure rules,
// on the fixture executables (read through the version reader) and on
// version data made up in the in-memory platform.
#include <gtest/gtest.h>

#include <cstring>

#include "VersionFixtures.h"
#include "components/version_info/VersionInfo.h"
#include "platform/testing/FakePlatform.h"

namespace {

using components::TVersionInfo;
using platform::testing::FakePlatform;
using platform::testing::FakeVersion;
using platform::testing::ScopedPlatform;
using version_test::Fixture;

// A platform whose version library is the real reader on the fixture files,
// and whose own program is one of them.
class FixturePlatform : public FakePlatform {
public:
    FixturePlatform() { moduleFileName = Fixture("two_translations.exe"); }

    // Each read is logged before it goes to the real reader, so tests can count how often a
    // component goes back to the file by the size of versionReads.
    std::optional<platform::VersionStrings> ReadVersionStrings(const std::string& path) override
    {
        versionReads.push_back(path);
        return platform::pe::ReadVersionStrings(path);
    }
};

// Members are built in declaration order and destroyed in reverse, so system exists before
// installed binds to it and is still alive when installed is torn down.
class VersionInfoTest : public ::testing::Test {
protected:
    FixturePlatform system;
    ScopedPlatform installed{system};
};

// A component whose state was never loaded: everything reads empty.
void ExpectEmpty(const TVersionInfo& info)
{
    // TranslationCount and FixedFileInfo are left out on purpose: Clear hides the strings but
    // keeps those two, and callers check them separately.
    EXPECT_EQ(info.TranslationIndex(), -1);
    EXPECT_EQ(info.TranslationCode(), "");
    for (int i = 0; i < 12; ++i) EXPECT_EQ(info.GetStringByIndex(i), "") << TVersionInfo::StandardKeys[i];
    EXPECT_EQ(info.GetString("FileVersion"), "");
}

// A byte comparison with a value-initialized record checks every field in one step.
bool IsZero(const components::VS_FIXEDFILEINFO& fixed)
{
    const components::VS_FIXEDFILEINFO zero{};
    return std::memcmp(&fixed, &zero, sizeof zero) == 0;
}

// --- Creation and the program's own executable -----------------------------------

TEST_F(VersionInfoTest, ANewComponentDescribesTheProgramItself)
{
    // With no owner and no file name, construction loads the program's own file at once: exactly
    // one read by the time the first query runs.
    TVersionInfo info(nullptr);
    EXPECT_EQ(info.FileName(), Fixture("two_translations.exe"));
    EXPECT_EQ(info.GetStringByIndex(3), "1.0.0.7");
    EXPECT_EQ(system.versionReads.size(), 1u);
}

TEST_F(VersionInfoTest, AssigningTheEmptyTextMeansTheProgramItself)
{
    TVersionInfo info(nullptr);
    info.SetFileName(Fixture("commas_blanks.exe"));
    // The empty name does not keep the previous file: it falls back to the program's own file,
    // whose FileVersion differs from commas_blanks.exe.
    info.SetFileName("");
    EXPECT_EQ(info.FileName(), Fixture("two_translations.exe"));
    EXPECT_EQ(info.GetStringByIndex(3), "1.0.0.7");
}

TEST_F(VersionInfoTest, TheOwnerDestroysTheComponent)
{
    // The test never deletes info itself: deleting owner must free it, and a second delete of info
    // would free it twice.
    auto* owner = new forms::TComponent(nullptr);
    auto* info = new TVersionInfo(owner);
    info->SetName("VersionInfo");
    EXPECT_EQ(owner->FindComponent("VersionInfo"), info);
    delete owner;  // frees the component and its blocks
}

// --- Design mode ----------------------------------------------------------------

TEST_F(VersionInfoTest, OnADesignedFormNothingIsLoaded)
{
    forms::TComponent form(nullptr);
    form.SetDesigning(true);
    // The form lives on the stack and owns info, so info is freed when the form goes out of scope.
    auto* info = new TVersionInfo(&form);
    EXPECT_TRUE(info->InState(forms::csDesigning));
    EXPECT_EQ(info->FileName(), "");

    // While designing, the name is stored but nothing is read: no entry in versionReads, every
    // string empty, the fixed record all zero and no translations.
    info->SetFileName(Fixture("two_translations.exe"));
    EXPECT_EQ(info->FileName(), Fixture("two_translations.exe"));
    ExpectEmpty(*info);
    EXPECT_TRUE(IsZero(info->FixedFileInfo()));
    EXPECT_EQ(info->TranslationCount(), 0);
    EXPECT_TRUE(system.versionReads.empty());
}

// --- Translations ---------------------------------------------------------------

TEST_F(VersionInfoTest, TwoTranslationsFirstSelectedThenEitherByIndex)
{
    TVersionInfo info(nullptr);
    info.SetFileName(Fixture("two_translations.exe"));
    EXPECT_EQ(info.TranslationCount(), 2);
    EXPECT_EQ(info.TranslationIndex(), 0);
    EXPECT_EQ(info.TranslationCode(), "040904E4");
    EXPECT_EQ(info.GetStringByIndex(3), "1.0.0.7");
    EXPECT_EQ(info.GetString("CompanyName"), "Tolvendrik Test Company");

    // Switching the index changes both the code and the table that strings come from.
    info.SetTranslationIndex(1);
    EXPECT_EQ(info.TranslationIndex(), 1);
    EXPECT_EQ(info.TranslationCode(), "040704B0");
    EXPECT_EQ(info.GetStringByIndex(3), "1.0.0.7 (de)");
    EXPECT_EQ(info.GetString("CompanyName"),
              "Gr\xC3\xB6\xC3\x9F"
              "e GmbH \xF0\x9F\x98\x80");
    // A key missing from the selected table reads empty; there is no fallback to another
    // translation.
    EXPECT_EQ(info.GetString("Comments"), "");  // only in the English table

    info.SetTranslationIndex(0);
    EXPECT_EQ(info.GetStringByIndex(3), "1.0.0.7");
}

TEST_F(VersionInfoTest, AnIndexOutOfRangeSelectsNothing)
{
    // -1 is among the out-of-range values, and each pass uses a fresh component; the translation
    // list stays loaded, so the count is still 2.
    for (int index : {2, -5, -1, 1000}) {
        TVersionInfo info(nullptr);
        info.SetFileName(Fixture("two_translations.exe"));
        info.SetTranslationIndex(index);
        SCOPED_TRACE(index);
        ExpectEmpty(info);
        EXPECT_EQ(info.TranslationCount(), 2);
        info.SetTranslationIndex(1);  // a valid index selects again
        EXPECT_EQ(info.GetStringByIndex(3), "1.0.0.7 (de)");
    }
}

// Setting the same path is a full reload, not a no-op: one more read, and the index returns from 1
// to 0.
TEST_F(VersionInfoTest, TheSamePathAgainReadsAgainAndSelectsTheFirst)
{
    TVersionInfo info(nullptr);
    const std::string path = Fixture("two_translations.exe");
    info.SetFileName(path);
    info.SetTranslationIndex(1);
    const auto readsBefore = system.versionReads.size();
    info.SetFileName(path);
    EXPECT_EQ(system.versionReads.size(), readsBefore + 1);
    EXPECT_EQ(info.TranslationIndex(), 0);
    EXPECT_EQ(info.GetStringByIndex(3), "1.0.0.7");
}

TEST_F(VersionInfoTest, TheValueIsTheOneUnderTheCodeAndTheKey)
{
    TVersionInfo info(nullptr);
    EXPECT_EQ(info.TranslationCode(), "040904E4");
    EXPECT_EQ(info.GetStringByIndex(3), "1.0.0.7");
    // The file spells the key "FileVersion"; the query ignores its case.
    EXPECT_EQ(info.GetString("FILEVERSION"), "1.0.0.7");
    // Keys are names, not paths: neither a backslash nor nothing names one.
    EXPECT_EQ(info.GetString("\\FileVersion"), "");
    // A trailing backslash makes the path name no key either, and the empty key finds nothing
    // rather than the table itself.
    EXPECT_EQ(info.GetString("FileVersion\\"), "");
    EXPECT_EQ(info.GetString(""), "");
}

// Strings come from the data loaded with the file: 3 rounds of 12 queries add no read at all.
TEST_F(VersionInfoTest, QueriesDoNotReadTheFileAgain)
{
    TVersionInfo info(nullptr);
    info.SetFileName(Fixture("commas_blanks.exe"));
    const auto reads = system.versionReads.size();
    for (int round = 0; round < 3; ++round)
        for (int i = 0; i < 12; ++i) info.GetStringByIndex(i);
    EXPECT_EQ(system.versionReads.size(), reads);
}

// --- The fixture files ----------------------------------------------------------

struct FileCase {
    const char* file;
    int translationCount;
    const char* code;
    // An index absent from the map means the test expects the empty string for that standard key.
    std::map<int, std::string> strings;  // standard index → value
    // A zero fileVersionMS marks a case without a fixed record, where the whole record must read
    // zero.
    std::uint32_t fileVersionMS, fileVersionLS;
};

// gtest prints a failing parameter through this; only the file name is shown, not the whole case.
void PrintTo(const FileCase& c, std::ostream* os) { *os << c.file; }

class FixtureFileTest : public VersionInfoTest, public ::testing::WithParamInterface<FileCase> {};

TEST_P(FixtureFileTest, AnswersAsTheFileSays)
{
    const FileCase& c = GetParam();
    TVersionInfo info(nullptr);
    info.SetFileName(Fixture(c.file));
    EXPECT_EQ(info.TranslationCount(), c.translationCount);
    // The first translation is selected whenever there is one; with none, the index is -1.
    EXPECT_EQ(info.TranslationIndex(), c.translationCount ? 0 : -1);
    EXPECT_EQ(info.TranslationCode(), c.code);
    for (int i = 0; i < 12; ++i) {
        auto expected = c.strings.find(i);
        EXPECT_EQ(info.GetStringByIndex(i), expected == c.strings.end() ? "" : expected->second)
            << TVersionInfo::StandardKeys[i];
    }
    EXPECT_EQ(info.FixedFileInfo().dwFileVersionMS, c.fileVersionMS);
    EXPECT_EQ(info.FixedFileInfo().dwFileVersionLS, c.fileVersionLS);
    // no_translation.exe has a nonzero MS (0x00020000), so its signature is checked although it
    // has no translation.
    if (c.fileVersionMS) {
        EXPECT_EQ(info.FixedFileInfo().dwSignature, 0xFEEF04BDu);
    } else {
        EXPECT_TRUE(IsZero(info.FixedFileInfo()));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Files, FixtureFileTest,
    ::testing::Values(
        FileCase{"two_translations.exe",
                 2,
                 "040904E4",
                 {{0, "Test build"},
                  {1, "Tolvendrik Test Company"},
                  {2, "Two translations"},
                  {3, "1.0.0.7"},
                  {4, "two_translations"},
                  {5, "Copyright (C) 2024 Nobody"},
                  {6, "None"},
                  {7, "two_translations.exe"},  // stored as "OriginalFilename"
                  {8, "private 1"},
                  {9, "Version Reader Fixtures"},
                  {10, "1.0"},
                  {11, "special 1"}},
                 0x00010000,
                 7},
        FileCase{"commas_blanks.exe", 1, "040904E4", {{3, "1, 2, 3, 45"}, {10, "1, 2, 3, 45"}}, 0x00010002, 0x0003002D},
        FileCase{"odd_case.exe",
                 1,
                 "040904E4",
                 {{1, "Odd Case Inc."}, {3, "3.1.4.1"}, {7, "odd_case.exe"}},
                 0x00030001,
                 0x00040001},
        FileCase{"embedded_zero.exe",
                 1,
                 "040904B0",
                 {{0, "abc"}, {1, "Tolv"}, {3, "2.5"}, {5, ""}, {10, "2.5.0"}},
                 0x00020005,
                 9},
        // Valid, with its fixed record, but no translation to read strings under.
        FileCase{"no_translation.exe", 0, "", {}, 0x00020000, 0}, FileCase{"no_version.exe", 0, "", {}, 0, 0},
        FileCase{"no_resources.exe", 0, "", {}, 0, 0}, FileCase{"missing.exe", 0, "", {}, 0, 0}),
    [](const auto& info) {
        // The test name is the file name up to its first dot: "two_translations.exe" gives
        // "two_translations".
        std::string name = info.param.file;
        return name.substr(0, name.find('.'));
    });

// --- Clear and failed loads ---------------------------------------------------

TEST_F(VersionInfoTest, ClearAloneHidesEverythingUntilTheNextLoad)
{
    // Clear hides only the selection: the index goes to -1 and the strings read empty, while the
    // count, fixed record and file name stay; Load selects index 0 again.
    TVersionInfo info(nullptr);
    info.SetFileName(Fixture("two_translations.exe"));
    info.Clear();
    ExpectEmpty(info);
    // Nothing else changes.
    EXPECT_EQ(info.TranslationCount(), 2);
    EXPECT_EQ(info.FixedFileInfo().dwFileVersionLS, 7u);
    EXPECT_EQ(info.FileName(), Fixture("two_translations.exe"));

    info.Load();
    EXPECT_EQ(info.TranslationIndex(), 0);
    EXPECT_EQ(info.GetStringByIndex(3), "1.0.0.7");
}

TEST_F(VersionInfoTest, AFailedLoadAfterASuccessfulOneLeavesNothing)
{
    // Unlike Clear, a failed load also drops the earlier file's translation count and fixed
    // record.
    for (const char* failing : {"missing.exe", "no_version.exe"}) {
        TVersionInfo info(nullptr);
        info.SetFileName(Fixture("two_translations.exe"));
        info.SetFileName(Fixture(failing));
        SCOPED_TRACE(failing);
        ExpectEmpty(info);
        EXPECT_EQ(info.TranslationCount(), 0);
        EXPECT_TRUE(IsZero(info.FixedFileInfo()));
    }
}

// --- Made-up version data ---------------------------------------------------------

class MadeUpVersionTest : public ::testing::Test {
protected:
    static constexpr const char* kPath = "C:\\Games\\Wow.exe";

    // The file holds only "MZ"; the version data the component sees comes from SetVersion.
    MadeUpVersionTest() { system.AddFile(kPath, "MZ"); }

    // Each call replaces the data under kPath, so every loop pass sets it before building a new
    // component.
    void Use(FakeVersion version) { system.SetVersion(kPath, std::move(version)); }

    // Every byte but the signature is 0x11, so any later field, for example dwFileDateLS, reads
    // 0x11111111.
    static std::vector<std::uint8_t> Fixed(std::size_t size)
    {
        std::vector<std::uint8_t> bytes(size, 0x11);
        const std::uint32_t signature = 0xFEEF04BD;
        std::memcpy(bytes.data(), &signature, 4);
        return bytes;
    }

    FakePlatform system;
    ScopedPlatform installed{system};
};

TEST_F(MadeUpVersionTest, TheCodeIsFourUpperCaseDigitsEachLanguageFirst)
{
    // The low 16 bits come first, then the high: 0xABCD00FF gives "00FF" then "ABCD".
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0x04E40409, "040904E4"}, {0x04B00407, "040704B0"}, {0xABCD00FF, "00FFABCD"},
        {0x00000000, "00000000"}, {0xFFFFFFFF, "FFFFFFFF"},
    };
    for (const auto& [entry, code] : cases) {
        Use(FakeVersion{{entry}, {}, {}});
        TVersionInfo info(nullptr);
        info.SetFileName(kPath);
        EXPECT_EQ(info.TranslationCode(), code);
    }
}

TEST_F(MadeUpVersionTest, AValueEndsAtItsFirstZero)
{
    // The stored value is 8 bytes with a zero after "1.2"; only the text before that zero is
    // returned.
    Use(FakeVersion{{0x04E40409}, {{"040904E4", {{"FileVersion", std::string("1.2\0junk", 8)}}}}, {}});
    TVersionInfo info(nullptr);
    info.SetFileName(kPath);
    EXPECT_EQ(info.GetStringByIndex(3), "1.2");
}

TEST_F(MadeUpVersionTest, TheFixedRecordIsTakenOnlyWhole)
{
    // The record is 13 four-byte fields, 52 bytes: 0, 40 and 51 bytes leave it all zero, while 52
    // and the longer 60 are taken.
    for (std::size_t size : {0u, 40u, 51u, 52u, 60u}) {
        Use(FakeVersion{{0x04E40409}, {}, size ? Fixed(size) : std::vector<std::uint8_t>{}});
        TVersionInfo info(nullptr);
        info.SetFileName(kPath);
        SCOPED_TRACE(size);
        if (size >= 52) {
            EXPECT_EQ(info.FixedFileInfo().dwSignature, 0xFEEF04BDu);
            EXPECT_EQ(info.FixedFileInfo().dwFileDateLS, 0x11111111u);
        } else {
            EXPECT_TRUE(IsZero(info.FixedFileInfo()));
        }
        // Whatever happens to the fixed record, the translation list is still read and selected.
        EXPECT_EQ(info.TranslationIndex(), 0);  // still valid
    }
}

TEST_F(MadeUpVersionTest, KeysUpToTheQueryBufferAreFoundLongerOnesAreNot)
{
    // "\StringFileInfo\" + 8 + "\" leave 230 characters of the 255 for the key.
    const std::string fits(230, 'K');
    // At 231 characters, this key makes the query path one character longer than the buffer holds.
    const std::string tooLong = fits + "X";
    Use(FakeVersion{{0x04E40409}, {{"040904E4", {{fits, "fits"}, {tooLong, "too long"}}}}, {}});
    TVersionInfo info(nullptr);
    info.SetFileName(kPath);
    EXPECT_EQ(info.GetString(fits), "fits");
    // Cutting the path to the buffer would ask for the shorter key instead.
    EXPECT_EQ(info.GetString(tooLong), "");
}

TEST_F(MadeUpVersionTest, StandardIndicesOutsideTheTableGiveNothing)
{
    Use(FakeVersion{{0x04E40409}, {{"040904E4", {{"FileVersion", "1"}}}}, {}});
    TVersionInfo info(nullptr);
    info.SetFileName(kPath);
    // The table holds indices 0 to 11, so -1, 12 and 1000 all fall outside it.
    for (int index : {-1, 12, 1000}) EXPECT_EQ(info.GetStringByIndex(index), "") << index;
}

// The read after a successful size query fails (the file went away between).
class FailingReadPlatform : public FakePlatform {
public:
    // The version set through SetVersion is still there for the size query; only the read of the
    // strings fails.
    std::optional<platform::VersionStrings> ReadVersionStrings(const std::string&) override { return std::nullopt; }
};

TEST(FailedRead, LeavesTheComponentNotValid)
{
    FailingReadPlatform system;
    system.AddFile("C:\\Wow.exe", "MZ");
    system.SetVersion("C:\\Wow.exe", FakeVersion{{0x04E40409}, {{"040904E4", {{"FileVersion", "1"}}}}, {}});
    ScopedPlatform installed(system);
    TVersionInfo info(nullptr);
    info.SetFileName("C:\\Wow.exe");
    ExpectEmpty(info);
    EXPECT_EQ(info.TranslationCount(), 0);
}

// A translation list whose length is no multiple of four.
class RaggedTranslationPlatform : public FakePlatform {
public:
    std::optional<platform::VersionStrings> ReadVersionStrings(const std::string& path) override
    {
        auto reading = FakePlatform::ReadVersionStrings(path);
        // Only 10 bytes of the three entries are handed over: 10 / 4 gives 2 whole entries, and
        // the last 2 bytes are dropped.
        if (reading) reading->TakeTranslations(entries, 10);
        return reading;
    }
    // The third entry would give index 2 a value if the partial bytes were counted as an entry.
    std::uint32_t entries[3] = {0x04E40409, 0x04B00407, 0xFFFFFFFF};
};

TEST(RaggedTranslations, OnlyWholeEntriesCount)
{
    RaggedTranslationPlatform system;
    system.AddFile("C:\\Wow.exe", "MZ");
    system.SetVersion("C:\\Wow.exe", FakeVersion{});
    ScopedPlatform installed(system);
    TVersionInfo info(nullptr);
    info.SetFileName("C:\\Wow.exe");
    EXPECT_EQ(info.TranslationCount(), 2);
    info.SetTranslationIndex(1);
    EXPECT_EQ(info.TranslationCode(), "040704B0");
    info.SetTranslationIndex(2);
    // Index 2 lies beyond the two whole entries, so it selects nothing.
    EXPECT_EQ(info.TranslationIndex(), -1);
}

}  // namespace
