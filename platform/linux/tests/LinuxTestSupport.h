// Small helpers for the tests of the Linux platform: temporary folders,
// files, a changed current directory or environment variable for the length
// of a test, and running a piece of a test in a child process.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace platform::linux_os::testing {

// A fresh folder under the system's temporary folder, removed with everything
// in it (read-only parts included) when the test ends.
class TempFolder {
public:
    TempFolder()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "tolv-linux-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
        path_ = pattern;
    }
    ~TempFolder()
    {
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
             it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_directory(ec) && !it->is_symlink(ec))
                std::filesystem::permissions(it->path(), std::filesystem::perms::owner_all,
                                             std::filesystem::perm_options::add, ec);
        }
        std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
        std::filesystem::remove_all(path_, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Path() const { return path_; }
    std::string operator/(const std::string& relative) const { return path_ + "/" + relative; }

    std::string MakeFolder(const std::string& relative, mode_t mode = 0755) const
    {
        const std::string p = *this / relative;
        std::filesystem::create_directories(p);
        ::chmod(p.c_str(), mode);
        return p;
    }
    std::string Write(const std::string& relative, const std::string& bytes, mode_t mode = 0644) const
    {
        const std::string p = *this / relative;
        std::filesystem::create_directories(std::filesystem::path(p).parent_path());
        std::ofstream(p, std::ios::binary | std::ios::trunc) << bytes;
        ::chmod(p.c_str(), mode);
        return p;
    }

private:
    std::string path_;
};

inline std::optional<std::string> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return st.st_mode & 07777;
}

// Waits (generously) for a file that another process writes. The writer
// puts it in place whole (written aside, then renamed): a file that is
// there is read as it stands.
inline std::optional<std::string> WaitForFile(const std::string& path,
                                              std::chrono::seconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
        if (std::filesystem::exists(path)) return ReadFile(path);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return std::nullopt;
}

// The argument lists that stand-in programs recorded in `folder`, one file a
// call and one argument a line (names starting with "." are files still
// being written), once `count` calls are in or about 20 s have passed.
inline std::multiset<std::vector<std::string>> RecordedCalls(const std::string& folder, std::size_t count)
{
    for (int i = 0; i < 1000; ++i) {
        std::size_t n = 0;
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (e.path().filename().string()[0] != '.') ++n;
        if (n >= count) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::multiset<std::vector<std::string>> calls;
    for (const auto& e : std::filesystem::directory_iterator(folder)) {
        if (e.path().filename().string()[0] == '.') continue;
        std::vector<std::string> lines;
        std::istringstream in(ReadFile(e.path()).value_or(""));
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        calls.insert(lines);
    }
    return calls;
}

class ScopedCurrentDirectory {
public:
    explicit ScopedCurrentDirectory(const std::string& path) : saved_(std::filesystem::current_path())
    {
        std::filesystem::current_path(path);
    }
    ~ScopedCurrentDirectory()
    {
        std::error_code ec;
        std::filesystem::current_path(saved_, ec);
    }
    ScopedCurrentDirectory(const ScopedCurrentDirectory&) = delete;
    ScopedCurrentDirectory& operator=(const ScopedCurrentDirectory&) = delete;

private:
    std::filesystem::path saved_;
};

class ScopedEnvironment {
public:
    ScopedEnvironment(const std::string& name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name.c_str())) saved_ = old;
        ::setenv(name.c_str(), value.c_str(), 1);
    }
    // Unset for the length of the test.
    ScopedEnvironment(const std::string& name, std::nullopt_t) : name_(name)
    {
        if (const char* old = std::getenv(name.c_str())) saved_ = old;
        ::unsetenv(name.c_str());
    }
    ~ScopedEnvironment()
    {
        if (saved_)
            ::setenv(name_.c_str(), saved_->c_str(), 1);
        else
            ::unsetenv(name_.c_str());
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    std::string name_;
    std::optional<std::string> saved_;
};

// Runs `body` in a forked child, for tests that change limits, users or
// mounts of their process. The body returns the empty text on success, a text
// starting with "skip: " when the machine cannot do what it needs, or what
// went wrong.
inline std::string RunInChild(const std::function<std::string()>& body)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return "pipe failed";
    const pid_t child = ::fork();
    if (child < 0) return "fork failed";
    if (child == 0) {
        ::close(fds[0]);
        std::string message;
        try {
            message = body();
        } catch (const std::exception& e) {
            message = std::string("exception: ") + e.what();
        }
        if (!message.empty() && ::write(fds[1], message.data(), message.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string message;
    char buffer[256];
    ssize_t n;
    while ((n = ::read(fds[0], buffer, sizeof buffer)) > 0) message.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return "child ended abnormally: " + message;
    return message;
}

// Turns a RunInChild message into the test's outcome.
#define TOLV_EXPECT_CHILD_OK(message)                                         \
    do {                                                                      \
        const std::string tolvMessage = (message);                            \
        if (tolvMessage.rfind("skip: ", 0) == 0) GTEST_SKIP() << tolvMessage; \
        EXPECT_EQ(tolvMessage, "");                                           \
    } while (0)

// The unprivileged user that root tests switch to.
constexpr uid_t kNobody = 65534;

}  // namespace platform::linux_os::testing
