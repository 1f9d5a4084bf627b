/*
 * Reads minisign public keys and detached signature files and checks a message against them with
 * libsodium's Ed25519. A key text yields one PublicKey (key id and 32-byte key); VerifySignature
 * then parses the four-line signature file, matches its key id, verifies the message directly or
 * through its hash, and last verifies the trusted comment bound to that signature. Each step
 * refuses with a SignatureCheck and a readable detail rather than throwing.
 */
#include "launcher/patches/Minisign.h"

#include <sodium.h>

#include <algorithm>
#include <vector>

namespace patches {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment:";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::size_t kSignatureBytes = 64;

// libsodium's functions are safe to use only after its one-time set-up,
// which picks the processor's fastest code; it may run any number of times.
// The Windows programs carry only the parts of libsodium that check
// signatures (cmake/LibsodiumWindows.cmake), in their portable code: there
// is nothing for the set-up to pick, and it is not among them.
bool SodiumReady()
{
#if defined(TOLV_SODIUM_VERIFY_ONLY)
    return true;
#else
    // A function-local static runs sodium_init once, on the first call, and its result, failure
    // included, is what every later call returns.
    static const bool ready = sodium_init() >= 0;
    return ready;
#endif
}

// The lines of a text without their line ends ("\n" or "\r\n").
std::vector<std::string_view> Lines(std::string_view text)
{
    std::vector<std::string_view> lines;
    // A final line end adds no empty line, since the loop stops when the text runs out; "a\n\nb"
    // gives "a", "" and "b".
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        lines.push_back(line);
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

std::string_view Trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
    return text;
}

// Exactly `size` bytes of standard base64 (with its padding), or nothing.
template <std::size_t size>
std::optional<std::array<std::uint8_t, size>> DecodeExactly(std::string_view base64)
{
    std::array<std::uint8_t, size> out{};
    std::size_t length = 0;
    const char* end = nullptr;
    // The output buffer holds exactly `size` bytes, so longer data fails inside the decoder;
    // shorter data fails the length test, and anything left after the decoded part, whitespace
    // included since nothing is ignored, fails the end test.
    if (sodium_base642bin(out.data(), out.size(), base64.data(), base64.size(), nullptr, &length, &end,
                          sodium_base64_VARIANT_ORIGINAL) != 0 ||
        length != size || end != base64.data() + base64.size())
        return std::nullopt;
    return out;
}

SignatureResult Refused(SignatureCheck check, std::string detail)
{
    SignatureResult result;
    result.check = check;
    result.detail = std::move(detail);
    return result;
}

}  // namespace

std::string KeyIdText(const std::array<std::uint8_t, 8>& keyId)
{
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    // Bytes come out last first, each as two upper-case hex digits: key id bytes 12 00 00 00 00 00
    // 00 AB read "AB00000000000012".
    for (auto it = keyId.rbegin(); it != keyId.rend(); ++it) {
        text += kHex[*it >> 4];
        text += kHex[*it & 0x0F];
    }
    return text;
}

std::optional<PublicKey> ParsePublicKey(std::string_view text, std::string* why)
{
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return std::nullopt;
    };
    if (!SodiumReady()) return fail("the signature library could not start");
    std::string_view keyLine;
    // Blank lines and untrusted comment lines are skipped; a second remaining line refuses the
    // text, so exactly one key line is accepted.
    for (std::string_view line : Lines(text)) {
        line = Trimmed(line);
        if (line.empty() || line.substr(0, kUntrustedPrefix.size()) == kUntrustedPrefix) continue;
        if (!keyLine.empty()) return fail("it holds more than one key line");
        keyLine = line;
    }
    if (keyLine.empty()) return fail("it is empty");
    // Two algorithm bytes, an 8-byte key id and the 32-byte key make 42 bytes, which is 56 base64
    // characters.
    const auto bytes = DecodeExactly<2 + 8 + 32>(keyLine);
    if (!bytes) return fail("it is not the 56-character base64 line of a minisign public key");
    if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') return fail("it is not an Ed25519 minisign key");
    PublicKey key;
    std::copy(bytes->begin() + 2, bytes->begin() + 10, key.keyId.begin());
    std::copy(bytes->begin() + 10, bytes->end(), key.key.begin());
    return key;
}

