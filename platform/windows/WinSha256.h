// SHA-256 through the system's own BCrypt (bcrypt.dll, present on every
// Windows since Vista), which uses the processor's SHA instructions where it
// has them: hashed piece by piece as a download arrives, or a whole file.
#pragma once

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

namespace platform::windows {

class WinSha256 {
public:
    WinSha256();
    ~WinSha256();
    WinSha256(const WinSha256&) = delete;
    WinSha256& operator=(const WinSha256&) = delete;

    // False when the system offers no SHA-256 (never on a working Windows).
    bool Ready() const { return hash_ != nullptr; }
    // Adds bytes; false when the system refused them.
    bool Update(const void* bytes, std::size_t count);
    // The hash of everything added, as 64 lower-case hex digits; the
    // hasher then starts over empty. Nothing when the system failed.
    std::optional<std::string> Finish();

    // The SHA-256 of a whole file, read in large blocks; nothing when it
    // cannot be read.
    static std::optional<std::string> OfFile(const std::wstring& path);

private:
    void Start();

    void* algorithm_ = nullptr;  // BCRYPT_ALG_HANDLE
    void* hash_ = nullptr;       // BCRYPT_HASH_HANDLE
    bool failed_ = false;
};

}  // namespace platform::windows
