// The version reader on damaged, cut, hostile and odd files: it answers
// "no version resource" or a bounded result, and never reads out of bounds.
// (Run the tests under AddressSanitizer to see the latter.)
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "PeImageBuilder.h"
#include "VersionFixtures.h"

namespace {

namespace fs = std::filesystem;
using namespace version_test;

// Asks everything a caller would; checks that texts end inside the block.
void QueryEverything(Block& block)
{
    const void* value = nullptr;
    std::uint32_t length = 0;
    // Checks that all n bytes from p lie within Data() to Data() + Size(). A pointer before the
    // block, or a range ending past its end, fails.
    auto inside = [&](const void* p, std::uint32_t n) {
        const auto* q = static_cast<const std::uint8_t*>(p);
        return q >= block.Data() && q + n <= block.Data() + block.Size();
    };
    // The root query yields the fixed record. It may fail on a damaged resource, but any answer it
    // does give must lie inside the block.
    if (platform::pe::VersionBlockQuery(block.Data(), "\\", &value, &length)) {
        EXPECT_TRUE(inside(value, length));
    }
    for (std::uint32_t code : block.Translations()) {
        char hex[9];
        // A code keeps the language in its low word, but the path names the language first:
        // 0x04B00409 prints as "040904B0".
        std::snprintf(hex, sizeof hex, "%04X%04X", code & 0xFFFF, code >> 16);
        for (const char* key : version_test::kStandardKeys) {
            // Each standard key is asked under each translation the block lists. A failed query is
            // accepted, since damage can remove texts.
            if (!platform::pe::VersionBlockQuery(block.Data(), std::string("\\StringFileInfo\\") + hex + "\\" + key,
                                                 &value, &length))
                continue;
            // This is ASSERT rather than EXPECT because the strlen below would read outside the
            // block if the range were not inside it.
            ASSERT_TRUE(inside(value, length));
            EXPECT_EQ(std::strlen(static_cast<const char*>(value)) + 1, length);
        }
    }
}

// A small resource with one translation and two texts. Most tests below build on it, undamaged, as
// their starting image.
std::vector<std::uint8_t> SimpleResource()
{
    return Serialize(StandardVersion({Text(u"CompanyName", u"Tolvendrik"), Text(u"FileVersion", u"9.8.7.6")}));
}

// --- The hand-built image is a sound starting point ------------------------------

TEST(BuiltImage, ReadsInBothFormats)
{
    // Both optional-header formats are built and read, and each damage below is likewise applied
    // to each.
    for (bool pe32Plus : {false, true}) {
        PeImage image = BuildPe(SimpleResource(), pe32Plus);
        auto block = Block::FromMemory(image.bytes);
        ASSERT_TRUE(block) << (pe32Plus ? "PE32+" : "PE32");
        EXPECT_EQ(block->Text("\\StringFileInfo\\040904B0\\FileVersion"), "9.8.7.6");
        // Translations gives the raw code, language in the low word, which matches the 040904B0
        // string table queried above.
        EXPECT_EQ(block->Translations(), std::vector<std::uint32_t>{0x04B00409});
    }
}

// --- Damaged headers and directories ---------------------------------------------

struct Damage {
    const char* what;
    // Changes the built image in place, using the offsets PeImage records for each structure it
    // laid out.
    std::function<void(PeImage&)> apply;
};

// Lets gtest show the case's label in messages, rather than the raw bytes of the struct.
void PrintTo(const Damage& d, std::ostream* os) { *os << d.what; }

class DamagedImageTest : public ::testing::TestWithParam<Damage> {};

TEST_P(DamagedImageTest, HasNoVersionResource)
{
    for (bool pe32Plus : {false, true}) {
        PeImage image = BuildPe(SimpleResource(), pe32Plus);
        GetParam().apply(image);
        EXPECT_EQ(platform::pe::VersionInfoSizeFromMemory(image.bytes.data(), image.bytes.size()), 0u);
        // The buffer is 256 KiB, more than a version resource with its 16-bit length can need, so
        // a refusal comes from the damage and not from the buffer's size.
        std::vector<std::uint8_t> block(1 << 18);
        EXPECT_FALSE(platform::pe::ReadVersionInfoFromMemory(image.bytes.data(), image.bytes.size(),
                                                             static_cast<std::uint32_t>(block.size()), block.data()));
    }
}

// Gives the file offset of a field in the first section header. By the PE layout, 8 is the virtual
// size, 16 the size of the data in the file and 20 its file offset.
std::size_t SectionField(const PeImage& i, std::size_t offset) { return i.sectionHeader + offset; }

// The offsets follow the PE layout. 0x3C holds the PE header's offset, and 0xFFFFFFF0 there
// overflows any 32-bit sum with a header size. peHeader+6 is the section count and peHeader+20 the
// optional header's size. The word 20 bytes before the resource directory entry is the count of
// data directories, and 2 leaves the resource, the third entry, out.
INSTANTIATE_TEST_SUITE_P(
    Headers, DamagedImageTest,
    ::testing::Values(
        Damage{"no MZ", [](PeImage& i) { i.bytes[0] = 'X'; }},
        Damage{"PE header past the end", [](PeImage& i) { Put32(i.bytes, 0x3C, i.bytes.size() - 8); }},
        Damage{"PE header offset huge", [](PeImage& i) { Put32(i.bytes, 0x3C, 0xFFFFFFF0); }},
        Damage{"no PE signature", [](PeImage& i) { i.bytes[i.peHeader + 1] = 'X'; }},
        Damage{"unknown optional header", [](PeImage& i) { Put16(i.bytes, i.optionalHeader, 0x107); }},
        Damage{"optional header too short for the directories",
               [](PeImage& i) { Put16(i.bytes, i.peHeader + 20, 100); }},
        Damage{"only two data directories", [](PeImage& i) { Put32(i.bytes, i.resourceDirectoryEntry - 20, 2); }},
        Damage{"no resource directory", [](PeImage& i) { Put32(i.bytes, i.resourceDirectoryEntry, 0); }},
        Damage{"resource directory outside every section",
               [](PeImage& i) { Put32(i.bytes, i.resourceDirectoryEntry, 0x90000); }},
        Damage{"no sections", [](PeImage& i) { Put16(i.bytes, i.peHeader + 6, 0); }},
        Damage{"section table runs past the end", [](PeImage& i) { Put16(i.bytes, i.peHeader + 6, 0xFFFF); }},
        Damage{"section data past the end", [](PeImage& i) { Put32(i.bytes, SectionField(i, 20), 0x7FFFFFF0); }},
        Damage{"section has no data in the file", [](PeImage& i) { Put32(i.bytes, SectionField(i, 16), 0); }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// In a resource directory, +12 and +14 count named and numbered entries, and entries start at +16.
// An entry holds the id, or a name offset when the top bit is set, then at +20 an offset whose top
// bit marks a subdirectory. Type 16 is the version type and must lead to a subdirectory.
INSTANTIATE_TEST_SUITE_P(
    ResourceDirectory, DamagedImageTest,
    ::testing::Values(
        Damage{"no entry of type 16", [](PeImage& i) { Put32(i.bytes, i.rootDirectory + 16, 3); }},
        Damage{"type 16 spelt as a name", [](PeImage& i) { Put32(i.bytes, i.rootDirectory + 16, 0x80000000u | 16); }},
        Damage{"type entry is no directory", [](PeImage& i) { Put32(i.bytes, i.rootDirectory + 20, 0x20); }},
        Damage{"empty type directory", [](PeImage& i) { Put16(i.bytes, i.typeDirectory + 14, 0); }},
        Damage{"language level is a directory",
               [](PeImage& i) { Put32(i.bytes, i.nameDirectory + 20, 0x80000000u | 0x50); }},
        Damage{"subdirectory offset past the section",
               [](PeImage& i) { Put32(i.bytes, i.rootDirectory + 20, 0x80000000u | 0x7FFFFF00); }},
        Damage{"huge entry counts without a match",
               [](PeImage& i) {
                   // These counts claim 131070 entries, far more than the section holds, while the
                   // one real entry no longer has id 16, so the scan must end without reading past
                   // the section.
                   Put16(i.bytes, i.rootDirectory + 12, 0xFFFF);
                   Put16(i.bytes, i.rootDirectory + 14, 0xFFFF);
                   Put32(i.bytes, i.rootDirectory + 16, 3);
               }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// dataEntry holds the resource's address at +0 and its size at +4. resource is the file offset of
// the version resource, whose first 16-bit word is its own length and whose key starts at +6.
// 0xFFFFFFF0 wraps a 32-bit sum with the size, and 20 bytes cannot hold the header and its key.
INSTANTIATE_TEST_SUITE_P(
    ResourceData, DamagedImageTest,
    ::testing::Values(
        Damage{"data address past the section", [](PeImage& i) { Put32(i.bytes, i.dataEntry, 0x00FF0000); }},
        Damage{"data address wraps around", [](PeImage& i) { Put32(i.bytes, i.dataEntry, 0xFFFFFFF0); }},
        Damage{"data past the end of the file",
               [](PeImage& i) {
                   // The section's raw and virtual sizes grow to 1 MiB, so the address set below
                   // falls within what the section header claims but past the bytes the file has.
                   Put32(i.bytes, SectionField(i, 16), 0x100000);
                   Put32(i.bytes, SectionField(i, 8), 0x100000);
                   Put32(i.bytes, i.dataEntry, 0x1000 + 0x80000);
               }},
        Damage{"data larger than the section holds", [](PeImage& i) { Put32(i.bytes, i.dataEntry + 4, 0x8000); }},
        Damage{"data too short for a version resource", [](PeImage& i) { Put32(i.bytes, i.dataEntry + 4, 20); }},
        Damage{"not a version resource", [](PeImage& i) { i.bytes[i.resource + 6] = 'X'; }},
        Damage{"root shorter than its own header", [](PeImage& i) { Put16(i.bytes, i.resource, 10); }},
        // A resource of the old 16-bit kind: an 8-bit key right after two lengths.
        Damage{"16-bit resource",
               [](PeImage& i) {
                   // The 8-bit key lands where the 32-bit kind has its type word and UTF-16 key.
                   // sizeof also copies the key's terminating zero.
                   const char key[] = "VS_VERSION_INFO";
                   std::memcpy(&i.bytes[i.resource + 4], key, sizeof key);
               }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// --- Oddities real files have, which still read ------------------------------------

struct Oddity {
    const char* what;
    std::function<void(PeImage&)> apply;
};

void PrintTo(const Oddity& o, std::ostream* os) { *os << o.what; }

class OddImageTest : public ::testing::TestWithParam<Oddity> {};

// Each oddity must still yield both texts, not merely some block.
TEST_P(OddImageTest, StillReads)
{
    PeImage image = BuildPe(SimpleResource());
    GetParam().apply(image);
    auto block = Block::FromMemory(image.bytes);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Text("\\StringFileInfo\\040904B0\\FileVersion"), "9.8.7.6");
    EXPECT_EQ(block->Text("\\StringFileInfo\\040904B0\\CompanyName"), "Tolvendrik");
}

// Case by case, this checks that a zero virtual size does not empty the section, that a data size
// or root length beyond the resource is cut to what is there, and that a named entry ahead of type
// 16 is passed over.
INSTANTIATE_TEST_SUITE_P(
    Files, OddImageTest,
    ::testing::Values(Oddity{"virtual size zero", [](PeImage& i) { Put32(i.bytes, i.sectionHeader + 8, 0); }},
                      Oddity{"data entry larger than the resource",
                             [](PeImage& i) { Put32(i.bytes, i.dataEntry + 4, Get32(i.bytes, i.dataEntry + 4) + 64); }},
                      Oddity{"root length beyond the data", [](PeImage& i) { Put16(i.bytes, i.resource, 0xFFFF); }},
                      Oddity{"named entries before the type",
                             [](PeImage& i) {
                                 // One more entry in front, named; ours becomes the second.
                                 Put16(i.bytes, i.rootDirectory + 12, 1);
                                 Put32(i.bytes, i.rootDirectory + 24, 16);
                                 Put32(i.bytes, i.rootDirectory + 28, 0x80000000u | 0x20);
                                 // The first entry becomes a named one, pointing at a name at 0x40
                                 // and a subdirectory at 0x38. The second entry takes id 16 and
                                 // the subdirectory at 0x20.
                                 Put32(i.bytes, i.rootDirectory + 16, 0x80000000u | 0x40);
                                 Put32(i.bytes, i.rootDirectory + 20, 0x80000000u | 0x38);
                             }}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// --- Damaged version resources --------------------------------------------------

TEST(DamagedResource, AChildLongerThanItsParentIsCutToIt)
{
    VersionNode root = StandardVersion({Text(u"CompanyName", u"Tolvendrik"), Text(u"FileVersion", u"9.8.7.6")});
    // 0xF000 runs far past the StringFileInfo node that holds the string table. Even so, the texts
    // inside it and the VarFileInfo sibling must still be found.
    root.children[0].children[0].length = 0xF000;  // the string table
    auto block = Block::FromMemory(BuildPe(Serialize(root)).bytes);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Text("\\StringFileInfo\\040904B0\\FileVersion"), "9.8.7.6");
    EXPECT_EQ(block->Translations(), std::vector<std::uint32_t>{0x04B00409});
}

TEST(DamagedResource, AZeroLengthEndsTheWalkOfItsLevel)
{
    VersionNode root = StandardVersion({Text(u"CompanyName", u"Tolvendrik"), Text(u"FileVersion", u"9.8.7.6")});
    // The second text's length becomes zero. Such a node would never advance the walk, so its
    // level ends there: the first text remains and the second is gone.
    root.children[0].children[0].children[1].length = 0;
    auto block = Block::FromMemory(BuildPe(Serialize(root)).bytes);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Text("\\StringFileInfo\\040904B0\\CompanyName"), "Tolvendrik");
    EXPECT_FALSE(block->Text("\\StringFileInfo\\040904B0\\FileVersion"));
}

TEST(DamagedResource, AKeyWithoutItsEndIsNoNode)
{
    VersionNode root = StandardVersion({Text(u"FileVersion", u"9.8.7.6")});
    // 12 bytes cover the three 16-bit header words and only the first three UTF-16 characters of
    // the key.
    root.children[0].children[0].children[0].length = 12;  // ends inside "FileVersion"
    auto block = Block::FromMemory(BuildPe(Serialize(root)).bytes);
    ASSERT_TRUE(block);
    EXPECT_FALSE(block->Text("\\StringFileInfo\\040904B0\\FileVersion"));
}

TEST(DamagedResource, AnOverlongValueLengthEndsAtTheNode)
{
    VersionNode root = StandardVersion({Text(u"CompanyName", u"Tolvendrik"), Text(u"FileVersion", u"9.8.7.6")});
    auto& company = root.children[0].children[0].children[0];
    // The value has no terminating zero and claims 0xFFFF for its length. The text must stop at
    // its node's end, and the FileVersion sibling must still be reached.
    company.value = Utf16Bytes(u"Tolvendrik", false);  // no terminating zero
    company.valueLength = 0xFFFF;
    auto block = Block::FromMemory(BuildPe(Serialize(root)).bytes);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Text("\\StringFileInfo\\040904B0\\CompanyName"), "Tolvendrik");
    EXPECT_EQ(block->Text("\\StringFileInfo\\040904B0\\FileVersion"), "9.8.7.6");
}

TEST(DamagedResource, ATranslationLengthBeyondTheNodeIsCut)
{
    VersionNode root = StandardVersion({Text(u"FileVersion", u"9.8.7.6")});
    // 0x400 bytes would be 256 codes, but only the one code that fits inside the node may be
    // returned.
    root.children[1].children[0].valueLength = 0x400;
    auto block = Block::FromMemory(BuildPe(Serialize(root)).bytes);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Translations(), std::vector<std::uint32_t>{0x04B00409});
}

TEST(DamagedResource, TheFixedRecordNeedsItsSignatureAndFullLength)
{
    struct Case {
        const char* what;
        std::function<void(VersionNode&)> apply;
    };
    // Each damage hits the root's value, the fixed record of 52 bytes: a wrong first word, 40
    // bytes, or none at all. Only the record may be lost, while the string table still reads.
    const Case cases[] = {
        {"wrong signature", [](VersionNode& root) { Put32(root.value, 0, 0x12345678); }},
        {"too short", [](VersionNode& root) { root.value.resize(40); }},
        {"none", [](VersionNode& root) { root.value.clear(); }},
    };
    for (const Case& c : cases) {
        VersionNode root = StandardVersion({Text(u"FileVersion", u"9.8.7.6")});
        c.apply(root);
        auto block = Block::FromMemory(BuildPe(Serialize(root)).bytes);
        ASSERT_TRUE(block) << c.what;
        EXPECT_FALSE(block->Binary("\\")) << c.what;
        EXPECT_EQ(block->Text("\\StringFileInfo\\040904B0\\FileVersion"), "9.8.7.6") << c.what;
    }
}

TEST(DamagedResource, LoneSurrogatesBecomeReplacementCharacters)
{
    // Two unpaired halves of a surrogate pair, one before 'b' and one at the end. Each becomes
    // U+FFFD, the three UTF-8 bytes EF BF BD.
    std::u16string text = u"a";
    text += char16_t(0xD800);
    text += u"b";
    text += char16_t(0xDC00);
    auto block = Block::FromMemory(BuildPe(Serialize(StandardVersion({Text(u"Comments", text)}))).bytes);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Text("\\StringFileInfo\\040904B0\\Comments"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD");
}

TEST(DamagedResource, TheLargestResourceFitsItsBlock)
{
    // A single text filling the whole 64 KiB with three-byte characters: the
    // conversion room is exactly enough.
    std::u16string text(32000, char16_t(0x20AC));  // the euro sign
    // 32000 UTF-16 units take 64000 bytes, leaving room for the headers under 0xFFFF. In UTF-8
    // each unit takes three bytes, 96000 in all.
    VersionNode root = StandardVersion({Text(u"Comments", text)});
    auto bytes = Serialize(root);
    ASSERT_LE(bytes.size(), 0xFFFFu);
    auto block = Block::FromMemory(BuildPe(bytes).bytes);
    ASSERT_TRUE(block);
    auto comments = block->Text("\\StringFileInfo\\040904B0\\Comments");
    ASSERT_TRUE(comments);
    EXPECT_EQ(comments->size(), 3 * text.size());
    // Every other query must also stay inside the block once this large conversion has been made.
    QueryEverything(*block);
}

// --- Every byte of the headers, broken in turn -----------------------------------

TEST(BrokenBytes, NoSingleByteLeadsOutOfBounds)
{
    const PeImage original = BuildPe(SimpleResource());
    // end reaches from the first header byte to the resource's last byte. Each byte there is set
    // to each of four values in turn, giving 4 × end images.
    const std::size_t end = original.resource + SimpleResource().size();
    for (std::size_t at = 0; at < end; ++at) {
        for (std::uint8_t value : {0x00, 0x7F, 0x80, 0xFF}) {
            PeImage image = original;
            image.bytes[at] = value;
            auto block = Block::FromMemory(image.bytes);
            // Refusing an image is fine, but a block that is read must answer every query within
            // its bounds.
            if (block) QueryEverything(*block);
        }
    }
}

// --- Cut files --------------------------------------------------------------------

TEST(CutFiles, EveryPrefixGivesNothingOrTheWholeResource)
{
    const auto whole = FileBytes(Fixture("two_translations.exe"));
    ASSERT_FALSE(whole.empty());
    const std::uint32_t fullSize = platform::pe::VersionInfoSizeFromMemory(whole.data(), whole.size());
    ASSERT_GT(fullSize, 0u);
    // firstReadable stays 0 until some prefix reads. A size of 0 after that fails the check below,
    // so readable prefixes must run unbroken to the whole file.
    std::size_t firstReadable = 0;
    for (std::size_t n = 0; n <= whole.size(); ++n) {
        const std::uint32_t size = platform::pe::VersionInfoSizeFromMemory(whole.data(), n);
        if (size == 0) {
            ASSERT_EQ(firstReadable, 0u) << "readable at " << firstReadable << ", not at " << n;
            continue;
        }
        // A readable prefix must give the whole size, never a smaller one.
        ASSERT_EQ(size, fullSize) << "prefix of " << n << " bytes";
        if (!firstReadable) firstReadable = n;
    }
    // The shortest readable prefix must already hold every byte the texts need.
    std::vector<std::uint8_t> prefix(whole.begin(), whole.begin() + firstReadable);
    auto block = Block::FromMemory(prefix);
    ASSERT_TRUE(block);
    EXPECT_EQ(block->Text("\\StringFileInfo\\040904E4\\FileVersion"), "1.0.0.7");
}

// --- Whatever is not an executable ------------------------------------------------

TEST(NotExecutables, RandomBytesHaveNoVersion)
{
    // A fixed seed gives the same bytes on every run, so a failure can be reproduced.
    std::mt19937 random(12345);
    for (std::size_t size : {0u, 1u, 2u, 63u, 64u, 65u, 300u, 4096u, 70000u}) {
        for (int round = 0; round < 20; ++round) {
            std::vector<std::uint8_t> bytes(size);
            for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
            // Odd rounds start with "MZ", so the reader gets past its first check and into the
            // header parsing.
            if (size >= 2 && round % 2) bytes[0] = 'M', bytes[1] = 'Z';
            EXPECT_EQ(platform::pe::VersionInfoSizeFromMemory(bytes.data(), bytes.size()), 0u) << size;
        }
    }
}

// Creates a fresh folder under the system temp directory. On destruction it removes the folder
// with everything in it.
class TempFolder {
public:
    TempFolder()
    {
        std::random_device seed;
        // A random number in the name keeps folders of concurrent or repeated runs apart.
        path_ = fs::temp_directory_path() / ("tolv-version-" + std::to_string(seed()));
        fs::create_directories(path_);
    }
    ~TempFolder()
    {
        // The error_code overload reports failure instead of throwing, so the destructor never
        // throws.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    // Gives the full path of a file in the folder as a string, the form the reader functions take.
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }
    const fs::path& Path() const { return path_; }

private:
    fs::path path_;
};

TEST(NotExecutables, PathsThatAreNoExecutableFile)
{
    TempFolder folder;
    const auto whole = FileBytes(Fixture("two_translations.exe"));
    WriteFile(folder / "empty.exe", {});
    WriteFile(folder / "zeros.exe", std::vector<std::uint8_t>(8192, 0));
    // cut.exe keeps the first two thirds of the fixture and header_only.exe its first 512 bytes.
    // missing.exe is never written, and folder.exe is a directory.
    WriteFile(folder / "cut.exe", std::vector<std::uint8_t>(whole.begin(), whole.end() - whole.size() / 3));
    WriteFile(folder / "header_only.exe", std::vector<std::uint8_t>(whole.begin(), whole.begin() + 512));
    fs::create_directories(folder.Path() / "folder.exe");

    for (const std::string name :
         {"missing.exe", "empty.exe", "zeros.exe", "cut.exe", "header_only.exe", "folder.exe"}) {
        EXPECT_EQ(platform::pe::PeVersionInfoSize(folder / name), 0u) << name;
        std::vector<std::uint8_t> block(1 << 18);
        EXPECT_FALSE(
            platform::pe::PeReadVersionInfo(folder / name, static_cast<std::uint32_t>(block.size()), block.data()))
            << name;
    }
    // The folder's own path, a directory, must also give zero.
    EXPECT_EQ(platform::pe::PeVersionInfoSize(folder.Path().string()), 0u);
}

TEST(LargeFiles, OnlyTheResourceAndItsWayThereAreRead)
{
    TempFolder folder;
    const std::string path = folder / "large.exe";
    // The third argument, 8 MiB, makes the file large while the resource stays small.
    WriteFile(path, BuildPe(SimpleResource(), true, 8u << 20).bytes);
    // The same ReadStats object is passed to both calls below.
    platform::pe::ReadStats stats;
    const std::uint32_t size = platform::pe::PeVersionInfoSize(path, stats);
    ASSERT_GT(size, 0u);
    std::vector<std::uint8_t> block(size);
    ASSERT_TRUE(platform::pe::PeReadVersionInfo(path, size, block.data(), stats));
    EXPECT_LT(stats.bytesRead, 4096u);
    const void* value = nullptr;
    std::uint32_t length = 0;
    ASSERT_TRUE(
        platform::pe::VersionBlockQuery(block.data(), "\\StringFileInfo\\040904B0\\FileVersion", &value, &length));
    // The returned value is 8-bit text ending in a zero, so it can be compared as a C string.
    EXPECT_STREQ(static_cast<const char*>(value), "9.8.7.6");
}

}  // namespace
