// The network for the patch update (PatchFetcher.h), on Windows: WinHTTP,
// which brings the system's proxy settings and certificate store and ships
// with every Windows (winhttp.dll), with downloads hashed by BCrypt as they
// arrive.
#pragma once

#include <cstdint>
#include <string>

#include "platform/PatchFetcher.h"
#include "platform/windows/WinPatchDisk.h"

namespace platform::windows {

class WinHttpPatchFetcher : public PatchFetcher {
public:
    // When a download counts as stalled and how often it is tried again.
    // The defaults are the player's; tests shorten them.
    struct Patience {
        // A transfer slower than this many bytes a second over a whole
        // window of `stallSeconds` is given up and resumed.
        std::uint32_t stallBytesPerSecond = 1024;
        std::uint32_t stallSeconds = 30;
        // Tries of one download in a row that get no further into the file
        // than an earlier one before it fails, and the wait before the first retry (doubled each time, at
        // most `longestWaitMs`).
        int triesWithoutProgress = 5;
        std::uint32_t firstWaitMs = 1000;
        std::uint32_t longestWaitMs = 30000;
    };

    // `gameFolder`: the folder's full path in UTF-8, without a "\" at the end.
    explicit WinHttpPatchFetcher(std::string gameFolder);
    WinHttpPatchFetcher(std::string gameFolder, Patience patience);
    ~WinHttpPatchFetcher() override;
    WinHttpPatchFetcher(const WinHttpPatchFetcher&) = delete;
    WinHttpPatchFetcher& operator=(const WinHttpPatchFetcher&) = delete;

    FetchResult FetchSmall(const std::string& url, std::size_t cap, std::string& body) override;
    FetchResult Download(const std::string& url, const std::string& stagedPath, std::uint64_t size,
                         const DownloadProgress& progress, std::string& sha256) override;

private:
    class Request;
    enum class TryEnd { Done, Retry, Fail };

    TryEnd DownloadOnce(const std::string& url, void* file, std::uint64_t size, const DownloadProgress& progress,
                        std::string& sha256, FetchResult& result, std::uint64_t& reached);

    void* session_ = nullptr;  // HINTERNET
    WinPatchDisk folder_;
    Patience patience_;
};

}  // namespace platform::windows
