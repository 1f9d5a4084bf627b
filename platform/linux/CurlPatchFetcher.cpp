#include "platform/linux/CurlPatchFetcher.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <openssl/evp.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/linux/PosixPatchDisk.h"
#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

namespace {

// Large blocks for reading a file to hash it: a few system calls per
// megabyte, while the memory stays small beside the window's.
constexpr std::size_t kHashBlock = 1024 * 1024;
// libcurl's receive buffer: bigger than its 16 KiB default, so that a fast
// line costs fewer calls into the hash and the file.
constexpr long kReceiveBuffer = 256 * 1024;

// libcurl is loaded when the first update starts, not linked: the program
// must start, and play, on a system without it (Debian and Ubuntu ship it
// as libcurl4, which not every desktop installs; the GnuTLS build has the
// same interface). Loaded and set up once for the process.
struct CurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
};

const CurlApi* LoadCurl()
{
    static const CurlApi* const api = []() -> const CurlApi* {
        void* library = nullptr;
        for (const char* name : {"libcurl.so.4", "libcurl-gnutls.so.4"})
            if ((library = dlopen(name, RTLD_NOW | RTLD_LOCAL)) != nullptr) break;
        if (library == nullptr) return nullptr;
        static CurlApi loaded;
        bool complete = true;
        auto find = [&](auto& function, const char* symbol) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, symbol));
            complete = complete && function != nullptr;
        };
        find(loaded.global_init, "curl_global_init");
        find(loaded.easy_init, "curl_easy_init");
        find(loaded.easy_cleanup, "curl_easy_cleanup");
        find(loaded.easy_setopt, "curl_easy_setopt");
        find(loaded.easy_perform, "curl_easy_perform");
        find(loaded.easy_getinfo, "curl_easy_getinfo");
        find(loaded.easy_strerror, "curl_easy_strerror");
        if (!complete || loaded.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) return nullptr;
        return &loaded;
    }();
    return api;
}

const CurlApi& Curl() { return *LoadCurl(); }

constexpr const char* kNoCurl = "libcurl is not installed (Debian and Ubuntu: libcurl4; elsewhere: curl)";

