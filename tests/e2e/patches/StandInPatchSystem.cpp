// A stand-in for the system's patch network, for looking at the window's
// update on the screen before (and beside) the real one: "http://standin/X"
// is the file X of the folder $TOLV_STANDIN_SERVED, each list answered after
// 3 s (its signature at once) and each download at 256 KB/s, so that every state of the strip stays
// long enough to be seen. Any other address does not answer. The disk is
// the real one (PosixPatchDisk), the hash OpenSSL's.
//
// The settings' patch list is read by the real program; this test program
// takes it from $TOLV_STANDIN_PATCH_URL and $TOLV_STANDIN_PATCH_KEY.
#include <openssl/sha.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>

#include "launcher/LauncherState.h"
#include "platform/PatchSystem.h"
#include "platform/linux/PosixPatchDisk.h"

namespace {

constexpr std::string_view kPrefix = "http://standin/";
constexpr std::size_t kChunk = 16384;
constexpr double kBytesPerSecond = 262144;

std::string Served(const std::string& url)
{
    const char* folder = std::getenv("TOLV_STANDIN_SERVED");
    if (!folder || url.rfind(kPrefix, 0) != 0) return {};
    return std::string(folder) + "/" + url.substr(kPrefix.size());
}

std::string HexSha256(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    SHA256_CTX context;
    SHA256_Init(&context);
    char buffer[65536];
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) SHA256_Update(&context, buffer, in.gcount());
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256_Final(digest, &context);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : digest) hex += kHex[c >> 4], hex += kHex[c & 15];
    return hex;
}

class StandInFetcher : public platform::PatchFetcher {
public:
    explicit StandInFetcher(std::string gameFolder) : gameFolder_(std::move(gameFolder)) {}

    platform::FetchResult FetchSmall(const std::string& url, std::size_t cap, std::string& body) override
    {
        const std::string list = "manifest.json";
        if (url.size() >= list.size() && url.compare(url.size() - list.size(), list.size(), list) == 0)
            std::this_thread::sleep_for(std::chrono::seconds(3));
        std::ifstream in(Served(url), std::ios::binary);
        if (Served(url).empty() || !in) return {platform::FetchError::Unreachable, "connection refused"};
        body.assign(std::istreambuf_iterator<char>(in), {});
        if (body.size() > cap) return {platform::FetchError::TooLarge, "too large"};
        return {};
    }

    platform::FetchResult Download(const std::string& url, const std::string& stagedPath, std::uint64_t size,
                                   const platform::DownloadProgress& progress, std::string& sha256) override
    {
        std::ifstream in(Served(url), std::ios::binary);
        if (Served(url).empty() || !in) return {platform::FetchError::Unreachable, "connection refused"};
        const std::string staged = gameFolder_ + "/" + stagedPath;
        std::ofstream out(staged, std::ios::binary | std::ios::app);
        out.seekp(0, std::ios::end);
        std::uint64_t done = static_cast<std::uint64_t>(out.tellp());
        in.seekg(static_cast<std::streamoff>(done));
        char buffer[kChunk];
        while (done < size && (in.read(buffer, kChunk) || in.gcount() > 0)) {
            const std::uint64_t n = std::min<std::uint64_t>(static_cast<std::uint64_t>(in.gcount()), size - done);
            out.write(buffer, static_cast<std::streamsize>(n));
            done += n;
            if (progress) progress(done);
            std::this_thread::sleep_for(std::chrono::duration<double>(n / kBytesPerSecond));
        }
        out.close();
        if (!out) return {platform::FetchError::Disk, "could not write " + staged};
        sha256 = HexSha256(staged);
        return {};
    }

private:
    std::string gameFolder_;
};

// Before main: the settings this test program stands in for.
const bool kSettingsRead = [] {
    if (const char* url = std::getenv("TOLV_STANDIN_PATCH_URL")) launcher::State.PatchManifestURLs = {url};
    if (const char* key = std::getenv("TOLV_STANDIN_PATCH_KEY")) launcher::State.PatchPublicKey = key;
    return true;
}();

}  // namespace

namespace platform {

std::unique_ptr<PatchFetcher> CreatePatchFetcher(const std::string& gameFolder)
{
    return std::make_unique<StandInFetcher>(gameFolder);
}

std::unique_ptr<PatchDisk> CreatePatchDisk(const std::string& gameFolder)
{
    return std::make_unique<linux_os::PosixPatchDisk>(gameFolder);
}

FileHasher CreateFileHasher(const std::string& gameFolder)
{
    return [gameFolder](const std::string& path) -> std::optional<std::string> {
        std::ifstream probe(gameFolder + "/" + path, std::ios::binary);
        if (!probe) return std::nullopt;
        return HexSha256(gameFolder + "/" + path);
    };
}

}  // namespace platform
