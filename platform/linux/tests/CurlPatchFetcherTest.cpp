// The patch update's network on Linux against a small HTTP server on the
// loopback interface that answers each request as the case needs: ranges
// honoured or ignored, a line cut mid-way, a line that goes silent or
// trickles, more bytes than listed, a redirect to file://, a missing file.
#include "platform/linux/CurlPatchFetcher.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <openssl/sha.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::ReadFile;
using testing::TempFolder;

// One request as the server parsed it; Serve records it before the handler runs, and Requests()
// hands the test a copy taken under the lock, since Serve runs on its own thread.
struct Request {
    std::string path;
    std::string range;  // the value of the Range header, empty without
};

// What the server sends for one request: `bytes` at once (status line,
// headers, body); then `trickle`, 50 bytes every 100 ms (500 bytes a
// second); then, when `thenSilent`, nothing more on a line it keeps open
// until the client hangs up.
struct Reply {
    Reply(std::string whole) : bytes(std::move(whole)) {}  // NOLINT: a plain answer converts
    std::string bytes;
    std::string trickle;
    bool thenSilent = false;
};

// Answers each request with what the handler gives, then closes the
// connection.
class LoopbackServer {
public:
    using Handler = std::function<Reply(const Request&)>;

    // The address is left at port 0, so bind lets the kernel pick a free loopback port, which
    // getsockname reads back; the thread starts last, after port_ is set, so Url is right as soon
    // as the constructor returns.
    explicit LoopbackServer(Handler handler) : handler_(std::move(handler))
    {
        listener_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        listen(listener_, 8);
        socklen_t length = sizeof address;
        getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Shutting the listener down makes the pending accept4 in Serve fail, which ends its loop;
    // only then can join return. A connection still in its silent wait can hold the join for up to
    // 8 s.
    ~LoopbackServer()
    {
        shutdown(listener_, SHUT_RDWR);
        close(listener_);
        thread_.join();
    }

    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<Request> Requests()
    {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    // Slow or silent lines the client kept open until the server gave up.
    int Outwaited() const { return outwaited_; }

private:
    // Connections are served one after another on one thread: read up to the blank line that ends
    // the headers (no body is read), record the request, send the reply, trickle, wait while
    // silent, close.
    void Serve()
    {
        for (;;) {
            const int connection = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (connection < 0) return;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const ssize_t got = recv(connection, buffer, sizeof buffer, 0);
                if (got <= 0) break;
                head.append(buffer, static_cast<std::size_t>(got));
            }
            Request request;
            // In "GET /objects/abc HTTP/1.1" the path is what lies between the first and second
            // spaces: "/objects/abc".
            const auto space = head.find(' ');
            request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
            // The match is case-sensitive on "Range: ". `at` points at the "\r\n" before it, so +9
            // skips "\r\nRange: ". The value then runs to the next "\r\n", as in "bytes=120000-".
            if (const auto at = head.find("\r\nRange: "); at != std::string::npos)
                request.range = head.substr(at + 9, head.find("\r\n", at + 2) - at - 9);
            {
                std::lock_guard lock(mutex_);
                requests_.push_back(request);
            }
            const Reply reply = handler_(request);
            bool open = Send(connection, reply.bytes);
            // Each 50-byte piece waits 100 ms first, so a 20000-byte trickle would need 40 s. Once
            // 80 pieces (8 s) have gone out, the check at offset 4000 stops the line and counts
            // the client as outwaited.
            for (std::size_t at = 0; open && at < reply.trickle.size(); at += 50) {
                // A client still reading after 8 s of it has no stall rule.
                if (at == 80 * 50) {
                    ++outwaited_;
                    open = false;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                open = Send(connection, reply.trickle.substr(at, 50));
            }
            // Silent until the client gives up; after 8 s the server does,
            // and counts it: a fetcher that waits that long has no stall rule.
            pollfd hangUp{connection, POLLIN, 0};
            // poll returns 1 when the client sends or closes, and recv then reads 0 on a hang-up,
            // which ends the loop. A timeout of 8000 ms, or a poll error, counts as outwaited.
            while (open && reply.thenSilent) {
                if (poll(&hangUp, 1, 8000) != 1) {
                    ++outwaited_;
                    break;
                }
                open = recv(connection, buffer, sizeof buffer, 0) > 0;
            }
            close(connection);
        }
    }

    // Loops because send may take only part of the bytes. MSG_NOSIGNAL turns a write to a closed
    // client into an error return instead of a SIGPIPE that would end the test process. The false
    // result tells Serve to stop sending.
    static bool Send(int connection, const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const ssize_t n = send(connection, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
    // Atomic because Serve increments it while the test thread reads it through Outwaited().
    std::atomic<int> outwaited_ = 0;
};

// `announced` lets Content-Length claim more than the body holds; with Connection: close the
// server then closes early, which is how a line cut mid-way is staged, e.g. 500000 announced for
// 200000 sent.
std::string Answer(int status, const std::string& body, const std::string& headers = {},
                   std::size_t announced = std::string::npos)
{
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Length: " +
           std::to_string(announced == std::string::npos ? body.size() : announced) + "\r\n" + headers +
           "Connection: close\r\n\r\n" + body;
}

// Answers a request for the whole file or a range "bytes=N-" of it.
std::string Ranged(const Request& request, const std::string& content)
{
    // No "bytes=" prefix means a plain 200 with everything. Otherwise stoul reads "120000-" up to
    // the dash, and for 300000 bytes the reply is a 206 with "Content-Range: bytes
    // 120000-299999/300000". Only the open-ended form "N-" is parsed.
    if (request.range.rfind("bytes=", 0) != 0) return Answer(200, content);
    const std::size_t from = std::stoul(request.range.substr(6));
    return Answer(206, content.substr(from),
                  "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(content.size() - 1) + "/" +
                      std::to_string(content.size()) + "\r\n");
}

// Lower-case hex, high nibble first, two characters per digest byte, 64 in all; this is the value
// the fetcher's reported hash is compared with.
std::string Sha256(const std::string& bytes)
{
    unsigned char digest[SHA256_DIGEST_LENGTH];
    SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest);
    std::string hex;
    for (unsigned char byte : digest) {
        static const char kDigits[] = "0123456789abcdef";
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15];
    }
    return hex;
}

// Bytes vary with the position, so data resumed from the wrong offset changes both the file and
// its hash; e.g. i = 1 gives 7919 >> 3 = 989, whose low byte, 221, is what is stored.
std::string Content(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 7919) >> 3);
    return bytes;
}

