/*
 * These tests cover the manifest reader and writer. A list written by WriteManifest must parse
 * back field for field. Unknown keys are skipped and absent optional keys take defaults. Each
 * malformed input must be refused with an expected ManifestError and a detail naming the faulty
 * field, and very deep nesting must be refused without a crash. The rest checks ParseUtcTime and
 * FormatUtcTime as exact inverses, ResolveUrl's joining and scheme rules, and which addresses
 * SourcesOf offers for one file across mirrors.
 */
#include "launcher/patches/PatchManifest.h"

#include <gtest/gtest.h>

#include "PatchTestSupport.h"

namespace patches {
namespace {

using namespace testing;

TEST(PatchManifest, WhatIsWrittenReadsBackTheSame)
{
    // The second path holds a double quote, a trailing backslash and non-ASCII UTF-8 bytes, so the
    // round trip exercises escaping in WriteManifest and unescaping in ParseManifest.
    Manifest manifest = MakeList(7, {File("Data/patch-4.MPQ", "four"), File("Data/My \"quoted\" \xC3\xA9 file\\", "x")},
                                 {"Data/patch-3.MPQ"});
    manifest.required = true;
    const std::string json = WriteManifest(manifest);
    const ManifestParse parse = ParseManifest(json);
    ASSERT_EQ(parse.error, ManifestError::None) << parse.detail << "\n" << json;
    EXPECT_EQ(parse.manifest.version, 7u);
    // The expiry is never set by the test, so it comes back as it went out: kNow plus 30 days.
    EXPECT_EQ(parse.manifest.expires, kNow + 30 * kDay);
    EXPECT_TRUE(parse.manifest.required);
    ASSERT_EQ(parse.manifest.files.size(), 2u);
    EXPECT_EQ(parse.manifest.files[1].path, manifest.files[1].path);
    // File derives the size from the content, and "x" is one byte.
    EXPECT_EQ(parse.manifest.files[1].size, 1u);
    EXPECT_EQ(parse.manifest.files[0].sha256, manifest.files[0].sha256);
    EXPECT_EQ(parse.manifest.files[0].url, manifest.files[0].url);
    EXPECT_EQ(parse.manifest.remove, std::vector<std::string>{"Data/patch-3.MPQ"});
    // The expiry is written as UTC text ending in Z, not as a count of seconds.
    EXPECT_NE(json.find("\"expires\": \"2027-01-16T00:00:00Z\""), std::string::npos) << json;
}

TEST(PatchManifest, UnknownKeysArePassedOverAndDefaultsApply)
{
    // The "launcher" object and the file's "extra" key are unknown and must be passed over.
    // "required" and "delete" are absent, so their defaults must apply.
    const ManifestParse parse = ParseManifest(R"({"format": 1, "version": 2, "expires": "2030-01-01T00:00:00Z",
        "launcher": {"windows": {"url": "x"}}, "files": [{"path": "a", "size": 0, "url": "u", "extra": 1,
        "sha256": "ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789ABCDEF0123456789"}]})");
    ASSERT_EQ(parse.error, ManifestError::None) << parse.detail;
    EXPECT_FALSE(parse.manifest.required);
    EXPECT_TRUE(parse.manifest.remove.empty());
    // An upper-case hash is accepted and stored in lower case, so later comparisons with computed
    // hashes need no case folding.
    EXPECT_EQ(parse.manifest.files[0].sha256, "abcdef0123456789abcdef0123456789abcdef0123456789abcdef0123456789");
}

TEST(PatchManifest, MalformedListsAreRefusedWithTheField)
{
    // A valid file entry. The list lambda builds an otherwise valid list, with extra fields
    // inserted before "files" (each must end in ", ") and an optional replacement for the file
    // entry, so each case breaks exactly one thing.
    const std::string file = R"({"path": "a", "size": 1, "sha256": ")" + Hex64('a') + R"(", "url": "u"})";
    auto list = [&file](const std::string& fields, const std::string& files = "") {
        return "{\"format\": 1, \"version\": 1, \"expires\": \"2030-01-01T00:00:00Z\", " + fields +
               "\"files\": [" + (files.empty() ? file : files) + "]}";
    };
    // Each case has a label, the input, the expected error, and text the detail must contain. A
    // missing format is reported before the missing expiry, a later format gets NewerFormat rather
    // than BadField, and input over kMaxManifestBytes counts as NotJson with a detail naming the
    // limit.
    const struct {
        const char* what;
        std::string json;
        ManifestError error;
        const char* named;
    } cases[] = {
        {"not JSON", "{\"format\": 1,", ManifestError::NotJson, "JSON"},
        {"an array", "[1, 2]", ManifestError::NotJson, "JSON"},
        {"no format", R"({"version": 1})", ManifestError::BadField, "format"},
        {"a newer format", R"({"format": 2, "version": 1})", ManifestError::NewerFormat, "format 2"},
        {"a negative version", R"({"format": 1, "version": -1})", ManifestError::BadField, "version"},
        {"a fractional version", R"({"format": 1, "version": 1.5})", ManifestError::BadField, "version"},
        {"a version as text", R"({"format": 1, "version": "3"})", ManifestError::BadField, "version"},
        {"no expiry", R"({"format": 1, "version": 1, "files": []})", ManifestError::BadField, "expires"},
        {"a local time", R"({"format": 1, "version": 1, "expires": "2030-01-01T00:00:00+02:00"})",
         ManifestError::BadField, "expires"},
        {"the 30th of February", R"({"format": 1, "version": 1, "expires": "2030-02-30T00:00:00Z"})",
         ManifestError::BadField, "expires"},
        {"required as text", list("\"required\": \"yes\", "), ManifestError::BadField, "required"},
        {"files as an object", R"({"format": 1, "version": 1, "expires": "2030-01-01T00:00:00Z", "files": {}})",
         ManifestError::BadField, "files"},
        {"a file without size", list("", R"({"path": "a", "sha256": ")" + Hex64('a') + R"(", "url": "u"})"),
         ManifestError::BadField, "size"},
        {"a negative size", list("", R"({"path": "a", "size": -1, "sha256": ")" + Hex64('a') + R"(", "url": "u"})"),
         ManifestError::BadField, "size"},
        {"a short hash", list("", R"({"path": "a", "size": 1, "sha256": "abc", "url": "u"})"),
         ManifestError::BadField, "sha256"},
        {"a hash that is not hex", list("", R"({"path": "a", "size": 1, "sha256": ")" + Hex64('g') + R"(", "url": "u"})"),
         ManifestError::BadField, "sha256"},
        {"no address", list("", R"({"path": "a", "size": 1, "sha256": ")" + Hex64('a') + R"("})"),
         ManifestError::BadField, "url"},
        {"a path as a number", list("", R"({"path": 5, "size": 1, "sha256": ")" + Hex64('a') + R"(", "url": "u"})"),
         ManifestError::BadField, "path"},
        {"a delete list of numbers", list("\"delete\": [1], "), ManifestError::BadField, "delete"},
        {"larger than 1 MiB", list("\"pad\": \"" + std::string(kMaxManifestBytes, ' ') + "\", "),
         ManifestError::NotJson, "1 MiB"},
    };
    // EXPECT rather than ASSERT, so every case is tried even after one fails.
    for (const auto& c : cases) {
        const ManifestParse parse = ParseManifest(c.json);
        EXPECT_EQ(parse.error, c.error) << c.what;
        EXPECT_NE(parse.detail.find(c.named), std::string::npos) << c.what << ": " << parse.detail;
    }
}

TEST(PatchManifest, DeepNestingIsNoCrash)
{
    // Two hundred thousand brackets under an unknown key: a parser that recursed once per level
    // could run out of stack, and an ordinary refusal is all that is asked.
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    EXPECT_EQ(ParseManifest("{\"format\": 1, \"x\": " + deep + "}").error, ManifestError::BadField);
}

TEST(PatchManifest, UtcTimes)
{
    // The cases are the epoch, kNow, the last second of a leap day, and a day in a century year
    // that is not a leap year.
    const struct {
        const char* text;
        std::int64_t seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-17T00:00:00Z", kNow},
        {"2028-02-29T23:59:59Z", 1835481599},
        {"2100-03-01T00:00:00Z", 4107542400},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseUtcTime(c.text), c.seconds) << c.text;
        // FormatUtcTime must reproduce the text exactly, zero padding and Z included.
        EXPECT_EQ(FormatUtcTime(c.seconds), c.text);
    }
    // Refused: a leap day in a common year, month 13, hour 24, a blank instead of T, no Z, a
    // one-digit month, and the empty string.
    for (const char* bad : {"2027-02-29T00:00:00Z", "2026-13-01T00:00:00Z", "2026-12-17T24:00:00Z",
                            "2026-12-17 00:00:00Z", "2026-12-17T00:00:00", "2026-1-17T00:00:00Z", ""})
        EXPECT_FALSE(ParseUtcTime(bad)) << bad;
}

