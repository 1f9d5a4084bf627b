/*
 * Builds the messages of I/O errors from their result codes, adding the file path after the code's
 * message when one is given.
 */
#include "SysUtils.h"

namespace forms {

EInOutError::EInOutError(int errorCode) : Exception(MessageFor(errorCode)), errorCode_(errorCode) {}

// The path is kept twice: in the message after ": ", and in path_ for Path().
EInOutError::EInOutError(int errorCode, const std::string& path)
    : Exception(MessageFor(errorCode) + ": " + path), errorCode_(errorCode), path_(path)
{
}

std::string EInOutError::MessageFor(int errorCode)
{
    switch (errorCode) {
    case 2: return "File not found";
    case 3: return "Invalid filename";
    case 4: return "Too many open files";
    case 5: return "File access denied";
    case 100: return "Read beyond end of file";
    case 101: return "Disk full";
    case 106: return "Invalid numeric input";
    // Any code not listed, negative ones included, falls back to its decimal number; for example,
    // 39 gives "I/O error 39".
    default: return "I/O error " + std::to_string(errorCode);
    }
}

}  // namespace forms
