// Exceptions of the form library.
#pragma once

#include <stdexcept>
#include <string>

namespace forms {

class Exception : public std::runtime_error {
public:
    explicit Exception(const std::string& message) : std::runtime_error(message) {}
    std::string Message() const { return what(); }
};

// An input/output failure, carrying the I/O result code and, when it is
// known, the path of the file.
class EInOutError : public Exception {
public:
    explicit EInOutError(int errorCode);
    // The message names the file after the code's message, so that a player
    // told "File access denied: C:\Games\WoW\Data/enGB/realmlist.wtf" knows
    // which file (and folder) to look at.
    EInOutError(int errorCode, const std::string& path);
    int ErrorCode() const { return errorCode_; }
    const std::string& Path() const { return path_; }

    // The message for an I/O result code ("File access denied", "I/O error 39").
    static std::string MessageFor(int errorCode);

private:
    int errorCode_;
    std::string path_;
};

// A picture whose bytes cannot be read.
class EInvalidGraphic : public Exception {
public:
    using Exception::Exception;
};

// A stored form description that cannot be read.
class EReadError : public Exception {
public:
    using Exception::Exception;
};

// An operation that the object's current state does not allow.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

}  // namespace forms
