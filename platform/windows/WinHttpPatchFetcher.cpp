#include "platform/windows/WinHttpPatchFetcher.h"

#include <windows.h>
#include <winhttp.h>

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/windows/WinHandle.h"
#include "platform/windows/WinSha256.h"
#include "platform/windows/WinText.h"

namespace platform::windows {

namespace {

// What is read from the line at a time: large enough for the full speed of
// a fast line, small beside the launcher's memory.
constexpr DWORD kReadBlock = 256 * 1024;

std::string HttpWords(DWORD error)
{
    switch (error) {
    case ERROR_WINHTTP_TIMEOUT: return "the server stopped answering";
    case ERROR_WINHTTP_CANNOT_CONNECT: return "could not connect to the server";
    case ERROR_WINHTTP_NAME_NOT_RESOLVED: return "the server's name is unknown";
    case ERROR_WINHTTP_CONNECTION_ERROR: return "the connection broke";
    case ERROR_WINHTTP_SECURE_FAILURE: return "the server's certificate is not trusted";
    case ERROR_WINHTTP_UNRECOGNIZED_SCHEME: return "not an http:// or https:// address";
    case ERROR_WINHTTP_INVALID_URL: return "not a valid address";
    default: return "WinHTTP error " + std::to_string(error);
    }
}

bool IsWebScheme(const std::wstring& url)
{
    URL_COMPONENTS parts = {};
    parts.dwStructSize = sizeof parts;
    parts.dwSchemeLength = static_cast<DWORD>(-1);
    if (!::WinHttpCrackUrl(url.c_str(), 0, 0, &parts)) return false;
    return parts.nScheme == INTERNET_SCHEME_HTTP || parts.nScheme == INTERNET_SCHEME_HTTPS;
}

// A redirect's Location taken from the address that sent it: absolute,
// from the server's root ("/x"), scheme-relative ("//host/x") or relative
// to the address's folder.
std::wstring Resolve(const std::wstring& base, const std::wstring& location)
{
    std::size_t colon = 0;
    while (colon < location.size() && (iswalnum(location[colon]) || location[colon] == L'+' ||
                                       location[colon] == L'-' || location[colon] == L'.'))
        ++colon;
    if (colon > 0 && colon < location.size() && location[colon] == L':') return location;
    const std::size_t schemeEnd = base.find(L"://");
    if (schemeEnd == std::wstring::npos) return location;
    if (location.compare(0, 2, L"//") == 0) return base.substr(0, schemeEnd + 1) + location;
    const std::size_t pathStart = std::min(base.find(L'/', schemeEnd + 3), base.size());
    if (!location.empty() && location[0] == L'/') return base.substr(0, pathStart) + location;
    const std::wstring withoutQuery = base.substr(0, std::min(base.find_first_of(L"?#", pathStart), base.size()));
    const std::size_t lastSlash = withoutQuery.rfind(L'/');
    if (lastSlash == std::wstring::npos || lastSlash < pathStart) return withoutQuery + L"/" + location;
    return withoutQuery.substr(0, lastSlash + 1) + location;
}

// "bytes FIRST-LAST/TOTAL": FIRST, or nothing.
std::optional<std::uint64_t> RangeStart(const std::wstring& contentRange)
{
    const std::wstring prefix = L"bytes ";
    if (contentRange.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
    std::uint64_t first = 0;
    std::size_t at = prefix.size();
    if (at >= contentRange.size() || contentRange[at] < L'0' || contentRange[at] > L'9') return std::nullopt;
    for (; at < contentRange.size() && contentRange[at] >= L'0' && contentRange[at] <= L'9'; ++at) {
        if (first > (UINT64_MAX - 9) / 10) return std::nullopt;
        first = first * 10 + static_cast<std::uint64_t>(contentRange[at] - L'0');
    }
    if (at >= contentRange.size() || contentRange[at] != L'-') return std::nullopt;
    return first;
}

bool SetLength(HANDLE file, std::uint64_t length)
{
    LARGE_INTEGER at;
    at.QuadPart = static_cast<LONGLONG>(length);
    return ::SetFilePointerEx(file, at, nullptr, FILE_BEGIN) && ::SetEndOfFile(file);
}

// A failed open or write of the staging file: DiskFull when the disk has no
// room left, which the session tells the player apart from other failures.
FetchResult DiskFailure(DWORD error)
{
    const DiskStatus status = DiskStatusFromError(error);
    return {status.error == DiskError::NoSpace ? FetchError::DiskFull : FetchError::Disk, status.detail};
}

}  // namespace

// One GET and its answer: opened, sent, redirected as WinHTTP does it (to
// http and https only), and read piece by piece.
class WinHttpPatchFetcher::Request {
public:
    ~Request()
    {
        if (request_) ::WinHttpCloseHandle(request_);
        if (connection_) ::WinHttpCloseHandle(connection_);
    }

