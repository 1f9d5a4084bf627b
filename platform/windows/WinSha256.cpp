/*
 * SHA-256 through BCrypt. The constructor opens the provider and calls Start for a hash object.
 * Update feeds bytes and records a refusal in failed_, so Finish then yields nothing. Finish makes
 * the hex text and calls Start again, so one instance hashes one input after another. OfFile runs
 * a whole file through a local instance, block by block.
 */
#include "platform/windows/WinSha256.h"

#include <bcrypt.h>

#include <memory>

#include "platform/windows/WinHandle.h"

namespace platform::windows {

namespace {

// NTSTATUS success and informational codes are non-negative; error codes have the high bit set.
bool Succeeded(NTSTATUS status) { return status >= 0; }

// Large enough that the file system reads ahead in long runs, small enough
// to be nothing beside the launcher's other memory.
constexpr DWORD kFileBlock = 1 << 20;

}  // namespace

WinSha256::WinSha256()
{
    BCRYPT_ALG_HANDLE algorithm = nullptr;
    // On failure algorithm_ and hash_ stay null, so Ready is false and Update and Finish give
    // nothing.
    if (!Succeeded(::BCryptOpenAlgorithmProvider(&algorithm, BCRYPT_SHA256_ALGORITHM, nullptr, 0))) return;
    algorithm_ = algorithm;
    Start();
}

// A fresh hash. Not BCRYPT_HASH_REUSABLE_FLAG, which Windows 7 lacks.
void WinSha256::Start()
{
    if (hash_) ::BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash_));
    hash_ = nullptr;
    failed_ = false;
    BCRYPT_HASH_HANDLE hash = nullptr;
    // A null object buffer lets the system keep the hash's state itself.
    if (Succeeded(::BCryptCreateHash(static_cast<BCRYPT_ALG_HANDLE>(algorithm_), &hash, nullptr, 0, nullptr, 0, 0)))
        hash_ = hash;
}

WinSha256::~WinSha256()
{
    if (hash_) ::BCryptDestroyHash(static_cast<BCRYPT_HASH_HANDLE>(hash_));
    if (algorithm_) ::BCryptCloseAlgorithmProvider(static_cast<BCRYPT_ALG_HANDLE>(algorithm_), 0);
}

bool WinSha256::Update(const void* bytes, std::size_t count)
{
    if (!hash_ || failed_) return false;
    const auto* at = static_cast<const unsigned char*>(bytes);
    while (count > 0) {
        // BCryptHashData takes a ULONG count, so larger inputs go in 1 GiB pieces: 3 GiB takes
        // three calls.
        const ULONG piece = count > 0x40000000 ? 0x40000000 : static_cast<ULONG>(count);
        if (!Succeeded(::BCryptHashData(static_cast<BCRYPT_HASH_HANDLE>(hash_), const_cast<PUCHAR>(at), piece, 0))) {
            // The hash now holds only part of the input; failed_ keeps Finish from reporting it
            // until Start clears it.
            failed_ = true;
            return false;
        }
        at += piece;
        count -= piece;
    }
    return true;
}

std::optional<std::string> WinSha256::Finish()
{
    if (!hash_) return std::nullopt;
    unsigned char digest[32];
    const bool finished =
        !failed_ && Succeeded(::BCryptFinishHash(static_cast<BCRYPT_HASH_HANDLE>(hash_), digest, sizeof digest, 0));
    // This runs whether finishing succeeded or not, so the next use begins empty with failed_
    // cleared.
    Start();
    if (!finished) return std::nullopt;
    static const char kHex[] = "0123456789abcdef";
    std::string hex(64, '0');
    for (int i = 0; i < 32; ++i) {
        // Each byte gives two digits, high nibble first: 0x3f becomes "3f".
        hex[2 * i] = kHex[digest[i] >> 4];
        hex[2 * i + 1] = kHex[digest[i] & 15];
    }
    return hex;
}

std::optional<std::string> WinSha256::OfFile(const std::wstring& path)
{
    WinHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                 nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!file) return std::nullopt;
    WinSha256 sha;
    if (!sha.Ready()) return std::nullopt;
    const std::unique_ptr<unsigned char[]> block(new unsigned char[kFileBlock]);
    for (;;) {
        DWORD read = 0;
        if (!::ReadFile(file.Get(), block.get(), kFileBlock, &read, nullptr)) return std::nullopt;
        // A successful read of zero bytes is the end of the file.
        if (read == 0) break;
        if (!sha.Update(block.get(), read)) return std::nullopt;
    }
    return sha.Finish();
}

}  // namespace platform::windows
