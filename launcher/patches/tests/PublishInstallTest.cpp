// From the admin's publish to the player's folder: scripts/publish.sh
// writes a list, the patch session installs it into a real folder, with a
// stand-in for the web server that serves the published folder's files
// (ranges and all, SHA-256 as the downloader takes it). The game folder
// then holds exactly what the admin published, beside its own files.
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>

#include "PatchTestSupport.h"
#include "launcher/patches/PatchFolderNames.h"
#include "launcher/patches/PatchSession.h"
#include "platform/linux/PosixPatchDisk.h"

namespace patches {
namespace {

using namespace testing;
namespace fs = std::filesystem;
using Files = std::map<std::string, std::string>;

// Every URL under this prefix is read from the published folder. The publish script is given the
// same base, so the list's object URLs fall under it too.
const std::string kBase = "https://patches.example.org/wow/";

// One-shot SHA-256 through OpenSSL's EVP, written as 64 lowercase hex digits. The hashes in the
// script's list and the local-hash callback both rely on this format.
std::string Sha256(const std::string& bytes)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < length; ++i) hex += kHex[digest[i] >> 4], hex += kHex[digest[i] & 15];
    return hex;
}

// The published folder as a web server at kBase would serve it.
class FolderServer : public PatchFetcher {
public:
    // `published` is what gets served. `game` is the folder under which the session names its
    // staged files.
    FolderServer(fs::path published, fs::path game) : published_(std::move(published)), game_(std::move(game)) {}
    std::vector<std::string> requests;

    // Any URL outside kBase, or naming no file, answers a 404. The cap is checked only after the
    // whole file has been read.
    FetchResult FetchSmall(const std::string& url, std::size_t cap, std::string& body) override
    {
        requests.push_back(url);
        const auto file = Local(url);
        if (!file) return {FetchError::HttpStatus, "404"};
        body = ReadFile(*file);
        if (body.size() > cap) return {FetchError::TooLarge, "too large"};
        return {};
    }
    // Resumes as a ranged download would. The staged file's present bytes are kept and only the
    // rest of the served file is added: with 40 bytes staged of a 100-byte file, bytes 40 to 99
    // are appended. The SHA-256 returned covers the whole staged file, and progress is reported
    // once, with its final size.
    FetchResult Download(const std::string& url, const std::string& staged, std::uint64_t size,
                         const DownloadProgress& progress, std::string& sha256) override
    {
        requests.push_back(url);
        const auto file = Local(url);
        if (!file) return {FetchError::HttpStatus, "404"};
        const std::string body = ReadFile(*file);
        std::string have = ReadFile(game_ / staged);
        // Either side larger than the size in the list is refused before anything is written.
        if (have.size() > size || body.size() > size) return {FetchError::TooLarge, "larger than listed"};
        have += body.substr(std::min(have.size(), body.size()));
        std::ofstream(game_ / staged, std::ios::binary | std::ios::trunc) << have;
        if (progress) progress(have.size());
        sha256 = Sha256(have);
        return {};
    }

private:
    // `rfind(kBase, 0)` tests for the prefix. The rest of the URL becomes a path under the
    // published folder.
    std::optional<fs::path> Local(const std::string& url) const
    {
        if (url.rfind(kBase, 0) != 0) return std::nullopt;
        const fs::path file = published_ / url.substr(kBase.size());
        if (!fs::is_regular_file(file)) return std::nullopt;
        return file;
    }
    fs::path published_;
    fs::path game_;
};

class PublishInstallTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    fs::path patches = scratch.Path() / "patches";
    fs::path published = scratch.Path() / "published";
    fs::path game = scratch.Path() / "game";

    // Runs the publish script through the shell, with the manifest tool in its environment.
    // `extra` is inserted unquoted so that flags such as --required pass as flags. A nonzero exit
    // fails the test.
    void Publish(const std::string& extra = "")
    {
        const std::string command = "TOLV_PATCH_MANIFEST='" TOLV_PATCH_MANIFEST_TOOL "' '" TOLV_PUBLISH_SCRIPT
                                    "' --key '" + KeyFile("test.key").string() + "' --base-url " + kBase + " " +
                                    extra + " '" + patches.string() + "' '" + published.string() + "' >/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
    }

    // A new disk and session for each call, so every update reads the game folder as it is then.
    // The local hashes are real SHA-256, like the script's list, and `now` is the wall clock
    // rather than kNow.
    SessionResult Update(FolderServer& server, PlanMode mode = PlanMode::Quick)
    {
        platform::linux_os::PosixPatchDisk disk(game.string());
        PatchSession session(disk, server, [this](const std::string& path) -> std::optional<std::string> {
            if (!fs::is_regular_file(game / path)) return std::nullopt;
            return Sha256(ReadFile(game / path));
        });
        SessionSettings settings;
        settings.manifestUrls = {kBase + "manifest.json"};
        settings.publicKey = PublicKeyLine();
        settings.mode = mode;
        settings.now = static_cast<std::int64_t>(std::time(nullptr));
        return session.Run(settings, nullptr);
    }
};

TEST_F(PublishInstallTest, WhatThePlayerGetsIsWhatTheAdminPublished)
{
    // The add-on path has non-ASCII folder and file names, which must reach the game folder
    // unchanged.
    WriteFile(patches / "Data/patch-4.MPQ", std::string(100000, '4'));
    WriteFile(patches / "Data/enGB/patch-enGB-4.MPQ", "locale four");
    WriteFile(patches / "Interface/AddOns/Mein Addon Ü/файл.lua", "print('hi')");
    WriteFile(game / "Wow.exe", "the game");
    WriteFile(game / "Data/common.MPQ", "game data");
    // An older patch-4 of different content that the install must replace.
    WriteFile(game / "Data/patch-4.MPQ", "an old copy from a zip");
    Publish();

    FolderServer server(published, game);
    const SessionResult first = Update(server);
    ASSERT_EQ(first.outcome, SessionOutcome::Installed) << first.message;
    // What the admin published, plus the game's own two files that no list names.
    Files expected = GameFilesIn(patches);
    expected["Wow.exe"] = "the game";
    expected["Data/common.MPQ"] = "game data";
    EXPECT_EQ(GameFilesIn(game), expected);

    server.requests.clear();
    EXPECT_EQ(Update(server).outcome, SessionOutcome::UpToDate);
    // Once up to date, only the list and its signature are fetched, with no objects.
    EXPECT_EQ(server.requests, (std::vector<std::string>{kBase + "manifest.json", kBase + "manifest.json.minisig"}));

    // The next publish retires the add-on, changes patch-4 and asks for it.
    fs::remove_all(patches / "Interface");
    WriteFile(patches / "Data/patch-4.MPQ", std::string(100000, '5'));
    Publish("--required");
    const SessionResult second = Update(server);
    ASSERT_EQ(second.outcome, SessionOutcome::Installed) << second.message;
    expected = GameFilesIn(patches);
    expected["Wow.exe"] = "the game";
    expected["Data/common.MPQ"] = "game data";
    EXPECT_EQ(GameFilesIn(game), expected);
    EXPECT_FALSE(fs::exists(game / "Interface/AddOns/Mein Addon Ü/файл.lua"));

    // A file spoiled on the disk without a trace in size or time: only a
    // repair finds it.
    const auto before = fs::last_write_time(game / "Data/enGB/patch-enGB-4.MPQ");
    {
        // Overwrites the first byte in place, so the size stays the same.
        std::fstream spoil(game / "Data/enGB/patch-enGB-4.MPQ", std::ios::in | std::ios::out | std::ios::binary);
        spoil.seekp(0);
        spoil << 'L';
    }
    // Puts the old modification time back, leaving the file's size and time both unchanged.
    fs::last_write_time(game / "Data/enGB/patch-enGB-4.MPQ", before);
    // A quick update trusts size and time, so it finds nothing to do. Repair hashes the files and
    // restores the original.
    EXPECT_EQ(Update(server).outcome, SessionOutcome::UpToDate);
    EXPECT_EQ(Update(server, PlanMode::Repair).outcome, SessionOutcome::Installed);
    EXPECT_EQ(ReadFile(game / "Data/enGB/patch-enGB-4.MPQ"), "locale four");
}

}  // namespace
}  // namespace patches
