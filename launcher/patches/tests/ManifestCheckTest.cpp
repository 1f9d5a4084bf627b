/*
 * Feeds CheckManifest one list, signature and key at a time and checks the verdict and the
 * one-line message the player would read. Lists are written and signed through the shared helpers,
 * so each row differs from a good list in one respect only. A second test stacks several faults on
 * one list and moves the last accepted version and the clock to show which check is named first.
 */
#include "launcher/patches/ManifestCheck.h"

#include <gtest/gtest.h>

#include "PatchTestSupport.h"

namespace patches {
namespace {

using namespace testing;

// One row of the table; the key defaults to the test public key, so only the rows about the key
// set it, and lastAccepted is empty for a first run.
struct Case {
    const char* what;
    std::string list;
    std::string signature;
    std::optional<std::uint64_t> lastAccepted;
    ManifestVerdict verdict;
    const char* said;  // a piece of the player's message
    std::string key = PublicKeyLine();
};

// A list signed as the admin signs it, with the given key.
std::pair<std::string, std::string> Published(const Manifest& manifest, const std::string& key = "test")
{
    const std::string json = WriteManifest(manifest);
    return {json, Sign(json, key)};
}

TEST(ManifestCheck, EachFaultIsRefusedForWhatItIs)
{
    const Manifest good = MakeList(5, {File("Data/patch-4.MPQ", "four")}, {"Data/patch-3.MPQ"});
    const auto [list, signature] = Published(good);
    std::string flipped = list;
    // Flips the lowest bit of the first character of "patch-4", so the list differs from what was
    // signed by one byte while the signature is kept.
    flipped[flipped.find("patch-4")] ^= 0x01;
    const auto [otherList, otherSignature] = Published(good, "other");
    // Correctly signed at version 4 and checked against a last accepted 5, so only its age is
    // wrong.
    const auto [oldList, oldSignature] = Published(MakeList(4, good.files));
    const auto [expiredList, expiredSignature] = Published(MakeList(5, good.files, {}, kNow - 1));
    // Signed with the test key but with no version, so only the list's contents are at fault.
    const auto [unreadable, unreadableSignature] = std::pair{std::string("{\"format\": 1}"), Sign("{\"format\": 1}")};
    // Each installed file's contents are its own path, so only the paths vary between the bad-path
    // rows.
    auto withPaths = [](std::vector<std::string> install, std::vector<std::string> remove = {}) {
        std::vector<ManifestFile> files;
        for (const std::string& path : install) files.push_back(File(path, path));
        return Published(MakeList(5, files, remove));
    };

    // Version 5 passes against 4, against 5 and against none, so only a lower version counts as a
    // replay. The too-large rows pair filler with a signature that cannot match it, yet expect
    // TooLarge, so size is judged before the signature.
    std::vector<Case> cases = {
        {"a good list", list, signature, 4, ManifestVerdict::Accepted, ""},
        {"the same version again", list, signature, 5, ManifestVerdict::Accepted, ""},
        {"a first list anywhere", list, signature, std::nullopt, ManifestVerdict::Accepted, ""},
        {"one byte flipped", flipped, signature, 4, ManifestVerdict::BadSignature, "changed after it was signed"},
        {"signed with another key", otherList, otherSignature, 4, ManifestVerdict::OtherKey, "another key"},
        {"an older list replayed", oldList, oldSignature, 5, ManifestVerdict::Replayed, "version 4, older than version 5"},
        {"expired", expiredList, expiredSignature, 4, ManifestVerdict::Expired, "expired on 2026-12-16T23:59:59Z"},
        {"a signature of garbage", list, "not a signature", 4, ManifestVerdict::BadSignatureFile, "unreadable"},
        {"no signature", list, "", 4, ManifestVerdict::BadSignatureFile, "unreadable"},
        {"a signed list that is no list", unreadable, unreadableSignature, 4, ManifestVerdict::BadList, "version"},
        {"a list over 1 MiB", std::string(kMaxManifestBytes + 1, ' '), signature, 4, ManifestVerdict::TooLarge, "1 MiB"},
        {"a signature over 1 MiB", list, std::string(kMaxSignatureBytes + 1, ' '), 4, ManifestVerdict::TooLarge,
         "1 MiB"},
        {"no key configured", list, signature, 4, ManifestVerdict::BadKey, "patch key", ""},
        {"a key that is no key", list, signature, 4, ManifestVerdict::BadKey, "patch key", "RWQ"},
    };
    const struct {
        std::vector<std::string> install, remove;
        const char* said;
    } badPaths[] = {
        {{"../Wow.exe"}, {}, "'../Wow.exe'"},
        {{"/etc/passwd"}, {}, "absolute"},
        {{"C:/Windows/system32/x.dll"}, {}, "drive"},
        {{"Data\\..\\..\\x"}, {}, "backslash"},
        {{"Data/NUL.MPQ"}, {}, "device"},
        {{"Data/patch.MPQ."}, {}, "dot"},
        {{"Data/a.MPQ", "DATA/A.MPQ"}, {}, "letter case"},
        {{"Data/a.MPQ"}, {"../outside"}, "'../outside'"},
        {{"Launcher.patches"}, {}, "launcher's own"},
    };
    // Each bad path gets its own correctly signed version 5 list, leaving BadPath as the only
    // fault.
    for (const auto& bad : badPaths) {
        const auto [badList, badSignature] = withPaths(bad.install, bad.remove);
        cases.push_back({"a bad path", badList, badSignature, 4, ManifestVerdict::BadPath, bad.said});
    }

    for (const Case& c : cases) {
        // kNow is passed as the current time, so expiry does not depend on the real clock.
        const ManifestCheck check = CheckManifest({c.list, c.signature, c.key, c.lastAccepted, kNow, {}});
        EXPECT_EQ(check.verdict, c.verdict) << c.what << ": " << check.message;
        if (c.verdict == ManifestVerdict::Accepted) {
            EXPECT_TRUE(check.message.empty()) << c.what;
            // Every accepted row checks the same version 5 list, and the trusted comment comes
            // back with it.
            EXPECT_EQ(check.manifest.version, 5u);
            EXPECT_EQ(check.trustedComment, "patch list");
        } else {
            EXPECT_NE(check.message.find(c.said), std::string::npos) << c.what << ": " << check.message;
            EXPECT_EQ(check.message.find('\n'), std::string::npos) << c.what << ": one line";
        }
    }
}

TEST(ManifestCheck, TheChecksRunInOrder)
{
    // Old, expired and with a bad path at once: the replay is named, as the
    // replay check comes first; with the replay gone, the expiry.
    const Manifest manifest = MakeList(3, {File("../x", "x")}, {}, kNow - kDay);
    const std::string json = WriteManifest(manifest);
    const std::string signature = Sign(json);
    const std::string key = PublicKeyLine();
    EXPECT_EQ(CheckManifest({json, signature, key, 4, kNow, {}}).verdict, ManifestVerdict::Replayed);
    EXPECT_EQ(CheckManifest({json, signature, key, 3, kNow, {}}).verdict, ManifestVerdict::Expired);
    // Moving the clock back two days puts the expiry, a day before kNow, a day ahead of it,
    // leaving the bad path as the only fault.
    EXPECT_EQ(CheckManifest({json, signature, key, 3, kNow - 2 * kDay, {}}).verdict, ManifestVerdict::BadPath);
    // And the signature before all of them.
    EXPECT_EQ(CheckManifest({json + " ", signature, key, 4, kNow, {}}).verdict, ManifestVerdict::BadSignature);
}

}  // namespace
}  // namespace patches
