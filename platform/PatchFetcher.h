// The network as the patch update sees it: fetching a small file whole,
// and downloading a large one into the staging folder, resumed where an
// earlier try stopped. Each system brings its own (libcurl on Linux,
// WinHTTP on Windows); the unit tests bring a fake server.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

enum class FetchError {
    None,
    Unreachable,  // no answer, a broken line, a stalled transfer given up
    HttpStatus,   // an answer other than 200 (or 206 for a resumed download)
    TooLarge,     // more than the cap, or more than the listed size
    BadRedirect,  // a redirect to anything but http:// or https://
    Disk,         // the staging file could not be written
    // The disk filled up while the staging file was written (another
    // program took the space after the free-space check): what arrived is
    // kept, and a later try with room goes on from it.
    DiskFull,
};

struct FetchResult {
    FetchError error = FetchError::None;
    std::string detail;  // for messages: the status, the system's words
    bool Ok() const { return error == FetchError::None; }
};

// Bytes of the current download so far (what was staged before included).
using DownloadProgress = std::function<void(std::uint64_t done)>;

class PatchFetcher {
public:
    virtual ~PatchFetcher() = default;

    // The whole body of `url`, at most `cap` bytes.
    virtual FetchResult FetchSmall(const std::string& url, std::size_t cap, std::string& body) = 0;

    // Completes the file `stagedPath` (relative to the game folder, in the
    // staging folder) from `url` up to `size` bytes: from its current length
    // on with a range request, from the start when the server ignores the
    // range. Never writes more than `size` bytes. On success `sha256` is the
    // hash of the whole staged file, as 64 lower-case hex digits.
    virtual FetchResult Download(const std::string& url, const std::string& stagedPath, std::uint64_t size,
                                 const DownloadProgress& progress, std::string& sha256) = 0;
};

}  // namespace platform