    // Sends the request, with a range from `from` on when it is not 0, and
    // follows redirects to http:// and https:// addresses only.
    FetchResult Send(HINTERNET session, const std::string& url, std::uint64_t from)
    {
        std::wstring address = WideFromUtf8(url);
        for (int hops = 0;; ++hops) {
            if (FetchResult sent = SendOnce(session, address, from); !sent.Ok()) return sent;
            const DWORD status = Status();
            if (status != 301 && status != 302 && status != 303 && status != 307 && status != 308) return {};
            if (hops == 10) return {FetchError::BadRedirect, "more than 10 redirects"};
            const std::wstring next = Resolve(address, Header(WINHTTP_QUERY_LOCATION));
            if (!IsWebScheme(next)) return {FetchError::BadRedirect, "redirected to " + Utf8FromWide(next)};
            address = next;
        }
    }

    DWORD Status()
    {
        DWORD status = 0;
        DWORD length = sizeof status;
        ::WinHttpQueryHeaders(request_, WINHTTP_QUERY_STATUS_CODE | WINHTTP_QUERY_FLAG_NUMBER, WINHTTP_HEADER_NAME_BY_INDEX,
                              &status, &length, WINHTTP_NO_HEADER_INDEX);
        return status;
    }

    // The Content-Length the server announced, if any.
    std::optional<std::uint64_t> Length()
    {
        const std::wstring text = Header(WINHTTP_QUERY_CONTENT_LENGTH);
        if (text.empty()) return std::nullopt;
        std::uint64_t value = 0;
        for (const wchar_t c : text) {
            if (c < L'0' || c > L'9' || value > (UINT64_MAX - 9) / 10) return std::nullopt;
            value = value * 10 + static_cast<std::uint64_t>(c - L'0');
        }
        return value;
    }

    std::wstring Header(DWORD which)
    {
        DWORD length = 0;
        ::WinHttpQueryHeaders(request_, which, WINHTTP_HEADER_NAME_BY_INDEX, WINHTTP_NO_OUTPUT_BUFFER, &length,
                              WINHTTP_NO_HEADER_INDEX);
        if (::GetLastError() != ERROR_INSUFFICIENT_BUFFER || length == 0) return {};
        std::wstring value(length / sizeof(wchar_t), L'\0');
        if (!::WinHttpQueryHeaders(request_, which, WINHTTP_HEADER_NAME_BY_INDEX, value.data(), &length,
                                   WINHTTP_NO_HEADER_INDEX))
            return {};
        value.resize(length / sizeof(wchar_t));
        return value;
    }

    // Reads the next piece of the body: its length (0 at the end), or -1
    // with the error in `error`.
    //
    // Only what has arrived is asked for, as WinHTTP's own examples do: a
    // synchronous WinHttpReadData may wait until the whole buffer is full
    // (Wine 8.0 does, and drops what it had when the receive timeout ends
    // the wait), so a line trickling below the stall rate would never come
    // back to the stall count, and a stall would lose what came before it.
    // https://learn.microsoft.com/en-us/windows/win32/api/winhttp/nf-winhttp-winhttpquerydataavailable
    // https://gitlab.winehq.org/wine/wine/-/blob/wine-8.0/dlls/winhttp/request.c (read_data)
    long long Read(void* buffer, DWORD capacity, DWORD& error)
    {
        DWORD available = 0;
        if (!::WinHttpQueryDataAvailable(request_, &available)) {
            error = ::GetLastError();
            return -1;
        }
        if (available == 0) return 0;
        DWORD read = 0;
        if (!::WinHttpReadData(request_, buffer, std::min(available, capacity), &read)) {
            error = ::GetLastError();
            return -1;
        }
        return read;
    }