struct CurlDeleter {
    void operator()(CURL* curl) const { Curl().easy_cleanup(curl); }
};
struct DigestDeleter {
    void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using CurlHandle = std::unique_ptr<CURL, CurlDeleter>;
using Digest = std::unique_ptr<EVP_MD_CTX, DigestDeleter>;

Digest NewDigest()
{
    Digest digest(EVP_MD_CTX_new());
    if (digest) EVP_DigestInit_ex(digest.get(), EVP_sha256(), nullptr);
    return digest;
}

std::string HexOf(EVP_MD_CTX* digest)
{
    unsigned char bytes[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(digest, bytes, &length);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// What every transfer shares: only http and https, also after a redirect
// (a list or a file must never come from file:// or another scheme a
// redirect could name), a stalled line given up, the certificates.
CurlHandle NewTransfer(const std::string& url, const CurlFetchOptions& options, char* errorBuffer)
{
    CurlHandle curl(Curl().easy_init());
    if (!curl) return curl;
    CURL* c = curl.get();
    const auto set = Curl().easy_setopt;
    set(c, CURLOPT_URL, url.c_str());
    if (set(c, CURLOPT_PROTOCOLS_STR, "http,https") != CURLE_OK ||
        set(c, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") != CURLE_OK) {
        // libcurl before 7.85 (Ubuntu 22.04 has 7.81) knows only the older
        // bit masks, deprecated since:
        // https://curl.se/libcurl/c/CURLOPT_PROTOCOLS_STR.html
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
        set(c, CURLOPT_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
        set(c, CURLOPT_REDIR_PROTOCOLS, static_cast<long>(CURLPROTO_HTTP | CURLPROTO_HTTPS));
#pragma GCC diagnostic pop
    }
    set(c, CURLOPT_FOLLOWLOCATION, 1L);
    set(c, CURLOPT_MAXREDIRS, 10L);
    set(c, CURLOPT_NOSIGNAL, 1L);
    set(c, CURLOPT_CONNECTTIMEOUT, 30L);
    set(c, CURLOPT_LOW_SPEED_LIMIT, options.stallBytesPerSecond);
    set(c, CURLOPT_LOW_SPEED_TIME, options.stallSeconds);
    set(c, CURLOPT_BUFFERSIZE, kReceiveBuffer);
    set(c, CURLOPT_USERAGENT, "Tolvendrik-Launcher");
    // The patch files are compressed archives already; a compressed answer
    // would only hide the real length from the size limit.
    set(c, CURLOPT_ACCEPT_ENCODING, nullptr);
    set(c, CURLOPT_ERRORBUFFER, errorBuffer);
    if (!options.caFile.empty()) set(c, CURLOPT_CAINFO, options.caFile.c_str());
    errorBuffer[0] = '\0';
    return curl;
}

// Errors after which the same transfer is worth another try: the line broke
// or stalled mid-way. A server that refuses the connection or a name that
// does not resolve is left to the next mirror at once.
bool Transient(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_PARTIAL_FILE:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return true;
    default: return false;
    }
}

FetchResult FromCurl(CURLcode code, const char* errorBuffer, const std::string& url)
{
    const std::string words = errorBuffer[0] ? errorBuffer : Curl().easy_strerror(code);
    // The first address is checked to be http or https before it is asked
    // for, so a scheme refused here came from a redirect.
    if (code == CURLE_UNSUPPORTED_PROTOCOL)
        return {FetchError::BadRedirect, url + " redirected to an address that is not http or https (" + words + ")"};
    if (code == CURLE_TOO_MANY_REDIRECTS) return {FetchError::BadRedirect, url + ": " + words};
    return {FetchError::Unreachable, words};
}

void Wait(const CurlFetchOptions& options, int tryNumber)
{
    if (options.firstBackoffMs <= 0 || tryNumber < 1) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(options.firstBackoffMs) * (1 << std::min(tryNumber - 1, 5)));
}

// A failed open or write of the staging file (`what` names it, or is
// empty): DiskFull when the disk has no room left, which the session tells
// the player apart from other failures.
FetchResult DiskFailure(int error, const std::string& what)
{
    const DiskStatus status = DiskStatusFromErrno(error);
    return {status.error == DiskError::NoSpace ? FetchError::DiskFull : FetchError::Disk,
            what.empty() ? status.detail : what + ": " + status.detail};
}

// One small fetch's receiving end.
struct SmallBody {
    std::string* body;
    std::size_t cap;
    bool tooLarge = false;
};

std::size_t ReceiveSmall(char* data, std::size_t one, std::size_t count, void* user)
{
    auto* small = static_cast<SmallBody*>(user);
    const std::size_t n = one * count;
    if (small->body->size() + n > small->cap) {
        small->tooLarge = true;
        return 0;  // ends the transfer with CURLE_WRITE_ERROR
    }
    small->body->append(data, n);
    return n;
}

// One download's receiving end: the staged file from `offset` on, and the
// hash of everything before it.
struct Staged {
    int fd = -1;
    std::uint64_t offset = 0;  // bytes in the file, all of them hashed
    std::uint64_t size = 0;    // the listed size
    EVP_MD_CTX* digest = nullptr;
    const DownloadProgress* progress = nullptr;
    CURL* curl = nullptr;
    // Per answer (a redirect's headers come before the final ones).
    bool started = false;   // the first body bytes of this try arrived
    long rangeStart = -1;   // the start of "Content-Range: bytes N-", -1 without
    FetchResult problem;    // why the receiving end stopped the transfer
};

std::size_t ReceiveHeader(char* data, std::size_t one, std::size_t count, void* user)
{
    auto* staged = static_cast<Staged*>(user);
    const std::size_t n = one * count;
    std::string line(data, n);
    if (line.rfind("HTTP/", 0) == 0) staged->rangeStart = -1;
    static const char kRange[] = "content-range:";
    if (line.size() > sizeof kRange && strncasecmp(line.c_str(), kRange, sizeof kRange - 1) == 0) {
        const char* value = line.c_str() + sizeof kRange - 1;
        while (*value == ' ') ++value;
        if (strncmp(value, "bytes ", 6) == 0) staged->rangeStart = std::strtol(value + 6, nullptr, 10);
    }
    return n;
}

bool Truncate(Staged& staged)
{
    if (ftruncate(staged.fd, 0) != 0 || lseek(staged.fd, 0, SEEK_SET) != 0) return false;
    staged.offset = 0;
    EVP_DigestInit_ex(staged.digest, EVP_sha256(), nullptr);
    return true;
}

std::size_t ReceiveFile(char* data, std::size_t one, std::size_t count, void* user)
{
    auto* staged = static_cast<Staged*>(user);
    const std::size_t n = one * count;
    if (!staged->started) {
        staged->started = true;
        long status = 0;
        Curl().easy_getinfo(staged->curl, CURLINFO_RESPONSE_CODE, &status);
        if (status == 200 && staged->offset > 0) {
            // The server sent the whole file in place of the range: what is
            // staged is dropped and the file comes again from its start.
            if (!Truncate(*staged)) {
                staged->problem = DiskFailure(errno, {});
                return 0;
            }
        } else if (status == 206) {
            if (staged->rangeStart != static_cast<long>(staged->offset)) {
                staged->problem = {FetchError::HttpStatus,
                                   "the server answered the resume from byte " + std::to_string(staged->offset) +
                                       " with another range"};
                return 0;
            }
        } else if (status != 200) {
            staged->problem = {FetchError::HttpStatus, "HTTP status " + std::to_string(status)};
            return 0;
        }
    }
    if (staged->offset + n > staged->size) {
        staged->problem = {FetchError::TooLarge,
                           "the server sent more than the listed " + std::to_string(staged->size) + " bytes"};
        return 0;
    }
    for (std::size_t written = 0; written < n;) {
        const ssize_t w = write(staged->fd, data + written, n - written);
        if (w < 0) {
            if (errno == EINTR) continue;
            staged->problem = DiskFailure(errno, {});
            return 0;
        }
        written += static_cast<std::size_t>(w);
    }
    EVP_DigestUpdate(staged->digest, data, n);
    staged->offset += n;
    if (*staged->progress) (*staged->progress)(staged->offset);
    return n;
}

// Hashes the first `length` bytes of the file (what an earlier try staged).
bool HashPrefix(int fd, std::uint64_t length, EVP_MD_CTX* digest)
{
    std::vector<unsigned char> block(kHashBlock);
    std::uint64_t done = 0;
    while (done < length) {
        const std::size_t want = static_cast<std::size_t>(std::min<std::uint64_t>(block.size(), length - done));
        const ssize_t got = pread(fd, block.data(), want, static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        EVP_DigestUpdate(digest, block.data(), static_cast<std::size_t>(got));
        done += static_cast<std::uint64_t>(got);
    }
    return true;
}

}  // namespace

CurlPatchFetcher::CurlPatchFetcher(std::string gameFolder, CurlFetchOptions options)
    : root_(std::move(gameFolder)), options_(std::move(options))
{
}

FetchResult CurlPatchFetcher::FetchSmall(const std::string& url, std::size_t cap, std::string& body)
{
    if (!LoadCurl()) return {FetchError::Unreachable, kNoCurl};
    FetchResult result;
    for (int tryNumber = 0; tryNumber < options_.tries; ++tryNumber) {
        Wait(options_, tryNumber);
        body.clear();
        char errorBuffer[CURL_ERROR_SIZE];
        CurlHandle curl = NewTransfer(url, options_, errorBuffer);
        if (!curl) return {FetchError::Unreachable, "libcurl could not start a transfer"};
        SmallBody small{&body, cap};
        Curl().easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, ReceiveSmall);
        Curl().easy_setopt(curl.get(), CURLOPT_WRITEDATA, &small);
        // A server that says at once that the body is too large is not read.
        Curl().easy_setopt(curl.get(), CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(cap));
        const CURLcode code = Curl().easy_perform(curl.get());
        if (small.tooLarge || code == CURLE_FILESIZE_EXCEEDED)
            return {FetchError::TooLarge, url + " is larger than " + std::to_string(cap) + " bytes"};
        if (code == CURLE_OK) {
            long status = 0;
            Curl().easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
            if (status == 200) return {};
            return {FetchError::HttpStatus, url + ": HTTP status " + std::to_string(status)};
        }
        result = FromCurl(code, errorBuffer, url);
        if (!Transient(code)) return result;
    }
    return result;
}

FetchResult CurlPatchFetcher::Download(const std::string& url, const std::string& stagedPath, std::uint64_t size,
                                       const DownloadProgress& progress, std::string& sha256)
{
    if (!LoadCurl()) return {FetchError::Unreachable, kNoCurl};
    const std::string path = root_ + "/" + stagedPath;
    UniqueFd fd(open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644));
    if (!fd.Valid()) return DiskFailure(errno, path);
    struct stat info {};
    if (fstat(fd.Get(), &info) != 0) return DiskFailure(errno, path);
    Digest digest = NewDigest();
    if (!digest) return {FetchError::Disk, "OpenSSL could not start a SHA-256"};

    Staged staged;
    staged.fd = fd.Get();
    staged.size = size;
    staged.digest = digest.get();
    staged.progress = &progress;
    staged.offset = static_cast<std::uint64_t>(info.st_size);
    // More than the listed size cannot be this file: started anew.
    if (staged.offset > size || !HashPrefix(fd.Get(), staged.offset, digest.get())) {
        if (!Truncate(staged)) return DiskFailure(errno, path);
    }
    if (lseek(fd.Get(), static_cast<off_t>(staged.offset), SEEK_SET) < 0) return DiskFailure(errno, path);
    if (staged.offset > 0 && progress) progress(staged.offset);

    FetchResult result;
    // Tries that get no further into the file than an earlier one, in a row:
    // a long download over a line that stalls now and then goes on as long
    // as it moves, while a server that never gets further (silent, or
    // cutting at the same place) is given up after `tries` of them.
    int triesWithoutProgress = 0;
    std::uint64_t furthest = staged.offset;
    for (bool first = true; staged.offset < size; first = false) {
        if (!first) Wait(options_, std::max(1, triesWithoutProgress));
        char errorBuffer[CURL_ERROR_SIZE];
        CurlHandle curl = NewTransfer(url, options_, errorBuffer);
        if (!curl) return {FetchError::Unreachable, "libcurl could not start a transfer"};
        staged.curl = curl.get();
        staged.started = false;
        staged.problem = {};
        const std::string range = std::to_string(staged.offset) + "-";
        if (staged.offset > 0) Curl().easy_setopt(curl.get(), CURLOPT_RANGE, range.c_str());
        Curl().easy_setopt(curl.get(), CURLOPT_WRITEFUNCTION, ReceiveFile);
        Curl().easy_setopt(curl.get(), CURLOPT_WRITEDATA, &staged);
        Curl().easy_setopt(curl.get(), CURLOPT_HEADERFUNCTION, ReceiveHeader);
        Curl().easy_setopt(curl.get(), CURLOPT_HEADERDATA, &staged);
        const std::uint64_t before = staged.offset;
        const CURLcode code = Curl().easy_perform(curl.get());
        if (!staged.problem.Ok()) {
            result = staged.problem;
            result.detail = url + ": " + result.detail;
            return result;
        }
        long status = 0;
        Curl().easy_getinfo(curl.get(), CURLINFO_RESPONSE_CODE, &status);
        if (code == CURLE_OK && status != 200 && status != 206)
            return {FetchError::HttpStatus, url + ": HTTP status " + std::to_string(status)};
        if (code == CURLE_OK && staged.offset >= size) break;
        if (code == CURLE_OK) {
            // The answer ended early without an error: a cut line, or a file
            // shorter than listed (which no further try will change).
            result = {FetchError::Unreachable, url + ": the transfer ended after " + std::to_string(staged.offset) +
                                                   " of " + std::to_string(size) + " bytes"};
            if (staged.offset == before) return result;
        } else {
            result = FromCurl(code, errorBuffer, url);
            if (!Transient(code)) return result;
            result.detail = url + ": " + result.detail;
        }
        if (staged.offset > furthest) {
            furthest = staged.offset;
            triesWithoutProgress = 0;
        } else if (++triesWithoutProgress >= options_.tries) {
            result.detail += " (" + std::to_string(options_.tries) + " tries in a row got no further)";
            return result;
        }
    }
    sha256 = HexOf(digest.get());
    return {};
}

std::optional<std::string> Sha256OfFile(const std::string& fullPath)
{
    UniqueFd fd(open(fullPath.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd.Valid()) return std::nullopt;
    posix_fadvise(fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    Digest digest = NewDigest();
    if (!digest) return std::nullopt;
    std::vector<unsigned char> block(kHashBlock);
    for (;;) {
        const ssize_t got = read(fd.Get(), block.data(), block.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) break;
        EVP_DigestUpdate(digest.get(), block.data(), static_cast<std::size_t>(got));
    }
    return HexOf(digest.get());
}

}  // namespace platform::linux_os
