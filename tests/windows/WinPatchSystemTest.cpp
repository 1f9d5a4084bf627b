// The patch update's Windows parts on a real disk and a real network: the
// game folder (WinPatchDisk) in a folder with a non-ASCII name, the running
// game's hold of a file, links that lead outside; WinHTTP against a small
// HTTP server on loopback that honours or ignores ranges, cuts the line,
// sends too much or redirects where it must not; BCrypt's SHA-256.
#include <winsock2.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "launcher/patches/Minisign.h"
#include "platform/PatchSystem.h"
#include "platform/windows/WinHttpPatchFetcher.h"
#include "platform/windows/WinPatchDisk.h"
#include "platform/windows/WinSha256.h"
#include "tests/windows/TempFolder.h"

namespace {

using platform::DiskError;
using platform::FetchError;
using platform::windows::WinHttpPatchFetcher;
using platform::windows::WinPatchDisk;
using platform::windows::WinSha256;
using tolv::wintest::TempFolder;

std::string Sha256Of(const std::string& bytes)
{
    WinSha256 sha;
    sha.Update(bytes.data(), bytes.size());
    return sha.Finish().value_or("<failed>");
}

// --- SHA-256 -------------------------------------------------------------

TEST(WinSha256, KnownVectorsWholeAndInPieces)
{
    struct Case {
        std::string input;
        const char* sha256;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000000, 'a'), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input.substr(0, 16));
        EXPECT_EQ(Sha256Of(c.input), c.sha256);
        // As a download hashes: in uneven pieces, and the hasher reused.
        WinSha256 sha;
        sha.Update("junk", 4);
        sha.Finish();
        for (std::size_t at = 0; at < c.input.size(); at += 65537)
            sha.Update(c.input.data() + at, std::min<std::size_t>(65537, c.input.size() - at));
        EXPECT_EQ(sha.Finish().value_or(""), c.sha256);
    }
}

TEST(WinSha256, FileHasherReadsGameFolderPaths)
{
    TempFolder game;
    ASSERT_TRUE(TempFolder::MakeFolder(game / "Data"));
    // Larger than one read block, so that the blocks join up.
    const std::string content(3 * 1024 * 1024 + 17, 'x');
    TempFolder::Write(game / "Data\\patch-4.MPQ", content);
    const platform::FileHasher hasher = platform::CreateFileHasher(game.Path());
    EXPECT_EQ(hasher("Data/patch-4.MPQ").value_or(""), Sha256Of(content));
    EXPECT_FALSE(hasher("Data/missing.MPQ").has_value());
}

// --- libsodium, as built for Windows ---------------------------------------

std::string ReadWhole(const std::string& path) { return TempFolder::Read(path); }

// Signatures that Debian's minisign made with the test keys (the test
// script puts them in TOLV_SIGNED_FIXTURE), checked by the patch core
// with the libsodium built for Windows: both of minisign's forms, a flipped
// byte, another key.
TEST(WinPatchCore, MinisignSignaturesWithTheWindowsLibsodium)
{
    wchar_t fixture[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"TOLV_SIGNED_FIXTURE", fixture, MAX_PATH) == 0)
        GTEST_SKIP() << "no TOLV_SIGNED_FIXTURE (made by run-unit-tests.sh)";
    const std::string folder = TempFolder::Utf8(fixture);
    const auto key = patches::ParsePublicKey(ReadWhole(folder + "\\test.pub"));
    ASSERT_TRUE(key.has_value());
    const std::string message = ReadWhole(folder + "\\manifest.json");
    ASSERT_FALSE(message.empty());
    std::string flipped = message;
    flipped[flipped.size() / 2] ^= 0x01;

    struct Case {
        const char* name;
        const std::string& message;
        const char* signature;
        patches::SignatureCheck check;
    } cases[] = {
        {"prehashed (ED)", message, "manifest.json.minisig", patches::SignatureCheck::Valid},
        {"whole file (Ed)", message, "legacy.minisig", patches::SignatureCheck::Valid},
        {"one byte flipped", flipped, "manifest.json.minisig", patches::SignatureCheck::BadSignature},
        {"one byte flipped, Ed", flipped, "legacy.minisig", patches::SignatureCheck::BadSignature},
        {"another key", message, "other.minisig", patches::SignatureCheck::OtherKey},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto result = patches::VerifySignature(*key, c.message, ReadWhole(folder + "\\" + c.signature));
        EXPECT_EQ(result.check, c.check) << result.detail;
        if (c.check == patches::SignatureCheck::Valid) {
            EXPECT_EQ(result.trustedComment, "windows test");
        }
    }
}

