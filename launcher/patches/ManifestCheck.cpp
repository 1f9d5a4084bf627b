/*
 * Runs the header's checks on a fetched list in order and returns at the first that fails, with a
 * verdict and a one-line message. The signature is verified against the parsed key before
 * ParseManifest sees the text, and the parsed manifest is then carried into the brand, replay,
 * expiry and path checks.
 */
#include "launcher/patches/ManifestCheck.h"

#include <vector>

#include "launcher/patches/Minisign.h"

namespace patches {

namespace {

ManifestCheck Refuse(ManifestVerdict verdict, std::string message)
{
    ManifestCheck check;
    check.verdict = verdict;
    check.message = std::move(message);
    return check;
}

}  // namespace

ManifestCheck CheckManifest(const ManifestCheckInput& input)
{
    // Sizes are checked first, before any key parsing or signature work touches the bytes.
    if (input.list.size() > kMaxManifestBytes || input.signature.size() > kMaxSignatureBytes)
        return Refuse(ManifestVerdict::TooLarge,
                      "Update refused: the patch list or its signature is larger than 1 MiB.");

    std::string why;
    const auto key = ParsePublicKey(input.publicKey, &why);
    if (!key)
        return Refuse(ManifestVerdict::BadKey, "Update refused: the configured patch key is not valid (" + why + ").");

    const SignatureResult signature = VerifySignature(*key, input.list, input.signature);
    // Each refused signature outcome maps onto a verdict, with VerifySignature's detail placed in
    // parentheses in the message.
    switch (signature.check) {
    case SignatureCheck::Valid: break;
    case SignatureCheck::Malformed:
    case SignatureCheck::UnknownAlgorithm:
        return Refuse(ManifestVerdict::BadSignatureFile,
                      "Update refused: the patch list's signature is unreadable (" + signature.detail + ").");
    case SignatureCheck::OtherKey:
        return Refuse(ManifestVerdict::OtherKey,
                      "Update refused: the patch list was " + signature.detail + ", not with this server's key.");
    case SignatureCheck::BadSignature:
    case SignatureCheck::BadTrustedComment:
        return Refuse(ManifestVerdict::BadSignature,
                      "Update refused: the patch list was changed after it was signed (" + signature.detail + ").");
    }

    ManifestParse parse = ParseManifest(input.list);
    if (parse.error != ManifestError::None)
        return Refuse(ManifestVerdict::BadList,
                      "Update refused: the patch list cannot be read (" + parse.detail + ").");

    // Skipped when either side names no brand, so a list without a brand passes here.
    if (!input.brand.empty() && !parse.manifest.brand.empty() && parse.manifest.brand != input.brand)
        return Refuse(ManifestVerdict::OtherBrand, "Update refused: the patch list is made for another launcher ('" +
                                                       parse.manifest.brand + "'), not for this one ('" +
                                                       std::string(input.brand) + "').");

    ManifestCheck check;
    check.trustedComment = signature.trustedComment;
    check.manifest = std::move(parse.manifest);
    const Manifest& manifest = check.manifest;

    // Only a strictly lower version is Replayed: an equal version, the same list fetched again,
    // passes, and with no lastAccepted any version passes. From here on the manifest stays in the
    // result even when refused.
    if (input.lastAccepted && manifest.version < *input.lastAccepted) {
        check.verdict = ManifestVerdict::Replayed;
        check.message = "Update refused: the server sent patch list version " + std::to_string(manifest.version) +
                        ", older than version " + std::to_string(*input.lastAccepted) +
                        " already installed here (an old list served again).";
        return check;
    }
    // An expiry equal to now already counts: expires 1000 with now 1000 gives Expired.
    if (manifest.expires <= input.now) {
        check.verdict = ManifestVerdict::Expired;
        check.message = "No update: the server's patch list expired on " + FormatUtcTime(manifest.expires) +
                        "; playing with the installed files.";
        return check;
    }

    std::vector<std::string> install;
    install.reserve(manifest.files.size());
    // Only the install paths and the remove list go to CheckPaths; the other fields of each file
    // are not looked at here.
    for (const ManifestFile& file : manifest.files) install.push_back(file.path);
    check.path = CheckPaths(install, manifest.remove);
    if (!check.path.Ok()) {
        check.verdict = ManifestVerdict::BadPath;
        check.message = "Update refused: the patch list names a path outside the game's files: " +
                        DescribePathProblem(check.path) + ".";
        return check;
    }
    // Accepted leaves the message empty.
    check.verdict = ManifestVerdict::Accepted;
    return check;
}

}  // namespace patches
