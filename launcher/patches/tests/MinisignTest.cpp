/*
 * Tests the minisign-format reader: ParsePublicKey on key files and bare key lines, and
 * VerifySignature on signature files made by the helpers and then altered one way at a time. Each
 * alteration must map to its own SignatureCheck with a non-empty detail, and the table of
 * alterations runs against both the hashed and the legacy signature forms. The last tests show
 * that a rewritten key id or an unusual trusted comment does not fool the check.
 */
#include "launcher/patches/Minisign.h"

#include <gtest/gtest.h>

#include <functional>

#include "PatchTestSupport.h"

namespace patches {
namespace {

using namespace testing;

// The signed bytes in every signature test; the trailing newline is part of them.
const std::string kList = "{\"format\": 1, \"version\": 3}\n";

TEST(MinisignKey, ReadsTheKeyAsMinisignWritesIt)
{
    const std::string file = ReadFile(KeyFile("test.pub"));
    const auto fromFile = ParsePublicKey(file);
    // A bare key line with leading spaces and a CRLF ending must give the same key bytes as the
    // file minisign writes.
    const auto fromLine = ParsePublicKey("  " + PublicKeyLine() + "\r\n");
    ASSERT_TRUE(fromFile && fromLine);
    EXPECT_EQ(fromFile->key, fromLine->key);
    // The id minisign shows in the comment line is the key's own.
    EXPECT_NE(file.find(KeyIdText(fromFile->keyId)), std::string::npos) << file;
}

TEST(MinisignKey, RefusesWhatIsNoPublicKey)
{
    const std::string line = PublicKeyLine();
    auto withAlgorithm = [&line](const char* algorithm) {
        auto bytes = FromBase64(line);
        // Overwrites the first two decoded bytes with the given characters and re-encodes, so the
        // text stays well-formed base64 of the right length and only those two bytes differ.
        bytes[0] = algorithm[0], bytes[1] = algorithm[1];
        return ToBase64(bytes);
    };
    // "cut short" drops four base64 characters and "too long" adds four, so only the length is
    // wrong; "two keys" puts a second valid key on its own line.
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"a comment only", "untrusted comment: minisign public key 0000\n"},
        {"not base64", "RW!!not a key!!"},
        {"cut short", line.substr(0, line.size() - 4)},
        {"too long", line + "AAAA"},
        {"another algorithm", withAlgorithm("Ex")},
        {"two keys", line + "\n" + PublicKeyLine("other")},
        {"a secret key file", ReadFile(KeyFile("test.key"))},
    };
    for (const auto& c : cases) {
        std::string why;
        // A refusal must also fill in why.
        EXPECT_FALSE(ParsePublicKey(c.text, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
    }
}

// A signature file changed in one way, and what the check makes of it.
struct Tamper {
    const char* what;
    // Alters the list, the lines of the signature file, or both, in place before verification.
    std::function<void(std::string& list, std::vector<std::string>& lines)> change;
    SignatureCheck expected;
};

// Decoding, changing and re-encoding keeps the line valid base64, so only the decoded content
// differs; at() throws if the index is past the end.
void ChangeByte(std::string& line, std::size_t at, unsigned char value)
{
    auto bytes = FromBase64(line);
    bytes.at(at) = value;
    line = ToBase64(bytes);
}

// As ChangeByte, but flips the lowest bit of the byte instead of setting it.
void FlipByte(std::string& line, std::size_t at)
{
    auto bytes = FromBase64(line);
    bytes.at(at) ^= 0x01;
    line = ToBase64(bytes);
}

TEST(MinisignSignature, EachChangeIsFoundAndNamed)
{
    const auto key = ParsePublicKey(PublicKeyLine());
    ASSERT_TRUE(key);
    const std::string hashed = Sign(kList);
    // The third argument gives the legacy form; both forms go through the same table below.
    const std::string legacy = Sign(kList, "test", true);
    const std::string other = Sign(kList, "other");

    const Tamper cases[] = {
        {"as signed", [](auto&, auto&) {}, SignatureCheck::Valid},
        {"a byte of the list flipped", [](std::string& list, auto&) { list[5] ^= 0x01; },
         SignatureCheck::BadSignature},
        {"a byte added to the list", [](std::string& list, auto&) { list += " "; }, SignatureCheck::BadSignature},
        {"a byte of the signature flipped", [](auto&, auto& lines) { FlipByte(lines[1], 40); },
         SignatureCheck::BadSignature},
        {"the key id changed", [](auto&, auto& lines) { FlipByte(lines[1], 2); }, SignatureCheck::OtherKey},
        {"an unknown algorithm", [](auto&, auto& lines) { ChangeByte(lines[1], 1, 'x'); },
         SignatureCheck::UnknownAlgorithm},
        {"hashed and plain swapped",
         [](auto&, auto& lines) { ChangeByte(lines[1], 1, FromBase64(lines[1])[1] == 'D' ? 'd' : 'D'); },
         SignatureCheck::BadSignature},
        {"the trusted comment changed", [](auto&, auto& lines) { lines[2] += " version 99"; },
         SignatureCheck::BadTrustedComment},
        {"the comment's signature flipped", [](auto&, auto& lines) { FlipByte(lines[3], 10); },
         SignatureCheck::BadTrustedComment},
        {"the untrusted comment changed", [](auto&, auto& lines) { lines[0] = "untrusted comment: anything"; },
         SignatureCheck::Valid},
        {"Windows line ends", [](auto&, auto& lines) { for (auto& l : lines) l += "\r"; }, SignatureCheck::Valid},
        {"cut after three lines", [](auto&, auto& lines) { lines.pop_back(); }, SignatureCheck::Malformed},
        {"the signature line cut", [](auto&, auto& lines) { lines[1].resize(60); }, SignatureCheck::Malformed},
        {"the signature line empty", [](auto&, auto& lines) { lines[1].clear(); }, SignatureCheck::Malformed},
        {"no trusted comment", [](auto&, auto& lines) { lines[2] = "comment: x"; }, SignatureCheck::Malformed},
        {"no untrusted comment", [](auto&, auto& lines) { lines[0] = "x"; }, SignatureCheck::Malformed},
        {"a fifth line", [](auto&, auto& lines) { lines.push_back("more"); }, SignatureCheck::Malformed},
        {"empty", [](auto&, auto& lines) { lines.clear(); }, SignatureCheck::Malformed},
    };
    // Each case starts from a fresh copy of the list and of the split signature lines.
    for (const std::string* signature : {&hashed, &legacy}) {
        for (const Tamper& c : cases) {
            std::string list = kList;
            std::vector<std::string> lines = SplitLines(*signature);
            // Guards the line indices that the cases use.
            ASSERT_EQ(lines.size(), 4u);
            c.change(list, lines);
            const SignatureResult result = VerifySignature(*key, list, JoinLines(lines));
            EXPECT_EQ(result.check, c.expected) << c.what << (signature == &legacy ? " (legacy)" : " (hashed)")
                                                << ": " << result.detail;
            if (c.expected == SignatureCheck::Valid) {
                EXPECT_EQ(result.trustedComment, "patch list") << c.what;
            } else {
                EXPECT_FALSE(result.detail.empty()) << c.what;
            }
        }
    }
    const SignatureResult byOther = VerifySignature(*key, kList, other);
    EXPECT_EQ(byOther.check, SignatureCheck::OtherKey);
    // The OtherKey detail names the id of the key that was expected.
    EXPECT_NE(byOther.detail.find(KeyIdText(key->keyId)), std::string::npos) << byOther.detail;
}

TEST(MinisignSignature, AnotherKeyWithTheSameIdIsStillRefused)
{
    // A signature made by the other key with its id rewritten to this key's:
    // the id matches, the signature does not.
    const auto key = ParsePublicKey(PublicKeyLine());
    ASSERT_TRUE(key);
    std::vector<std::string> lines = SplitLines(Sign(kList, "other"));
    auto bytes = FromBase64(lines[1]);
    // The key id sits right after the two algorithm bytes, so it is written from offset 2.
    std::copy(key->keyId.begin(), key->keyId.end(), bytes.begin() + 2);
    lines[1] = ToBase64(bytes);
    // A matching id is not enough; the signature bytes are still checked against the key.
    EXPECT_EQ(VerifySignature(*key, kList, JoinLines(lines)).check, SignatureCheck::BadSignature);
}

TEST(MinisignSignature, ATrustedCommentWithAnyCharactersHolds)
{
    const auto key = ParsePublicKey(PublicKeyLine());
    ASSERT_TRUE(key);
    // Holds multi-byte UTF-8 and a tab, which Sign puts into the trusted comment line.
    const std::string comment = "Tolvendrik patches v7 \xC5\x9F\xC3\xB6len\ttab";
    const SignatureResult result = VerifySignature(*key, kList, Sign(kList, "test", false, comment));
    EXPECT_TRUE(result.Valid()) << result.detail;
    // The comment must come back byte for byte.
    EXPECT_EQ(result.trustedComment, comment);
}

}  // namespace
}  // namespace patches