// --- The game folder -----------------------------------------------------

TEST(WinPatchDisk, FileOperationsInAFolderWithANonAsciiName)
{
    TempFolder temp;
    const std::string root = temp / "Игры ゲーム Oyunlar";
    ASSERT_TRUE(TempFolder::MakeFolder(root));
    const auto disk = platform::CreatePatchDisk(root);

    ASSERT_TRUE(disk->MakeFolders("Data/enGB").Ok());
    EXPECT_TRUE(disk->MakeFolders("Data/enGB").Ok()) << "an existing folder is fine";
    ASSERT_TRUE(disk->WriteFileAtomically("Data/enGB/patch-enGB-4.MPQ", "new locale").Ok());
    ASSERT_TRUE(disk->WriteFileAtomically("Data/patch-4.MPQ", "old").Ok());
    ASSERT_TRUE(disk->WriteFileAtomically("Data/patch-4.MPQ", "replaced").Ok());

    std::string bytes;
    ASSERT_TRUE(disk->ReadSmallFile("Data/patch-4.MPQ", 100, bytes).Ok());
    EXPECT_EQ(bytes, "replaced");
    EXPECT_EQ(disk->ReadSmallFile("Data/patch-4.MPQ", 3, bytes).error, DiskError::Other) << "over the cap";
    EXPECT_EQ(disk->ReadSmallFile("Data/none.MPQ", 100, bytes).error, DiskError::NotFound);

    const auto stat = disk->Stat("Data/patch-4.MPQ");
    ASSERT_TRUE(stat.has_value());
    EXPECT_EQ(stat->size, 8u);
    FILETIME now;
    ::GetSystemTimeAsFileTime(&now);
    const std::int64_t nowNs =
        (static_cast<std::int64_t>((static_cast<std::uint64_t>(now.dwHighDateTime) << 32) | now.dwLowDateTime) -
         116444736000000000LL) * 100;
    EXPECT_LT(std::llabs(nowNs - stat->modifiedNs), 600LL * 1000000000LL) << "the time is in nanoseconds since 1970";
    EXPECT_FALSE(disk->Stat("Data").has_value()) << "a folder is no file";
    EXPECT_FALSE(disk->Stat("Data/none.MPQ").has_value());

    // A staged file put in place over the old one, flushed first.
    ASSERT_TRUE(disk->MakeFolders("Launcher.patches-staging").Ok());
    TempFolder::Write(root + "\\Launcher.patches-staging\\0001", "fresh");
    EXPECT_TRUE(disk->FlushFile("Launcher.patches-staging/0001").Ok());
    ASSERT_TRUE(disk->Rename("Launcher.patches-staging/0001", "Data/patch-4.MPQ").Ok());
    EXPECT_TRUE(disk->FlushFolder("Data").Ok());
    EXPECT_TRUE(disk->FlushFolder("").Ok());
    EXPECT_EQ(TempFolder::Read(root + "\\Data\\patch-4.MPQ"), "fresh");
    EXPECT_EQ(disk->Rename("Launcher.patches-staging/0001", "Data/x").error, DiskError::NotFound);

    auto names = disk->ListFiles("Data");
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, std::vector<std::string>{"patch-4.MPQ"}) << "plain files only, not the enGB folder";
    EXPECT_TRUE(disk->ListFiles("Nowhere").empty());

    EXPECT_TRUE(disk->Remove("Data/patch-4.MPQ").Ok());
    EXPECT_EQ(disk->Remove("Data/patch-4.MPQ").error, DiskError::NotFound);

    const auto free = disk->FreeSpace("");
    ASSERT_TRUE(free.has_value());
    EXPECT_GT(*free, 0u);
    EXPECT_EQ(disk->Describe("Data"), root + "\\Data");
}