// No waiting between tries in tests.
CurlFetchOptions Quick() { return {3, 0, 1024, 30, {}}; }

// Relative to the game folder; each test makes the staging folder first, so the staged file's
// parent exists.
const std::string kStaged = "staging/object";

struct DownloadCase {
    const char* name;
    std::string staged;  // what an earlier try left
    std::function<std::string(const Request&, const std::string& content)> serve;
    FetchError error;
    std::string expectedRange;  // the first request's Range header
};

TEST(CurlPatchFetcher, DownloadsResumesAndStopsAsEachServerAnswers)
{
    // 300000 bytes with a 120000-byte prefix, so a resume from the prefix asks for
    // "bytes=120000-".
    const std::string content = Content(300000);
    const std::string prefix = content.substr(0, 120000);
    // Wrong staged bytes answered by a 200 must be replaced, which the hash check proves. A staged
    // file longer than listed is started over with no Range. A 206 whose Content-Range starts at 5
    // instead of 120000 is refused as an HTTP status error.
    const DownloadCase cases[] = {
        {"whole file", "", [](const Request& r, const std::string& c) { return Ranged(r, c); }, FetchError::None, ""},
        {"resumed with a range", prefix, [](const Request& r, const std::string& c) { return Ranged(r, c); },
         FetchError::None, "bytes=120000-"},
        {"range ignored: the staged bytes (here wrong ones) are dropped", std::string(120000, 'x'),
         [](const Request&, const std::string& c) { return Answer(200, c); }, FetchError::None, "bytes=120000-"},
        {"staged more than listed: started anew", content + "tail",
         [](const Request& r, const std::string& c) { return Ranged(r, c); }, FetchError::None, ""},
        {"larger than listed", "", [](const Request&, const std::string& c) { return Answer(200, c + "extra"); },
         FetchError::TooLarge, ""},
        {"missing", "", [](const Request&, const std::string&) { return Answer(404, "gone"); },
         FetchError::HttpStatus, ""},
        {"redirect to file://", "",
         [](const Request&, const std::string&) { return Answer(302, "", "Location: file:///etc/passwd\r\n"); },
         FetchError::BadRedirect, ""},
        {"resume answered from another byte", prefix,
         [](const Request&, const std::string& c) {
             return Answer(206, c.substr(5), "Content-Range: bytes 5-299999/300000\r\n");
         },
         FetchError::HttpStatus, "bytes=120000-"},
    };
    // Each case gets its own folder and server; at the end of the iteration the fetcher is
    // destroyed first, then the server joins its thread.
    for (const DownloadCase& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder game;
        game.MakeFolder("staging");
        if (!c.staged.empty()) game.Write(kStaged, c.staged);
        LoopbackServer server([&](const Request& r) { return c.serve(r, content); });
        CurlPatchFetcher fetcher(game.Path(), Quick());
        std::uint64_t lastProgress = 0;
        std::string sha256;
        // The progress callback keeps only the last value; on success it must equal the full size
        // even after a resume, so it counts the staged bytes as well.
        const FetchResult got = fetcher.Download(
            server.Url("/objects/abc"), kStaged, content.size(), [&](std::uint64_t done) { lastProgress = done; },
            sha256);
        EXPECT_EQ(got.error, c.error) << got.detail;
        const auto requests = server.Requests();
        ASSERT_FALSE(requests.empty());
        EXPECT_EQ(requests.front().range, c.expectedRange);
        const std::string staged = ReadFile(game / kStaged).value_or("");
        // Holds for failures too: in "larger than listed" the server sends 300005 bytes, yet no
        // more than 300000 may reach the disk.
        EXPECT_LE(staged.size(), content.size()) << "never more than the listed size on the disk";
        if (c.error == FetchError::None) {
            EXPECT_EQ(staged, content);
            EXPECT_EQ(sha256, Sha256(content)) << "the hash covers the whole file, the staged part too";
            EXPECT_EQ(lastProgress, content.size());
        } else {
            EXPECT_FALSE(got.detail.empty());
        }
    }
}