    static FetchResult Failure(DWORD error) { return {FetchError::Unreachable, HttpWords(error)}; }

private:
    FetchResult SendOnce(HINTERNET session, const std::wstring& url, std::uint64_t from)
    {
        if (request_) ::WinHttpCloseHandle(request_);
        if (connection_) ::WinHttpCloseHandle(connection_);
        request_ = connection_ = nullptr;
        URL_COMPONENTS parts = {};
        parts.dwStructSize = sizeof parts;
        parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUrlPathLength = parts.dwExtraInfoLength =
            static_cast<DWORD>(-1);
        if (!::WinHttpCrackUrl(url.c_str(), 0, 0, &parts) ||
            (parts.nScheme != INTERNET_SCHEME_HTTP && parts.nScheme != INTERNET_SCHEME_HTTPS))
            return {FetchError::Unreachable, Utf8FromWide(url) + ": not an http:// or https:// address"};
        const std::wstring host(parts.lpszHostName, parts.dwHostNameLength);
        std::wstring path(parts.lpszUrlPath, parts.dwUrlPathLength);
        path.append(parts.lpszExtraInfo, parts.dwExtraInfoLength);
        if (path.empty()) path = L"/";
        connection_ = ::WinHttpConnect(session, host.c_str(), parts.nPort, 0);
        if (!connection_) return Failure(::GetLastError());
        request_ = ::WinHttpOpenRequest(connection_, L"GET", path.c_str(), nullptr, WINHTTP_NO_REFERER,
                                        WINHTTP_DEFAULT_ACCEPT_TYPES,
                                        parts.nScheme == INTERNET_SCHEME_HTTPS ? WINHTTP_FLAG_SECURE : 0);
        if (!request_) return Failure(::GetLastError());
        // Redirects are followed here, each address checked (Send): Wine's
        // WinHTTP (8.0) follows "Location: file:///..." as a path on the
        // same server, where Windows refuses it.
        // https://gitlab.winehq.org/wine/wine/-/blob/wine-8.0/dlls/winhttp/request.c
        DWORD noRedirects = WINHTTP_DISABLE_REDIRECTS;
        ::WinHttpSetOption(request_, WINHTTP_OPTION_DISABLE_FEATURE, &noRedirects, sizeof noRedirects);
        std::wstring headers;
        if (from > 0) {
            // The digits through std::to_string: GCC's std::to_wstring
            // formats with the C library's wide printf, 10 KB of the
            // program for this one header.
            const std::string offset = std::to_string(from);
            headers = L"Range: bytes=" + std::wstring(offset.begin(), offset.end()) + L"-\r\n";
        }
        if (!::WinHttpSendRequest(request_, headers.empty() ? WINHTTP_NO_ADDITIONAL_HEADERS : headers.c_str(),
                                  headers.empty() ? 0 : static_cast<DWORD>(-1), WINHTTP_NO_REQUEST_DATA, 0, 0, 0) ||
            !::WinHttpReceiveResponse(request_, nullptr))
            return Failure(::GetLastError());
        return {};
    }

