// Builds small PE images and version resources in memory, so that tests can
// take them apart field by field.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace version_test {

inline void Put16(std::vector<std::uint8_t>& b, std::size_t at, std::uint16_t v)
{
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

inline std::uint32_t Get32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}

// One node of a version resource. Lengths are computed unless given.
struct VersionNode {
    std::u16string key;
    std::uint16_t type = 0;  // 1: text
    std::vector<std::uint8_t> value;
    std::optional<std::uint16_t> valueLength;  // default: characters for texts, bytes else
    std::vector<VersionNode> children;
    std::optional<std::uint16_t> length;  // default: the real length
};

inline std::vector<std::uint8_t> Utf16Bytes(const std::u16string& text, bool terminate = true)
{
    std::vector<std::uint8_t> out;
    for (char16_t c : text) out.insert(out.end(), {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 8)});
    if (terminate) out.insert(out.end(), {0, 0});
    return out;
}

inline VersionNode Text(const std::u16string& key, const std::u16string& text)
{
    return VersionNode{key, 1, Utf16Bytes(text), std::nullopt, {}, std::nullopt};
}

inline VersionNode Branch(const std::u16string& key, std::vector<VersionNode> children)
{
    return VersionNode{key, 1, {}, std::nullopt, std::move(children), std::nullopt};
}

inline std::vector<std::uint8_t> FixedRecordBytes(std::uint32_t fileMS = 0x00010002, std::uint32_t fileLS = 0x00030004)
{
    std::vector<std::uint8_t> b(52, 0);
    Put32(b, 0, 0xFEEF04BD);
    Put32(b, 4, 0x00010000);
    Put32(b, 8, fileMS);
    Put32(b, 12, fileLS);
    return b;
}