TEST(CurlPatchFetcher, ALineCutMidWayIsResumedFromWhereItStopped)
{
    const std::string content = Content(500000);
    // Atomic because the handler runs on the server's thread.
    std::atomic<int> answers = 0;
    LoopbackServer server([&](const Request& r) {
        // The first answer announces the whole file but stops at 200000 bytes.
        if (answers++ == 0) return Answer(200, content.substr(0, 200000), {}, content.size());
        return Ranged(r, content);
    });
    TempFolder game;
    game.MakeFolder("staging");
    CurlPatchFetcher fetcher(game.Path(), Quick());
    std::string sha256;
    // Nothing is staged and no progress callback is given; the second, ranged request happens
    // within this one Download call.
    const FetchResult got = fetcher.Download(server.Url("/o"), kStaged, content.size(), {}, sha256);
    ASSERT_TRUE(got.Ok()) << got.detail;
    EXPECT_EQ(sha256, Sha256(content));
    EXPECT_EQ(ReadFile(game / kStaged), content);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].range, "bytes=200000-") << "only the missing bytes are fetched again";
}

TEST(CurlPatchFetcher, AServerThatKeepsCuttingIsGivenUpAfterAFewTries)
{
    const std::string content = Content(100000);
    // Every answer announces 100000 bytes and sends none, so no try gets any further and the
    // fetcher stops after the bounded number.
    LoopbackServer server([&](const Request&) { return Answer(200, "", {}, content.size()); });
    TempFolder game;
    game.MakeFolder("staging");
    CurlPatchFetcher fetcher(game.Path(), Quick());
    std::string sha256;
    const FetchResult got = fetcher.Download(server.Url("/o"), kStaged, content.size(), {}, sha256);
    EXPECT_EQ(got.error, FetchError::Unreachable);
    EXPECT_EQ(server.Requests().size(), 3u) << "bounded tries";
}