    HINTERNET connection_ = nullptr;
    HINTERNET request_ = nullptr;
};

WinHttpPatchFetcher::WinHttpPatchFetcher(std::string gameFolder) : WinHttpPatchFetcher(std::move(gameFolder), {}) {}

WinHttpPatchFetcher::WinHttpPatchFetcher(std::string gameFolder, Patience patience)
    : folder_(std::move(gameFolder)), patience_(patience)
{
    // The system's proxy as Windows 8.1 and later find it (settings, WPAD,
    // a script); older systems refuse the flag and get WinHTTP's own default.
    HINTERNET session = ::WinHttpOpen(L"Launcher-Patches/1", WINHTTP_ACCESS_TYPE_AUTOMATIC_PROXY,
                                      WINHTTP_NO_PROXY_NAME, WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session)
        session = ::WinHttpOpen(L"Launcher-Patches/1", WINHTTP_ACCESS_TYPE_DEFAULT_PROXY, WINHTTP_NO_PROXY_NAME,
                                WINHTTP_NO_PROXY_BYPASS, 0);
    if (!session) return;
    session_ = session;
    // Redirects are followed by Request::Send, which checks each address.
    // Integrity comes from the signed list, not from the transport: a mirror
    // may send the player from https to http, never to another scheme.
    DWORD policy = WINHTTP_OPTION_REDIRECT_POLICY_NEVER;
    ::WinHttpSetOption(session, WINHTTP_OPTION_REDIRECT_POLICY, &policy, sizeof policy);
    // A line that delivers nothing at all for a whole stall window is given
    // up by WinHTTP itself; a slow one by the download's own count.
    const int window = static_cast<int>(patience_.stallSeconds * 1000);
    ::WinHttpSetTimeouts(session, window, window, window, window);
}

WinHttpPatchFetcher::~WinHttpPatchFetcher()
{
    if (session_) ::WinHttpCloseHandle(session_);
}

FetchResult WinHttpPatchFetcher::FetchSmall(const std::string& url, std::size_t cap, std::string& body)
{
    body.clear();
    if (!session_) return {FetchError::Unreachable, "WinHTTP is not available"};
    Request request;
    if (FetchResult sent = request.Send(session_, url, 0); !sent.Ok()) return sent;
    const DWORD status = request.Status();
    if (status != 200) return {FetchError::HttpStatus, "HTTP " + std::to_string(status)};
    if (const auto length = request.Length(); length && *length > cap)
        return {FetchError::TooLarge, "larger than " + std::to_string(cap) + " bytes"};
    const std::unique_ptr<char[]> buffer(new char[kReadBlock]);
    for (;;) {
        DWORD error = 0;
        const long long read = request.Read(buffer.get(), kReadBlock, error);
        if (read < 0) return Request::Failure(error);
        if (read == 0) return {};
        if (body.size() + static_cast<std::size_t>(read) > cap)
            return {FetchError::TooLarge, "larger than " + std::to_string(cap) + " bytes"};
        body.append(buffer.get(), static_cast<std::size_t>(read));
    }
}

FetchResult WinHttpPatchFetcher::Download(const std::string& url, const std::string& stagedPath, std::uint64_t size,
                                          const DownloadProgress& progress, std::string& sha256)
{
    sha256.clear();
    if (!session_) return {FetchError::Unreachable, "WinHTTP is not available"};
    WinHandle file(::CreateFileW(folder_.Full(stagedPath).c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                                 nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file) return DiskFailure(::GetLastError());

    FetchResult result;
    std::uint32_t wait = patience_.firstWaitMs;
    std::uint64_t furthest = 0;
    for (int idle = 0;;) {
        std::uint64_t reached = 0;
        const TryEnd end = DownloadOnce(url, file.Get(), size, progress, sha256, result, reached);
        if (end == TryEnd::Done) return {};
        if (end == TryEnd::Fail) return result;
        // A broken or stalled line: resumed after a pause that grows while
        // tries bring nothing, up to a bound. Only a try that gets further
        // into the file than any before counts: a server that starts over
        // each time and breaks at the same place never finishes.
        if (reached > furthest) {
            furthest = reached;
            idle = 0;
            wait = patience_.firstWaitMs;
        } else if (++idle >= patience_.triesWithoutProgress) {
            result.detail += " (" + std::to_string(idle) + " tries in a row got no further)";
            return result;
        }
        ::Sleep(wait);
        wait = std::min(patience_.longestWaitMs, wait * 2);
    }
}

WinHttpPatchFetcher::TryEnd WinHttpPatchFetcher::DownloadOnce(const std::string& url, void* fileHandle,
                                                              std::uint64_t size, const DownloadProgress& progress,
                                                              std::string& sha256, FetchResult& result,
                                                              std::uint64_t& reached)
{
    HANDLE file = static_cast<HANDLE>(fileHandle);
    LARGE_INTEGER length;
    if (!::GetFileSizeEx(file, &length)) {
        result = DiskFailure(::GetLastError());
        return TryEnd::Fail;
    }
    std::uint64_t staged = static_cast<std::uint64_t>(length.QuadPart);
    // More than the file should have can only come from elsewhere: start over.
    if (staged > size) {
        if (!SetLength(file, 0)) {
            result = DiskFailure(::GetLastError());
            return TryEnd::Fail;
        }
        staged = 0;
    }

    const std::unique_ptr<unsigned char[]> buffer(new unsigned char[kReadBlock]);
    WinSha256 sha;
    // The staged bytes are hashed again from the disk: what is on the disk
    // is what the hash must describe.
    auto hashStaged = [&](std::uint64_t upTo) -> bool {
        LARGE_INTEGER start = {};
        if (!::SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) return false;
        for (std::uint64_t done = 0; done < upTo;) {
            const DWORD want = static_cast<DWORD>(std::min<std::uint64_t>(kReadBlock, upTo - done));
            DWORD read = 0;
            if (!::ReadFile(file, buffer.get(), want, &read, nullptr) || read == 0) return false;
            if (!sha.Update(buffer.get(), read)) return false;
            done += read;
        }
        return true;
    };
    if (!sha.Ready() || !hashStaged(staged)) {
        result = {FetchError::Disk, "the staged file could not be read back"};
        return TryEnd::Fail;
    }
    if (staged == size) {
        sha256 = sha.Finish().value_or("");
        return TryEnd::Done;
    }

    Request request;
    if (FetchResult sent = request.Send(session_, url, staged); !sent.Ok()) {
        result = sent;
        return sent.error == FetchError::Unreachable ? TryEnd::Retry : TryEnd::Fail;
    }
    const DWORD status = request.Status();
    if (status == 206 && staged > 0) {
        // Only the range asked for continues the staged bytes.
        const auto first = RangeStart(request.Header(WINHTTP_QUERY_CONTENT_RANGE));
        if (!first || *first != staged) {
            result = {FetchError::HttpStatus, "HTTP 206 with another range than the one asked for"};
            if (!SetLength(file, 0)) result = DiskFailure(::GetLastError());
            return TryEnd::Retry;
        }
    } else if (status == 200) {
        // The server ignored the range: the whole file comes, from the start.
        if (staged > 0) {
            if (!SetLength(file, 0)) {
                result = DiskFailure(::GetLastError());
                return TryEnd::Fail;
            }
            staged = 0;
            sha.Finish();
        }
    } else {
        result = {FetchError::HttpStatus, "HTTP " + std::to_string(status)};
        return status >= 500 ? TryEnd::Retry : TryEnd::Fail;
    }
    if (const auto announced = request.Length(); announced && staged + *announced > size) {
        result = {FetchError::TooLarge, "the server sends more than the listed " + std::to_string(size) + " bytes"};
        return TryEnd::Fail;
    }

    LARGE_INTEGER end = {};
    if (!::SetFilePointerEx(file, end, nullptr, FILE_END)) {
        result = DiskFailure(::GetLastError());
        return TryEnd::Fail;
    }
    std::uint64_t done = staged;
    ULONGLONG windowStart = ::GetTickCount64();
    std::uint64_t windowBytes = 0;
    for (;;) {
        DWORD error = 0;
        const long long read = request.Read(buffer.get(), kReadBlock, error);
        if (read < 0) {
            result = Request::Failure(error);
            return TryEnd::Retry;
        }
        if (read == 0) break;
        if (done + static_cast<std::uint64_t>(read) > size) {
            // Never more than the listed size on the disk: what fits is kept
            // (the hash then tells whether it was the right file).
            result = {FetchError::TooLarge, "the server sends more than the listed " + std::to_string(size) + " bytes"};
            return TryEnd::Fail;
        }
        // A write may take only part of the piece (Wine's does on a disk
        // that fills up); the rest is written again, so that a full disk
        // ends with its own error.
        DWORD written = 0;
        while (written < static_cast<DWORD>(read)) {
            DWORD wrote = 0;
            if (!::WriteFile(file, buffer.get() + written, static_cast<DWORD>(read) - written, &wrote, nullptr) ||
                wrote == 0) {
                result = DiskFailure(wrote == 0 && ::GetLastError() == ERROR_SUCCESS ? ERROR_WRITE_FAULT
                                                                                     : ::GetLastError());
                return TryEnd::Fail;
            }
            written += wrote;
        }
        sha.Update(buffer.get(), written);
        done += written;
        reached = done;
        windowBytes += written;
        if (progress) progress(done);
        const ULONGLONG now = ::GetTickCount64();
        if (now - windowStart >= patience_.stallSeconds * 1000ULL) {
            if (windowBytes < static_cast<std::uint64_t>(patience_.stallBytesPerSecond) * patience_.stallSeconds) {
                result = {FetchError::Unreachable, "the transfer stalled"};
                return TryEnd::Retry;
            }
            windowStart = now;
            windowBytes = 0;
        }
    }
    if (done < size) {
        result = {FetchError::Unreachable, "the connection ended after " + std::to_string(done) + " of " +
                                               std::to_string(size) + " bytes"};
        return TryEnd::Retry;
    }
    const auto hash = sha.Finish();
    if (!hash) {
        result = {FetchError::Disk, "SHA-256 failed"};
        return TryEnd::Fail;
    }
    sha256 = *hash;
    return TryEnd::Done;
}

}  // namespace platform::windows