inline std::vector<std::uint8_t> Serialize(const VersionNode& node)
{
    std::vector<std::uint8_t> out(6, 0);
    auto key = Utf16Bytes(node.key);
    out.insert(out.end(), key.begin(), key.end());
    while (out.size() % 4) out.push_back(0);
    out.insert(out.end(), node.value.begin(), node.value.end());
    for (const VersionNode& child : node.children) {
        while (out.size() % 4) out.push_back(0);
        auto bytes = Serialize(child);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    const std::uint16_t valueLength = node.valueLength
                                          ? *node.valueLength
                                          : static_cast<std::uint16_t>(node.type == 1 ? node.value.size() / 2
                                                                                      : node.value.size());
    Put16(out, 0, node.length ? *node.length : static_cast<std::uint16_t>(out.size()));
    Put16(out, 2, valueLength);
    Put16(out, 4, node.type);
    return out;
}

// VS_VERSION_INFO with the fixed record, one string table and its translation.
inline VersionNode StandardVersion(std::vector<VersionNode> strings, const std::u16string& code = u"040904B0",
                                   std::uint32_t translation = 0x04B00409)
{
    std::vector<std::uint8_t> tr(4);
    Put32(tr, 0, translation);
    VersionNode root{u"VS_VERSION_INFO", 0, FixedRecordBytes(), std::nullopt, {}, std::nullopt};
    root.children.push_back(Branch(u"StringFileInfo", {Branch(code, std::move(strings))}));
    VersionNode translationNode{u"Translation", 0, tr, std::nullopt, {}, std::nullopt};
    root.children.push_back(Branch(u"VarFileInfo", {translationNode}));
    return root;
}

// A minimal image: DOS header, PE headers, one ".rsrc" section holding a
// three-level resource directory with one entry of type 16 and the resource.
// With padding, a ".data" section of that many bytes comes first, so the
// resource lies behind it at the end of a large file.
struct PeImage {
    std::vector<std::uint8_t> bytes;
    // File offsets of the fields tests like to break.
    std::size_t peHeader = 0;  // "PE\0\0"
    std::size_t optionalHeader = 0;
    std::size_t resourceDirectoryEntry = 0;  // data directory 2: RVA, size
    std::size_t sectionHeader = 0;           // the ".rsrc" section's
    std::size_t rootDirectory = 0;           // resource directory, level 1
    std::size_t typeDirectory = 0;           // level 2
    std::size_t nameDirectory = 0;           // level 3
    std::size_t dataEntry = 0;
    std::size_t resource = 0;  // the version resource's bytes
};

// One version resource per language, in this order under the one name.
using LanguageResources = std::vector<std::pair<std::uint16_t, std::vector<std::uint8_t>>>;

inline PeImage BuildPe(const LanguageResources& languages, bool pe32Plus = true, std::uint32_t padding = 0)
{
    auto alignUp = [](std::uint32_t n, std::uint32_t a) { return (n + a - 1) & ~(a - 1); };
    const auto languageCount = static_cast<std::uint32_t>(languages.size());
    const std::uint32_t firstDataEntry = 0x38 + 16 + 8 * languageCount;
    std::uint32_t dataOffset = alignUp(firstDataEntry + 16 * languageCount, 16);  // inside the section
    std::vector<std::uint32_t> dataOffsets;
    for (const auto& language : languages) {
        dataOffsets.push_back(dataOffset);
        dataOffset = alignUp(dataOffset + static_cast<std::uint32_t>(language.second.size()), 16);
    }
    const std::uint32_t paddingRaw = alignUp(padding, 0x200);
    const std::uint16_t sectionCount = paddingRaw ? 2 : 1;
    const std::uint32_t sectionRva = 0x1000 + alignUp(paddingRaw, 0x1000);
    const std::uint32_t sectionFile = 0x200 + paddingRaw;
    const std::uint32_t virtualSize = dataOffsets.back() + static_cast<std::uint32_t>(languages.back().second.size());
    const std::uint32_t rawSize = alignUp(virtualSize, 0x200);
    const std::uint16_t optionalSize = pe32Plus ? 240 : 224;

    PeImage image;
    image.peHeader = 0x40;
    image.optionalHeader = image.peHeader + 24;
    image.sectionHeader = image.optionalHeader + optionalSize + (sectionCount - 1) * 40;
    auto& b = image.bytes;
    b.assign(sectionFile + rawSize, 0);

    b[0] = 'M', b[1] = 'Z';
    Put32(b, 0x3C, static_cast<std::uint32_t>(image.peHeader));
    b[image.peHeader] = 'P', b[image.peHeader + 1] = 'E';
    Put16(b, image.peHeader + 4, pe32Plus ? 0x8664 : 0x014C);
    Put16(b, image.peHeader + 6, sectionCount);
    Put16(b, image.peHeader + 20, optionalSize);
    Put16(b, image.peHeader + 22, 0x0102);

    const std::size_t o = image.optionalHeader;
    Put16(b, o, pe32Plus ? 0x20B : 0x10B);
    Put32(b, o + 32, 0x1000);  // section alignment
    Put32(b, o + 36, 0x200);   // file alignment
    const std::size_t countAt = o + (pe32Plus ? 108 : 92);
    Put32(b, countAt, 16);
    image.resourceDirectoryEntry = countAt + 4 + 16;
    Put32(b, image.resourceDirectoryEntry, sectionRva);
    Put32(b, image.resourceDirectoryEntry + 4, rawSize);

    if (paddingRaw) {
        const std::size_t d = image.optionalHeader + optionalSize;
        std::memcpy(&b[d], ".data", 5);
        Put32(b, d + 8, paddingRaw);
        Put32(b, d + 12, 0x1000);
        Put32(b, d + 16, paddingRaw);
        Put32(b, d + 20, 0x200);
        for (std::uint32_t i = 0; i < paddingRaw; ++i) b[0x200 + i] = static_cast<std::uint8_t>(i * 7);
    }
    const std::size_t s = image.sectionHeader;
    std::memcpy(&b[s], ".rsrc", 5);
    Put32(b, s + 8, virtualSize);
    Put32(b, s + 12, sectionRva);
    Put32(b, s + 16, rawSize);
    Put32(b, s + 20, sectionFile);

    // Directories: root (type 16) → type (name 1) → name (the languages) →
    // data entries. The root has room for a second entry.
    image.rootDirectory = sectionFile;
    image.typeDirectory = sectionFile + 0x20;
    image.nameDirectory = sectionFile + 0x38;
    image.dataEntry = sectionFile + firstDataEntry;
    image.resource = sectionFile + dataOffsets.front();
    Put16(b, image.rootDirectory + 14, 1);
    Put32(b, image.rootDirectory + 16, 16);
    Put32(b, image.rootDirectory + 20, 0x80000000u | 0x20);
    Put16(b, image.typeDirectory + 14, 1);
    Put32(b, image.typeDirectory + 16, 1);
    Put32(b, image.typeDirectory + 20, 0x80000000u | 0x38);
    Put16(b, image.nameDirectory + 14, static_cast<std::uint16_t>(languageCount));
    for (std::uint32_t i = 0; i < languageCount; ++i) {
        const std::uint32_t entry = firstDataEntry + 16 * i;
        Put32(b, image.nameDirectory + 16 + 8 * i, languages[i].first);
        Put32(b, image.nameDirectory + 20 + 8 * i, entry);
        Put32(b, sectionFile + entry, sectionRva + dataOffsets[i]);
        Put32(b, sectionFile + entry + 4, static_cast<std::uint32_t>(languages[i].second.size()));
        std::copy(languages[i].second.begin(), languages[i].second.end(), b.begin() + sectionFile + dataOffsets[i]);
    }
    return image;
}

inline PeImage BuildPe(const std::vector<std::uint8_t>& resource, bool pe32Plus = true, std::uint32_t padding = 0)
{
    return BuildPe(LanguageResources{{0x0409, resource}}, pe32Plus, padding);
}

}  // namespace version_test