TEST(PatchManifest, AddressesOfFiles)
{
    // The base ends in a file name and a query, and a relative address replaces both.
    const std::string base = "https://patches.example.org/wow/manifest.json?v=1";
    const struct {
        std::string url;
        // nullopt means the address is refused.
        std::optional<std::string> resolved;
    } cases[] = {
        {"objects/ab", "https://patches.example.org/wow/objects/ab"},
        {"/other/ab", "https://patches.example.org/other/ab"},
        {"//mirror.example.net/ab", "https://mirror.example.net/ab"},
        {"http://mirror.example.net/ab", "http://mirror.example.net/ab"},
        {"HTTPS://mirror.example.net/ab", "HTTPS://mirror.example.net/ab"},
        {"file:///etc/passwd", std::nullopt},
        {"FILE:/etc/passwd", std::nullopt},
        {"ftp://mirror.example.net/ab", std::nullopt},
        {"javascript:alert(1)", std::nullopt},
        {"http:///etc/passwd", std::nullopt},
    };
    // Scheme-relative addresses take the base's scheme, and an http address with an empty host is
    // refused. Upper-case HTTPS passes unchanged, so the scheme test ignores case.
    for (const auto& c : cases) EXPECT_EQ(ResolveUrl(base, c.url), c.resolved) << c.url;
    // A base with no path still gets a slash between host and relative part.
    EXPECT_EQ(ResolveUrl("http://host", "objects/ab"), "http://host/objects/ab");
    // A base that is not a web address makes even a relative address unresolvable.
    EXPECT_EQ(ResolveUrl("file:///srv/manifest.json", "objects/ab"), std::nullopt);
}

TEST(PatchManifest, StoredFilesAreAlsoFetchedFromTheMirrors)
{
    ManifestFile file = File("Data/a.MPQ", "a");
    // The file is stored under its hash in the objects folder beside the first mirror's list.
    file.url = "https://one.example/wow/objects/" + file.sha256;
    const std::vector<std::string> mirrors = {"https://one.example/wow/manifest.json",
                                              "http://two.example/m/manifest.json"};
    // The file's own address comes first, then each other mirror's objects folder with the same
    // hash name, in mirror order.
    EXPECT_EQ(SourcesOf(file, mirrors[0], mirrors),
              (std::vector<std::string>{file.url, "http://two.example/m/objects/" + file.sha256}));
    // A file kept elsewhere, by a name of its own: only its own address.
    file.url = "https://cdn.example/patch-4.MPQ";
    EXPECT_EQ(SourcesOf(file, mirrors[0], mirrors), std::vector<std::string>{file.url});
}

}  // namespace
}  // namespace patches
