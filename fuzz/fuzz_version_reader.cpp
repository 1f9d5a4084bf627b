// Fuzz target: the version reader on arbitrary bytes.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/common/PeVersionResource.h"

namespace {

const char* const kKeys[] = {"Comments",     "CompanyName",    "FileDescription", "FileVersion",
                             "InternalName", "LegalCopyright", "LegalTrademarks", "OriginalFileName",
                             "PrivateBuild", "ProductName",    "ProductVersion",  "SpecialBuild"};

// A value must lie inside the block, and a text must end inside it.
void Check(const std::vector<std::uint8_t>& block, const void* value, std::uint32_t length)
{
    const auto* p = static_cast<const std::uint8_t*>(value);
    if (p < block.data() || p + length > block.data() + block.size()) __builtin_trap();
}

void QueryAll(std::vector<std::uint8_t>& block, const std::string& extraPath)
{
    const void* value = nullptr;
    std::uint32_t length = 0;
    if (platform::pe::VersionBlockQuery(block.data(), "\\", &value, &length)) Check(block, value, length);
    std::vector<std::uint32_t> translations;
    if (platform::pe::VersionBlockQuery(block.data(), "\\VarFileInfo\\Translation", &value, &length)) {
        Check(block, value, length);
        translations.resize(length / 4);
        if (!translations.empty()) std::memcpy(translations.data(), value, translations.size() * 4);
    }
    if (translations.size() > 4) translations.resize(4);
    for (std::uint32_t code : translations) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%04X%04X", code & 0xFFFF, code >> 16);
        for (const char* key : kKeys) {
            if (!platform::pe::VersionBlockQuery(block.data(), std::string("\\StringFileInfo\\") + hex + "\\" + key,
                                                 &value, &length))
                continue;
            Check(block, value, length);
            if (std::strlen(static_cast<const char*>(value)) + 1 != length) __builtin_trap();
        }
    }
    if (platform::pe::VersionBlockQuery(block.data(), extraPath, &value, &length)) Check(block, value, length);
    // The whole reading walks every table and key, not just the standard ones.
    for (const auto& table : platform::pe::ResourceStringTables(block.data(), block.size()))
        for (const auto& [key, text] : table.strings)
            if (platform::pe::Utf8Of(key).size() > 3 * key.size() ||
                platform::pe::Utf8Of(text).size() > 3 * text.size())
                __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The last bytes, up to a zero, also serve as a query path.
    std::string extraPath;
    for (std::size_t i = size; i > 0 && data[i - 1] != 0 && extraPath.size() < 64; --i)
        extraPath.insert(extraPath.begin(), static_cast<char>(data[i - 1]));

    // As a whole executable.
    if (const std::uint32_t blockSize = platform::pe::VersionInfoSizeFromMemory(data, size)) {
        std::vector<std::uint8_t> block(blockSize);
        if (!platform::pe::ReadVersionInfoFromMemory(data, size, blockSize, block.data())) __builtin_trap();
        QueryAll(block, extraPath);
    }

    // As a bare version resource: reaches the tree walk without a PE around it.
    std::vector<std::uint8_t> resource(data, data + std::min<std::size_t>(size, platform::pe::kMaxVersionResourceSize));
    std::vector<std::uint8_t> block(platform::pe::VersionBlockSize(resource.size()));
    if (platform::pe::FillVersionBlock(resource, static_cast<std::uint32_t>(block.size()), block.data()))
        QueryAll(block, extraPath);
    return 0;
}
