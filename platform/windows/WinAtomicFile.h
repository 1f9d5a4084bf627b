// Replacing a file's whole content so that a failure at any point leaves the
// old file whole: the new bytes go to a temporary file in the same folder,
// are flushed to the disk, and the temporary file is then renamed over the
// old one in one step. Temporary files that a killed launcher left behind are
// removed by the next write.
#pragma once

#include <windows.h>

#include <string>

namespace platform::windows {

class WinAtomicFile {
public:
    // ioOk, or the launcher's I/O code for the failure (a Windows error code
    // without a counterpart is returned as it is).
    static int Replace(const std::string& path, const std::string& bytes);

    // The launcher's I/O code for a Windows error code.
    static int IoCodeFromError(DWORD error);

private:
    static int RefusalOfExistingFile(const std::string& path);
    static int WriteTemporary(const std::string& temporaryPath, const std::string& bytes);
    static std::string TemporaryNameFor(const std::string& path, unsigned attempt);
    static void RemoveLeftovers(const std::string& path);
    // Renames the temporary file over the target, waiting out a short hold
    // of the target by another program. ERROR_SUCCESS or the last error.
    static DWORD RenameOver(const std::string& temporaryPath, const std::string& path);
    // An error that another program's passing hold of the file gives.
    static bool IsPassingHold(DWORD error);
};

}  // namespace platform::windows