TEST(WinPatchDisk, FileHeldByTheRunningGameIsInUse)
{
    TempFolder game;
    ASSERT_TRUE(TempFolder::MakeFolder(game / "Data"));
    TempFolder::Write(game / "Data\\patch-4.MPQ", "installed");
    TempFolder::Write(game / "Data\\staged", "new");
    WinPatchDisk disk(game.Path());
    EXPECT_TRUE(disk.CheckReplaceable("Data/patch-4.MPQ").Ok()) << "nobody holds it";
    EXPECT_TRUE(disk.CheckReplaceable("Data/patch-9.MPQ").Ok()) << "a missing file can be written";

    // The game reads its archives and lets others read them too, no more.
    for (const DWORD sharing : {DWORD{0}, DWORD{FILE_SHARE_READ}}) {
        SCOPED_TRACE(sharing);
        const HANDLE held = ::CreateFileW(disk.Full("Data/patch-4.MPQ").c_str(), GENERIC_READ, sharing, nullptr,
                                          OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(disk.CheckReplaceable("Data/patch-4.MPQ").error, DiskError::InUse);
        EXPECT_EQ(disk.Rename("Data/staged", "Data/patch-4.MPQ").error, DiskError::InUse);
        EXPECT_EQ(disk.Remove("Data/patch-4.MPQ").error, DiskError::InUse);
        ::CloseHandle(held);
    }
    EXPECT_EQ(TempFolder::Read(game / "Data\\patch-4.MPQ"), "installed");
    EXPECT_TRUE(disk.Rename("Data/staged", "Data/patch-4.MPQ").Ok()) << "once the game has ended";
}

// A game folder with a link "Data" to a folder beside it ("outside", which
// holds secret.txt) and a link "AddOns" to its own "Interface". Made with
// the system's symbolic links; where they are missing (Wine 8.0 answers
// CreateSymbolicLinkW without making one), the test script makes the same
// folder with Linux links, which Wine shows as plain folders, and names it
// in TOLV_LINK_FIXTURE.
std::string LinkedGameFolder(const TempFolder& temp)
{
    const std::string game = temp / "game";
    const std::string outside = temp / "outside";
    TempFolder::MakeFolder(game);
    TempFolder::MakeFolder(outside);
    TempFolder::MakeFolder(game + "\\Interface");
    TempFolder::Write(outside + "\\secret.txt", "not the game's");
    const auto link = [](const std::string& at, const std::string& target) {
        return ::CreateSymbolicLinkW(TempFolder::Wide(at).c_str(), TempFolder::Wide(target).c_str(),
                                     SYMBOLIC_LINK_FLAG_DIRECTORY) != 0 &&
               ::GetFileAttributesW(TempFolder::Wide(at).c_str()) != INVALID_FILE_ATTRIBUTES;
    };
    if (link(game + "\\Data", outside) && link(game + "\\AddOns", game + "\\Interface")) return game;
    wchar_t fixture[MAX_PATH] = {};
    if (::GetEnvironmentVariableW(L"TOLV_LINK_FIXTURE", fixture, MAX_PATH) > 0) return TempFolder::Utf8(fixture);
    return "";
}

TEST(WinPatchDisk, LinksThatLeadOutsideTheGameFolder)
{
    TempFolder temp;
    const std::string game = LinkedGameFolder(temp);
    if (game.empty()) GTEST_SKIP() << "no symbolic links here, and no TOLV_LINK_FIXTURE";

    WinPatchDisk disk(game);
    struct Case {
        const char* path;
        bool outside;
    } cases[] = {
        {"Data/patch-4.MPQ", true},       // through the link, to a file not there yet
        {"Data/secret.txt", true},        // through the link, to a file there
        {"Data", true},                   // the link itself
        {"AddOns/Tolv/Tolv.toc", false},  // a link that stays inside
        {"Interface/x.txt", false},
        {"Missing/x.txt", false},  // nothing there yet leads nowhere
        {"patch.MPQ", false},
    };
    for (const Case& c : cases) EXPECT_EQ(disk.LeadsOutside(c.path), c.outside) << c.path;

    // The links go before the folder's removal, which would follow them.
    ::RemoveDirectoryW(TempFolder::Wide(temp / "game\\Data").c_str());
    ::RemoveDirectoryW(TempFolder::Wide(temp / "game\\AddOns").c_str());
}

// --- The network ---------------------------------------------------------

// A loopback HTTP server on its own thread: each request (its path and
// Range header) goes to the test's handler, whose bytes are sent as they
// stand before the line is closed, so that a handler can cut an answer
// short, send more than it announced or redirect anywhere; or trickle them,
// or leave the line open and silent.
class ScriptedServer {
public:
    struct Request {
        std::string path;
        std::string range;  // the Range header's value, or ""
    };
    // What is sent for one request: `bytes` at once; then `trickle`, 50 bytes
    // every 100 ms (500 bytes a second); then, when `thenSilent`, nothing
    // more on a line kept open until the client hangs up.
    struct Reply {
        Reply(std::string whole) : bytes(std::move(whole)) {}  // NOLINT: a plain answer converts
        std::string bytes;
        std::string trickle;
        bool thenSilent = false;
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit ScriptedServer(Handler handler) : handler_(std::move(handler))
    {
        WSADATA data{};
        ::WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener_, 8);
        int length = sizeof address;
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~ScriptedServer()
    {
        stopping_ = true;
        ::closesocket(listener_);
        thread_.join();
        ::WSACleanup();
    }

    std::string Address(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port_) + path; }
    std::vector<Request> Requests()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }
    // Slow or silent lines the client kept open until the server gave up.
    int Outwaited() const { return outwaited_; }

    static std::string Answer(const std::string& status, const std::string& body, const std::string& headers = "")
    {
        return "HTTP/1.1 " + status + "\r\nContent-Length: " + std::to_string(body.size()) +
               "\r\nConnection: close\r\n" + headers + "\r\n" + body;
    }
    // The rest of `file` from where a range request ("bytes=N-") starts.
    static std::string PartialAnswer(const std::string& file, const std::string& range)
    {
        const std::size_t from = std::stoul(range.substr(6));
        return Answer("206 Partial Content", file.substr(from),
                      "Content-Range: bytes " + std::to_string(from) + "-" + std::to_string(file.size() - 1) + "/" +
                          std::to_string(file.size()) + "\r\n");
    }

private:
    void Serve()
    {
        while (!stopping_) {
            SOCKET client = ::accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            std::string head;
            char buffer[4096];
            while (head.find("\r\n\r\n") == std::string::npos) {
                const int received = ::recv(client, buffer, sizeof buffer, 0);
                if (received <= 0) break;
                head.append(buffer, static_cast<std::size_t>(received));
            }
            Request request;
            const std::size_t space = head.find(' ');
            if (space != std::string::npos) request.path = head.substr(space + 1, head.find(' ', space + 1) - space - 1);
            for (const char* name : {"\r\nRange: ", "\r\nrange: "}) {
                const std::size_t at = head.find(name);
                if (at != std::string::npos) {
                    const std::size_t from = at + std::string(name).size();
                    request.range = head.substr(from, head.find("\r\n", from) - from);
                }
            }
            {
                std::lock_guard<std::mutex> lock(mutex_);
                requests_.push_back(request);
            }
            const Reply reply = handler_(request);
            bool open = Send(client, reply.bytes);
            for (std::size_t at = 0; open && at < reply.trickle.size(); at += 50) {
                // A client still reading after 8 s of it has no stall rule.
                if (at == 80 * 50) {
                    ++outwaited_;
                    open = false;
                    break;
                }
                ::Sleep(100);
                open = Send(client, reply.trickle.substr(at, 50));
            }
            // Silent until the client gives up; after 8 s the server does,
            // and counts it: a fetcher that waits that long has no stall rule.
            const DWORD patience = 8000;
            ::setsockopt(client, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&patience), sizeof patience);
            while (open && reply.thenSilent) {
                if (::recv(client, buffer, sizeof buffer, 0) > 0) continue;
                if (::WSAGetLastError() == WSAETIMEDOUT) ++outwaited_;
                open = false;
            }
            // The end of the answer, whatever the client still has open
            // (WinHTTP keeps a line it stopped reading).
            ::shutdown(client, SD_SEND);
            ::closesocket(client);
        }
    }

    static bool Send(SOCKET client, const std::string& bytes)
    {
        for (std::size_t sent = 0; sent < bytes.size();) {
            const int n = ::send(client, bytes.data() + sent, static_cast<int>(bytes.size() - sent), 0);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    Handler handler_;
    SOCKET listener_ = INVALID_SOCKET;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::thread thread_;
    std::mutex mutex_;
    std::vector<Request> requests_;
    std::atomic<int> outwaited_{0};
};

// A file of the given size that differs at every offset.
std::string Content(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return bytes;
}

// No waiting between tries: the tests never sleep.
WinHttpPatchFetcher::Patience Quick()
{
    WinHttpPatchFetcher::Patience patience;
    patience.firstWaitMs = 0;
    patience.longestWaitMs = 0;
    patience.triesWithoutProgress = 3;
    patience.stallSeconds = 10;
    return patience;
}

TEST(WinHttpPatchFetcher, FetchSmallTakesTheWholeBodyUpToTheCap)
{
    ScriptedServer server([](const ScriptedServer::Request& request) {
        if (request.path == "/manifest.json") return ScriptedServer::Answer("200 OK", "{\"format\":1}");
        if (request.path == "/big") return ScriptedServer::Answer("200 OK", std::string(5000, 'b'));
        // No length announced: the cap is found while reading.
        if (request.path == "/unannounced") return "HTTP/1.0 200 OK\r\n\r\n" + std::string(5000, 'u');
        if (request.path == "/moved") return ScriptedServer::Answer("302 Found", "", "Location: /manifest.json\r\n");
        if (request.path == "/to-file")
            return ScriptedServer::Answer("302 Found", "", "Location: file:///C:/windows/win.ini\r\n");
        return ScriptedServer::Answer("404 Not Found", "no");
    });
    WinHttpPatchFetcher fetcher(TempFolder().Path(), Quick());
    struct Case {
        const char* path;
        FetchError error;
        const char* body;
    } cases[] = {
        {"/manifest.json", FetchError::None, "{\"format\":1}"},
        {"/moved", FetchError::None, "{\"format\":1}"},
        {"/missing", FetchError::HttpStatus, ""},
        {"/big", FetchError::TooLarge, nullptr},
        {"/unannounced", FetchError::TooLarge, nullptr},
        {"/to-file", FetchError::BadRedirect, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string body;
        const auto result = fetcher.FetchSmall(server.Address(c.path), 4096, body);
        EXPECT_EQ(result.error, c.error) << result.detail;
        if (c.body) {
            EXPECT_EQ(body, c.body);
        }
        EXPECT_LE(body.size(), 4096u);
    }
    std::string body;
    EXPECT_EQ(fetcher.FetchSmall("file:///C:/windows/win.ini", 4096, body).error, FetchError::Unreachable);
    EXPECT_TRUE(body.empty());
}

// A download resumed or started over, as the server answers a range.
TEST(WinHttpPatchFetcher, DownloadResumesWhereTheStagedFileEnds)
{
    const std::string file = Content(700 * 1024);
    const std::size_t staged = 300 * 1024;
    struct Case {
        const char* name;
        bool honoursRanges;
    } cases[] = {{"range honoured", true}, {"range ignored", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedServer server([&](const ScriptedServer::Request& request) {
            if (request.range.empty() || !c.honoursRanges) return ScriptedServer::Answer("200 OK", file);
            return ScriptedServer::PartialAnswer(file, request.range);
        });
        TempFolder game;
        ASSERT_TRUE(TempFolder::MakeFolder(game / "staging"));
        TempFolder::Write(game / "staging\\f", file.substr(0, staged));
        WinHttpPatchFetcher fetcher(game.Path(), Quick());
        std::uint64_t last = 0;
        std::string sha256;
        const auto result = fetcher.Download(server.Address("/objects/f"), "staging/f", file.size(),
                                             [&](std::uint64_t done) { last = done; }, sha256);
        ASSERT_TRUE(result.Ok()) << result.detail;
        EXPECT_EQ(TempFolder::Read(game / "staging\\f"), file);
        EXPECT_EQ(sha256, Sha256Of(file));
        EXPECT_EQ(last, file.size());
        const auto requests = server.Requests();
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].range, "bytes=" + std::to_string(staged) + "-");
    }
}

TEST(WinHttpPatchFetcher, DownloadCutOffIsResumedWithARange)
{
    const std::string file = Content(900 * 1024);
    std::atomic<int> answers{0};
    ScriptedServer server([&](const ScriptedServer::Request& request) {
        if (answers++ == 0) {
            // Announces the whole file, sends a third, and the line drops.
            std::string whole = ScriptedServer::Answer("200 OK", file);
            return whole.substr(0, whole.size() - file.size() * 2 / 3);
        }
        return ScriptedServer::PartialAnswer(file, request.range);
    });
    TempFolder game;
    WinHttpPatchFetcher fetcher(game.Path(), Quick());
    std::string sha256;
    const auto result = fetcher.Download(server.Address("/objects/f"), "f", file.size(), nullptr, sha256);
    ASSERT_TRUE(result.Ok()) << result.detail;
    EXPECT_EQ(sha256, Sha256Of(file));
    EXPECT_EQ(TempFolder::Read(game / "f"), file);
    const auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].range, "");
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(file.size() / 3) + "-")
        << "fetched again: nothing that had arrived";
}

