// What the patch tests share: the committed test keys, signing with
// Debian's minisign itself (so that the signatures are the ones admins
// make), and small lists.
#pragma once

#include <sodium.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "launcher/patches/PatchFolderNames.h"
#include "launcher/patches/PatchManifest.h"

namespace patches::testing {

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

inline std::filesystem::path KeyFile(const std::string& name) { return std::filesystem::path(TOLV_PATCH_TEST_KEYS) / name; }

// A test key's public line, "RW...".
inline std::string PublicKeyLine(const std::string& key = "test")
{
    std::istringstream lines(ReadFile(KeyFile(key + ".pub")));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("RW", 0) == 0) return line;
    throw std::runtime_error("no key line in " + key + ".pub");
}

// A folder of its own for one test, removed afterwards.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolv-patches-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~ScratchFolder()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

// The signature file `minisign -S` writes for `bytes` with a test key:
// prehashed ("ED", minisign's default) or, with `legacy`, the file itself
// ("Ed", minisign -l).
inline std::string Sign(const std::string& bytes, const std::string& key = "test", bool legacy = false,
                        const std::string& trustedComment = "patch list")
{
    ScratchFolder folder;
    const auto message = folder.Path() / "manifest.json";
    std::ofstream(message, std::ios::binary) << bytes;
    // Every argument single-quoted for the shell; none of them holds a quote.
    const std::string command = "minisign -S -q " + std::string(legacy ? "-l " : "") + "-s '" +
                                KeyFile(key + ".key").string() + "' -m '" + message.string() + "' -t '" +
                                trustedComment + "' </dev/null >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("minisign could not sign: " + command);
    return ReadFile(folder.Path() / "manifest.json.minisig");
}

inline std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string JoinLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

inline std::vector<unsigned char> FromBase64(const std::string& text)
{
    std::vector<unsigned char> bytes(text.size());
    std::size_t length = 0;
    if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0)
        throw std::runtime_error("bad base64 in a test");
    bytes.resize(length);
    return bytes;
}

inline std::string ToBase64(const std::vector<unsigned char>& bytes)
{
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(), bytes.data(), bytes.size(), sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // its terminating zero
    return text;
}

inline void WriteFile(const std::filesystem::path& file, const std::string& bytes)
{
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

// The files of a real game folder by path, the launcher's own left out.
inline std::map<std::string, std::string> GameFilesIn(const std::filesystem::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(folder)) {
        const std::string path = std::filesystem::relative(entry.path(), folder).generic_string();
        const std::string top = path.substr(0, path.find('/'));
        if (top == kStateFile || top == kJournalFile || top == kStagingFolder) continue;
        if (entry.is_regular_file()) files[path] = ReadFile(entry.path());
    }
    return files;
}

inline std::string Hex64(char digit) { return std::string(64, digit); }

inline ManifestFile File(const std::string& path, const std::string& content)
{
    // Not SHA-256: the core takes hashes as given, so a test content's hash
    // only has to be its own.
    std::string hash(crypto_generichash_BYTES, '\0');
    crypto_generichash(reinterpret_cast<unsigned char*>(hash.data()), hash.size(),
                       reinterpret_cast<const unsigned char*>(content.data()), content.size(), nullptr, 0);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : hash) hex += kHex[c >> 4], hex += kHex[c & 15];
    return {path, content.size(), hex, "objects/" + hex};
}

// 2026-12-17T00:00:00Z, the tests' "now".
inline constexpr std::int64_t kNow = 1797465600;
inline constexpr std::int64_t kDay = 86400;

inline Manifest MakeList(std::uint64_t version, std::vector<ManifestFile> files, std::vector<std::string> remove = {},
                         std::int64_t expires = kNow + 30 * kDay)
{
    Manifest manifest;
    manifest.version = version;
    manifest.expires = expires;
    manifest.files = std::move(files);
    manifest.remove = std::move(remove);
    return manifest;
}

}  // namespace patches::testing