SignatureResult VerifySignature(const PublicKey& key, std::string_view message, std::string_view signatureFile)
{
    if (!SodiumReady()) return Refused(SignatureCheck::Malformed, "the signature library could not start");
    std::vector<std::string_view> lines = Lines(signatureFile);
    while (!lines.empty() && lines.back().empty()) lines.pop_back();
    if (lines.size() != 4) return Refused(SignatureCheck::Malformed, "the signature file does not have four lines");
    if (lines[0].substr(0, kUntrustedPrefix.size()) != kUntrustedPrefix)
        return Refused(SignatureCheck::Malformed, "the signature file does not start with its comment line");
    // The prefix must match with its blank; the third line itself is not trimmed, so the comment
    // begins right after the prefix.
    if (lines[2].substr(0, kTrustedPrefix.size()) != kTrustedPrefix)
        return Refused(SignatureCheck::Malformed, "the signature file has no trusted comment");

    const auto signature = DecodeExactly<2 + 8 + kSignatureBytes>(Trimmed(lines[1]));
    if (!signature) return Refused(SignatureCheck::Malformed, "the signature line is not a minisign signature");
    const auto global = DecodeExactly<kSignatureBytes>(Trimmed(lines[3]));
    if (!global) return Refused(SignatureCheck::Malformed, "the trusted comment's signature is malformed");

    const std::uint8_t first = (*signature)[0], second = (*signature)[1];
    // "ED" means the message was hashed before signing, "Ed" that it was signed as it is; any
    // other pair is refused before the key id is looked at.
    const bool hashed = first == 'E' && second == 'D';
    if (!hashed && !(first == 'E' && second == 'd'))
        return Refused(SignatureCheck::UnknownAlgorithm, "the signature uses an algorithm other than Ed25519");
    // The key id is compared before any verification, so a list signed with another key gets
    // OtherKey rather than BadSignature.
    if (!std::equal(key.keyId.begin(), key.keyId.end(), signature->begin() + 2))
        return Refused(SignatureCheck::OtherKey, "signed with another key (key id " +
                                                     KeyIdText({(*signature)[2], (*signature)[3], (*signature)[4],
                                                                (*signature)[5], (*signature)[6], (*signature)[7],
                                                                (*signature)[8], (*signature)[9]}) +
                                                     ", expected " + KeyIdText(key.keyId) + ")");

    const std::uint8_t* sig = signature->data() + 10;
    bool good = false;
    if (hashed) {
        // The digest uses libsodium's largest generic hash size, 64 bytes, with no key, and the
        // signature is then verified over that digest instead of the message.
        std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
        crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(message.data()),
                           message.size(), nullptr, 0);
        good = crypto_sign_ed25519_verify_detached(sig, digest.data(), digest.size(), key.key.data()) == 0;
    } else {
        good = crypto_sign_ed25519_verify_detached(sig, reinterpret_cast<const unsigned char*>(message.data()),
                                                   message.size(), key.key.data()) == 0;
    }
    if (!good) return Refused(SignatureCheck::BadSignature, "the file does not match its signature");

    // The trusted comment's signature covers the 64 signature bytes followed by the comment text,
    // so a comment taken from another signature file, or edited, fails here.
    const std::string_view comment = lines[2].substr(kTrustedPrefix.size());
    std::vector<std::uint8_t> signedComment(sig, sig + kSignatureBytes);
    signedComment.insert(signedComment.end(), comment.begin(), comment.end());
    if (crypto_sign_ed25519_verify_detached(global->data(), signedComment.data(), signedComment.size(), key.key.data()) != 0)
        return Refused(SignatureCheck::BadTrustedComment, "the trusted comment does not match its signature");

    SignatureResult result;
    result.check = SignatureCheck::Valid;
    result.trustedComment = std::string(comment);
    return result;
}

}  // namespace patches