TEST(WinHttpPatchFetcher, DownloadFailures)
{
    const std::string file = Content(64 * 1024);
    ScriptedServer server([&](const ScriptedServer::Request& request) {
        if (request.path == "/larger") return ScriptedServer::Answer("200 OK", file + "trailing bytes");
        if (request.path == "/larger-unannounced") return "HTTP/1.0 200 OK\r\n\r\n" + file + "trailing bytes";
        if (request.path == "/to-file")
            return ScriptedServer::Answer("301 Moved", "", "Location: file:///C:/windows/win.ini\r\n");
        if (request.path == "/always-cut") return ScriptedServer::Answer("200 OK", file).substr(0, 200);
        return ScriptedServer::Answer("404 Not Found", "no");
    });
    struct Case {
        const char* path;
        FetchError error;
    } cases[] = {
        {"/larger", FetchError::TooLarge},
        {"/larger-unannounced", FetchError::TooLarge},
        {"/missing", FetchError::HttpStatus},
        {"/to-file", FetchError::BadRedirect},
        {"/always-cut", FetchError::Unreachable},  // given up after tries that bring nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        TempFolder game;
        WinHttpPatchFetcher fetcher(game.Path(), Quick());
        std::string sha256;
        const auto result = fetcher.Download(server.Address(c.path), "f", file.size(), nullptr, sha256);
        EXPECT_EQ(result.error, c.error) << result.detail;
        EXPECT_FALSE(result.detail.empty());
        EXPECT_TRUE(sha256.empty());
        EXPECT_LE(TempFolder::Read(game / "f").size(), file.size()) << "never more than the listed size";
    }
}

