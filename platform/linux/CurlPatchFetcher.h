// The network of the patch update on Linux (PatchFetcher.h): libcurl, with
// the system's certificate store and the proxy of the environment
// (http_proxy, https_proxy), and OpenSSL's SHA-256 over what arrives.
#pragma once

#include <optional>
#include <string>

#include "platform/PatchFetcher.h"

namespace platform::linux_os {

struct CurlFetchOptions {
    // Tries of one transfer whose line broke or stalled, the first included
    // (for a download: tries in a row that get no further into the file),
    // and the wait before the second (doubled before each further one).
    int tries = 4;
    int firstBackoffMs = 1000;
    // Below `stallBytesPerSecond` for `stallSeconds`, a transfer counts as
    // stalled and is tried again.
    long stallBytesPerSecond = 1024;
    long stallSeconds = 30;
    // Certificates to trust instead of the system's (a PEM file); empty for
    // the system's store.
    std::string caFile;
};

class CurlPatchFetcher : public PatchFetcher {
public:
    // `gameFolder`: the folder's full path, without a "/" at the end; the
    // staged paths of Download are relative to it.
    CurlPatchFetcher(std::string gameFolder, CurlFetchOptions options = {});

    FetchResult FetchSmall(const std::string& url, std::size_t cap, std::string& body) override;
    FetchResult Download(const std::string& url, const std::string& stagedPath, std::uint64_t size,
                         const DownloadProgress& progress, std::string& sha256) override;

private:
    std::string root_;
    CurlFetchOptions options_;
};

// The SHA-256 of a whole file (a full path) as 64 lower-case hex digits,
// read in large blocks; nothing when it cannot be read.
std::optional<std::string> Sha256OfFile(const std::string& fullPath);

}  // namespace platform::linux_os
