// Checking a file against a minisign signature, as the admin's `minisign -S`
// makes it, with the public key the admin gave the launcher.
//
// A public key is minisign's base64 line ("RW..."), alone or with the
// "untrusted comment:" line of a minisign.pub file: the algorithm "Ed", an
// eight-byte key id and the 32-byte Ed25519 key. A signature file has four
// lines: an untrusted comment, the signature (algorithm, key id, 64 bytes),
// "trusted comment: TEXT", and a second signature over the first one's 64
// bytes followed by TEXT, so that the trusted comment cannot be swapped.
// The algorithm "Ed" signs the file itself; "ED" (what minisign writes by
// default) signs the file's 64-byte BLAKE2b hash.
//
// Nothing here trusts its input: a malformed key or signature is a result
// with a message, never a crash.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace patches {

struct PublicKey {
    std::array<std::uint8_t, 8> keyId{};
    std::array<std::uint8_t, 32> key{};
};

// The key id as minisign shows it ("untrusted comment: minisign public key
// 36391DB9FFFFB88D"): its bytes from the last to the first, in hex.
std::string KeyIdText(const std::array<std::uint8_t, 8>& keyId);

// Nothing when the text is no minisign public key; `why` then says what is
// wrong with it.
std::optional<PublicKey> ParsePublicKey(std::string_view text, std::string* why = nullptr);

enum class SignatureCheck {
    Valid,
    Malformed,          // not four lines of the right form and length
    UnknownAlgorithm,   // neither "Ed" nor "ED"
    OtherKey,           // made with a key whose id is not the given key's
    BadSignature,       // the file does not match its signature
    BadTrustedComment,  // the trusted comment does not match its signature
};

struct SignatureResult {
    SignatureCheck check = SignatureCheck::Malformed;
    std::string trustedComment;  // when Valid
    std::string detail;          // what was wrong, in one line
    bool Valid() const { return check == SignatureCheck::Valid; }
};

SignatureResult VerifySignature(const PublicKey& key, std::string_view message, std::string_view signatureFile);

}  // namespace patches
