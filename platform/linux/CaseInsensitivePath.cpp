/*
 * Rewrites a path so that each component missing as written takes the spelling of a matching
 * entry, ignoring case, in its folder. Components are walked left to right and appended to
 * `resolved`; one found as written is kept, one not found is looked up by scanning its folder, and
 * after the first miss all later components are kept as written.
 */
#include "platform/linux/CaseInsensitivePath.h"

#include <dirent.h>
#include <sys/stat.h>

#include <memory>

#include "platform/common/AsciiCase.h"

namespace platform::linux_os {

namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool Exists(const std::string& path)
{
    struct stat st;
    // lstat does not follow links, so a dangling link still counts as present.
    return ::lstat(path.c_str(), &st) == 0;
}

std::string Join(const std::string& folder, const std::string& name)
{
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

// The first entry of `folder` named like `name` without regard to case, or
// the empty text.
std::string FindEntryIgnoringCase(const std::string& folder, const std::string& name)
{
    // An empty `resolved` means a relative path, so the scan reads the current folder.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.empty() ? "." : folder.c_str()), &::closedir);
    if (!dir) return {};
    while (const dirent* entry = ::readdir(dir.get())) {
        if (SameNameIgnoringCase(entry->d_name, name)) return entry->d_name;
    }
    return {};
}

}  // namespace

bool SameNameIgnoringCase(const char* a, const std::string& b) { return ascii::EqualIgnoringCase(a, b); }

std::string ResolvePathIgnoringCase(const std::string& path)
{
    if (path.empty() || Exists(path)) return path;

    // A leading '/' or '\' makes the result absolute.
    std::string resolved = IsSeparator(path.front()) ? "/" : "";
    bool searching = true;
    std::size_t pos = 0;
    while (pos < path.size()) {
        if (IsSeparator(path[pos])) {
            ++pos;
            continue;
        }
        std::size_t end = pos;
        while (end < path.size() && !IsSeparator(path[end])) ++end;
        const std::string component = path.substr(pos, end - pos);
        pos = end;

        const std::string asWritten = Join(resolved, component);
        // For example, "wow/data" becomes "WoW/Data" when only "WoW" and "WoW/Data" exist.
        if (!searching || component == "." || component == ".." || Exists(asWritten)) {
            resolved = asWritten;
            continue;
        }
        const std::string found = FindEntryIgnoringCase(resolved, component);
        if (found.empty()) {
            searching = false;
            resolved = asWritten;
            continue;
        }
        resolved = Join(resolved, found);
    }
    // A trailing separator in the input is kept as '/'.
    if (IsSeparator(path.back()) && !resolved.empty() && resolved.back() != '/') resolved += '/';
    return resolved;
}

}  // namespace platform::linux_os
