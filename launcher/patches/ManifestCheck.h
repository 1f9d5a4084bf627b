// Whether a fetched patch list may be acted on. The checks run in this
// order, and the first that fails decides; a refused list installs nothing
// and the game folder stays as it is:
//   1. list and signature each at most 1 MiB;
//   2. the signature, made with the admin's key (Minisign.h);
//   3. made for this launcher's brand, when the list names one: a server's
//      list never reaches another server's launchers, whose files and
//      program it would replace;
//   4. the list's version not lower than the last one this game folder
//      accepted: an older signed list served again would undo a fix;
//   5. not expired: a mirror that stopped being updated cannot hold players
//      on an old set for ever;
//   6. every path confined to the game folder (PatchPaths.h).
// The list is read only once its signature holds: nothing unsigned reaches
// the JSON reader.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "launcher/patches/PatchManifest.h"
#include "launcher/patches/PatchPaths.h"

namespace patches {

enum class ManifestVerdict {
    Accepted,
    TooLarge,
    BadKey,            // the configured public key is not one
    BadSignatureFile,  // malformed, or an algorithm other than Ed25519
    OtherKey,          // signed, but with another key
    BadSignature,      // the list (or its trusted comment) was changed after signing
    BadList,           // signed, but not a list this launcher can read
    OtherBrand,        // signed, but made for another brand's launcher
    Replayed,
    Expired,
    BadPath,
};

struct ManifestCheck {
    ManifestVerdict verdict = ManifestVerdict::BadList;
    // One line for the player, naming what was wrong; empty when accepted.
    std::string message;
    Manifest manifest;           // when Accepted (and when Expired, to show its date)
    std::string trustedComment;  // the signature's, when it held
    PathVerdict path;            // when BadPath
    bool Accepted() const { return verdict == ManifestVerdict::Accepted; }
};

struct ManifestCheckInput {
    std::string_view list;
    std::string_view signature;
    std::string_view publicKey;                  // minisign's "RW..." line
    std::optional<std::uint64_t> lastAccepted;   // from the game folder's state
    std::int64_t now = 0;                        // seconds since 1970 UTC
    std::string_view brand;                      // this launcher's application id; empty: any
};

ManifestCheck CheckManifest(const ManifestCheckInput& input);

}  // namespace patches
