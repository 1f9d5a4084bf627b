// Where the fixture executables are, and small helpers around the reader.
#pragma once

#include <cstdint>
#include <cstring>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "platform/common/PeVersionResource.h"

namespace version_test {

// The twelve keys every version resource may hold, in the order the version
// component numbers them.
inline constexpr const char* kStandardKeys[] = {
    "Comments",        "CompanyName",      "FileDescription", "FileVersion", "InternalName",   "LegalCopyright",
    "LegalTrademarks", "OriginalFileName", "PrivateBuild",    "ProductName", "ProductVersion", "SpecialBuild"};

inline std::string Fixture(const std::string& name) { return std::string(TOLV_VERSION_FIXTURE_DIR) + "/" + name; }

// In one read: the comparison with exiftool reads every Windows DLL of Wine
// (over 600 MB), which a byte-at-a-time copy made minutes long in the
// sanitizer build.
inline std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return bytes;
}

inline void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A version block read from a file, as a caller of the reader holds it.
class Block {
public:
    static std::optional<Block> Read(const std::string& path)
    {
        const std::uint32_t size = platform::pe::PeVersionInfoSize(path);
        if (size == 0) return std::nullopt;
        Block block;
        block.bytes_.resize(size);
        if (!platform::pe::PeReadVersionInfo(path, size, block.bytes_.data())) return std::nullopt;
        return block;
    }

    static std::optional<Block> FromMemory(const std::vector<std::uint8_t>& image)
    {
        const std::uint32_t size = platform::pe::VersionInfoSizeFromMemory(image.data(), image.size());
        if (size == 0) return std::nullopt;
        Block block;
        block.bytes_.resize(size);
        if (!platform::pe::ReadVersionInfoFromMemory(image.data(), image.size(), size, block.bytes_.data()))
            return std::nullopt;
        return block;
    }

    // The text under a path, or nothing when the query fails.
    std::optional<std::string> Text(const std::string& subBlock)
    {
        const void* value = nullptr;
        std::uint32_t length = 0;
        if (!platform::pe::VersionBlockQuery(bytes_.data(), subBlock, &value, &length)) return std::nullopt;
        return std::string(static_cast<const char*>(value));
    }

    std::optional<std::vector<std::uint8_t>> Binary(const std::string& subBlock)
    {
        const void* value = nullptr;
        std::uint32_t length = 0;
        if (!platform::pe::VersionBlockQuery(bytes_.data(), subBlock, &value, &length)) return std::nullopt;
        const auto* p = static_cast<const std::uint8_t*>(value);
        return std::vector<std::uint8_t>(p, p + length);
    }

    std::vector<std::uint32_t> Translations()
    {
        std::vector<std::uint32_t> result;
        auto raw = Binary("\\VarFileInfo\\Translation");
        if (!raw) return result;
        result.resize(raw->size() / 4);
        if (!result.empty()) std::memcpy(result.data(), raw->data(), result.size() * 4);
        return result;
    }

    std::uint8_t* Data() { return bytes_.data(); }
    std::size_t Size() const { return bytes_.size(); }

private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace version_test