// A transfer below the stall rate for the whole stall window (here 1 s) is
// given up and tried again after a pause, from where it stopped; a server
// that never gets further is given up after the bounded tries.
TEST(WinHttpPatchFetcher, AStalledTransferIsResumedAndAServerThatStaysSilentIsGivenUp)
{
    const std::string file = Content(200 * 1024);
    const std::string head = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(file.size()) + "\r\n\r\n";
    struct Case {
        const char* name;
        std::string first;     // sent at once
        std::string trickle;   // then sent slowly
        int stalledAnswers;    // answers given so; the others are ranged
        FetchError error;
    } cases[] = {
        {"a part, then silent", head + file.substr(0, 800), "", 1, FetchError::None},
        {"a trickle below the stall rate", head, file.substr(0, 20000), 1, FetchError::None},
        {"silent for good", head, "", 1000, FetchError::Unreachable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> answers{0};
        ScriptedServer server([&](const ScriptedServer::Request& request) -> ScriptedServer::Reply {
            if (answers++ < c.stalledAnswers) {
                ScriptedServer::Reply reply(c.first);
                reply.trickle = c.trickle;
                reply.thenSilent = true;
                return reply;
            }
            if (request.range.empty()) return ScriptedServer::Answer("200 OK", file);
            return ScriptedServer::PartialAnswer(file, request.range);
        });
        TempFolder game;
        WinHttpPatchFetcher::Patience patience;
        patience.stallBytesPerSecond = 1024;
        patience.stallSeconds = 1;
        patience.triesWithoutProgress = 3;
        patience.firstWaitMs = 50;
        patience.longestWaitMs = 200;
        WinHttpPatchFetcher fetcher(game.Path(), patience);
        std::string sha256;
        const auto result = fetcher.Download(server.Address("/objects/f"), "f", file.size(), nullptr, sha256);
        const auto requests = server.Requests();
        EXPECT_EQ(result.error, c.error) << result.detail;
        EXPECT_EQ(server.Outwaited(), 0) << "the fetcher gave up each stalled line itself";
        if (c.error == FetchError::None) {
            EXPECT_EQ(sha256, Sha256Of(file));
            EXPECT_EQ(Sha256Of(TempFolder::Read(game / "f")), Sha256Of(file));
            ASSERT_EQ(requests.size(), 2u) << "the stalled try is given up once, then resumed";
            ASSERT_EQ(requests[1].range.rfind("bytes=", 0), 0u) << requests[1].range;
            EXPECT_GT(std::stoul(requests[1].range.substr(6)), 0u) << "what came before the stall is kept";
        } else {
            EXPECT_EQ(requests.size(), 3u) << "bounded tries";
            EXPECT_NE(result.detail.find("3 tries in a row got no further"), std::string::npos) << result.detail;
            EXPECT_TRUE(sha256.empty());
        }
    }
}

// The disk filling up under a download is told apart from other failures of
// the disk, so that the player learns where room is missing.
TEST(WinHttpPatchFetcher, ADiskThatFillsUpIsToldApart)
{
    const char* folder = std::getenv("TOLV_FULL_DISK_FIXTURE");
    if (!folder) GTEST_SKIP() << "no TOLV_FULL_DISK_FIXTURE (a small disk run-unit-tests.sh mounts as root)";
    const std::string file = Content(400 * 1024);
    ScriptedServer server([&](const ScriptedServer::Request&) { return ScriptedServer::Answer("200 OK", file); });
    WinHttpPatchFetcher fetcher(folder, Quick());
    std::string sha256;
    const auto result = fetcher.Download(server.Address("/objects/f"), "f", file.size(), nullptr, sha256);
    EXPECT_EQ(result.error, FetchError::DiskFull) << result.detail;
    EXPECT_FALSE(result.detail.empty());
    EXPECT_TRUE(sha256.empty());
    EXPECT_EQ(server.Requests().size(), 1u) << "a full disk is not tried again";
    ::DeleteFileW(TempFolder::Wide(std::string(folder) + "\\f").c_str());
}

}  // namespace