// A transfer below the stall rate for the whole stall window (here 1 s) is
// given up and tried again after a pause, from where it stopped; a server
// that never gets further is given up after the bounded tries.
TEST(CurlPatchFetcher, AStalledTransferIsResumedAndAServerThatStaysSilentIsGivenUp)
{
    const std::string content = Content(200000);
    // Only the status line and Content-Length, with no Connection header; each case adds what it
    // sends, and whatever falls short of 200000 bytes never arrives on that line.
    const std::string head = "HTTP/1.1 200 X\r\nContent-Length: " + std::to_string(content.size()) + "\r\n\r\n";
    struct StallCase {
        const char* name;
        std::function<Reply(int answer)> first;  // the answers before the line comes back
        int stalledAnswers;                      // how many of them; the others are ranged
        FetchError error;
    };
    // The first two cases stall once and are then answered with a range; with stalledAnswers at
    // 1000, every request of the third gets only the header.
    const StallCase cases[] = {
        {"a part, then silent",
         [&](int) {
             Reply reply(head + content.substr(0, 800));
             reply.thenSilent = true;
             return reply;
         },
         1, FetchError::None},
        {"a trickle below the stall rate",
         [&](int) {
             Reply reply(head);
             reply.trickle = content.substr(0, 20000);
             reply.thenSilent = true;
             return reply;
         },
         1, FetchError::None},
        {"silent for good",
         [&](int) {
             Reply reply(head);
             reply.thenSilent = true;
             return reply;
         },
         1000, FetchError::Unreachable},
    };
    for (const StallCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> answers = 0;
        // Counts requests across tries: the first stalledAnswers of them get the stalling reply,
        // the rest a ranged one.
        LoopbackServer server([&](const Request& r) -> Reply {
            const int answer = answers++;
            if (answer < c.stalledAnswers) return c.first(answer);
            return Ranged(r, content);
        });
        TempFolder game;
        game.MakeFolder("staging");
        // Differs from Quick() in the second and fourth values only.
        CurlPatchFetcher fetcher(game.Path(), {3, 50, 1024, 1, {}});
        std::string sha256;
        const FetchResult got = fetcher.Download(server.Url("/o"), kStaged, content.size(), {}, sha256);
        const auto requests = server.Requests();
        EXPECT_EQ(got.error, c.error) << got.detail;
        // The server counts a line only when its own 8 s limit ran out, so 0 means each stall
        // ended on the fetcher's side first.
        EXPECT_EQ(server.Outwaited(), 0) << "the fetcher gave up each stalled line itself";
        if (c.error == FetchError::None) {
            EXPECT_EQ(sha256, Sha256(content));
            EXPECT_EQ(ReadFile(game / kStaged), content);
            ASSERT_EQ(requests.size(), 2u) << "the stalled try is given up once, then resumed";
            ASSERT_EQ(requests[1].range.rfind("bytes=", 0), 0u) << requests[1].range;
            // The resume point comes from the second request's Range; above 0 means the 800 bytes,
            // or the trickled ones, were kept rather than fetched again.
            const std::size_t from = std::stoul(requests[1].range.substr(6));
            EXPECT_GT(from, 0u) << "what came before the stall is kept";
        } else {
            EXPECT_EQ(requests.size(), 3u) << "bounded tries";
            EXPECT_NE(got.detail.find("3 tries in a row got no further"), std::string::npos) << got.detail;
        }
    }
}

TEST(CurlPatchFetcher, SmallFilesAreCappedAndOnlyComeOverHttp)
{
    // Exactly 1000 bytes, so a limit of 1000 passes and 999 fails: a body the size of the limit is
    // allowed.
    const std::string list(1000, 'l');
    LoopbackServer server([&](const Request& r) {
        if (r.path == "/list") return Answer(200, list);
        if (r.path == "/moved") return Answer(301, "", "Location: /list\r\n");
        if (r.path == "/file") return Answer(302, "", "Location: file:///etc/hostname\r\n");
        return Answer(404, "");
    });
    // The folder is never made; FetchSmall hands the body back in memory.
    CurlPatchFetcher fetcher("/nonexistent", Quick());
    std::string body;
    EXPECT_TRUE(fetcher.FetchSmall(server.Url("/list"), 1000, body).Ok());
    EXPECT_EQ(body, list);
    EXPECT_TRUE(fetcher.FetchSmall(server.Url("/moved"), 1000, body).Ok()) << "an http redirect is followed";
    EXPECT_EQ(body, list);
    EXPECT_EQ(fetcher.FetchSmall(server.Url("/list"), 999, body).error, FetchError::TooLarge);
    EXPECT_EQ(fetcher.FetchSmall(server.Url("/none"), 1000, body).error, FetchError::HttpStatus);
    EXPECT_EQ(fetcher.FetchSmall(server.Url("/file"), 1000, body).error, FetchError::BadRedirect);
    // Port 1 on loopback is expected to have no listener, so the connection itself fails.
    EXPECT_EQ(fetcher.FetchSmall("http://127.0.0.1:1/list", 1000, body).error, FetchError::Unreachable);
}

TEST(CurlPatchFetcher, FilesAreHashedWhole)
{
    TempFolder folder;
    // Three MiB plus 17 bytes, which leaves a 17-byte remainder for any power-of-two block size
    // from 32 bytes to 1 MiB.
    const std::string content = Content(3 * 1024 * 1024 + 17);
    folder.Write("big", content);
    folder.Write("empty", "");
    EXPECT_EQ(Sha256OfFile(folder / "big"), Sha256(content));
    EXPECT_EQ(Sha256OfFile(folder / "empty"), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    // A missing file gives an empty result rather than a hash.
    EXPECT_FALSE(Sha256OfFile(folder / "none"));
}

}  // namespace
}  // namespace platform::linux_os
