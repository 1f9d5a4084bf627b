#include "platform/linux/DesktopEntry.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <set>
#include <system_error>

#include "platform/common/Utf8.h"
#include "platform/linux/GtkText.h"
#include "platform/linux/PngFile.h"
#include "platform/linux/UniqueFd.h"

namespace platform::linux_os {

namespace {

// What the launcher writes into its entries to know them again: the program
// that wrote it, and the icon sizes it wrote with it.
constexpr std::string_view kProgramKey = "X-Tolvendrik-Launcher";
constexpr std::string_view kIconSizesKey = "X-Tolvendrik-Icon-Sizes";
constexpr std::string_view kEntrySuffix = ".desktop";
constexpr std::size_t kHashDigits = 8;

std::string SystemError(const std::string& what, const std::string& path, int error)
{
    return what + " " + path + ": " + std::system_category().message(error);
}

std::string NotWrittenByUs(const std::string& path)
{
    return path + " exists and was not written by this launcher; it is left as it is";
}

bool IsUtf8(std::string_view text)
{
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t used = utf8::DecodeOne(text.substr(at), code);
        if (used == 0) return false;
        at += used;
    }
    return true;
}

// The text with every byte that is not part of well-formed UTF-8 shown as
// \xNN, so that a message about it can be printed.
std::string Printable(std::string_view text)
{
    std::string out;
    for (std::size_t at = 0; at < text.size();) {
        char32_t code = 0;
        const std::size_t used = utf8::DecodeOne(text.substr(at), code);
        if (used > 0) {
            out.append(text.substr(at, used));
            at += used;
            continue;
        }
        char hex[5];
        std::snprintf(hex, sizeof hex, "\\x%02X", static_cast<unsigned char>(text[at]));
        out += hex;
        ++at;
    }
    return out;
}

// The escapes of a string value: backslash, line breaks, tabs, and a
// leading blank, which readers would otherwise drop.
std::string EscapeValue(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case ' ': out += i == 0 ? "\\s" : " "; break;
        default: out += c;
        }
    }
    return out;
}

std::string UnescapeValue(std::string_view text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        switch (text[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case '\\': out += '\\'; break;
        default: out += '\\', out += text[i];
        }
    }
    return out;
}

// One argument of Exec: always quoted, with the characters that quoting
// leaves special escaped by a backslash, and "%" doubled, which would start
// a field code. The value escapes come on top of that.
std::string ExecArgument(const std::string& argument)
{
    std::string quoted = "\"";
    for (char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted += '\\';
        if (c == '%') quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EscapeValue(quoted);
}

// GLib (seen on 2.74.6) looks for the Exec's program before it loads an
// entry, and looks for it before it undoes the doubled "%": a program path
// with "%" in it is never found, and the entry never loads (in
// g_desktop_app_info_load_from_keyfile,
// https://gitlab.gnome.org/GNOME/glib/-/blob/2.74.6/gio/gdesktopappinfo.c).
// Such a path goes behind env, which GLib finds on PATH and which receives
// the path with its "%" restored. TryExec takes the path as it is.
std::string ExecLine(const std::string& program)
{
    if (program.find('%') == std::string::npos) return ExecArgument(program);
    return "env " + ExecArgument(program);
}

std::string BaseName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

std::string Parent(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The errors that say nothing is there: no such file, or a file where a
// folder on the way should be (which making the folders then reports).
bool Absent(int error) { return error == ENOENT || error == ENOTDIR; }

// Something is at the path, or may be: an error other than "nothing there"
// (no access to the folder, say) counts as something.
bool SomethingMayBeAt(const std::string& path)
{
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 || !Absent(errno);
}

std::string IconSize(int size) { return std::to_string(size) + "x" + std::to_string(size); }

std::string EntryPath(const std::string& dataFolder, const std::string& id)
{
    return dataFolder + "/applications/" + id + std::string(kEntrySuffix);
}

std::string IconPath(const std::string& dataFolder, int size, const std::string& id)
{
    return dataFolder + "/icons/hicolor/" + IconSize(size) + "/apps/" + id + ".png";
}

// The sizes to install: each square size once, largest first, as the
// images come.
std::vector<const IconImage*> IconsBySize(const DesktopEntry& entry)
{
    std::vector<const IconImage*> icons;
    std::set<int> sizes;
    for (const IconImage& image : entry.icons)
        if (image.width == image.height && image.width > 0 && sizes.insert(image.width).second) icons.push_back(&image);
    return icons;
}

// A regular file's whole content; errno's value on failure. Links are not
// followed: what the launcher writes is never a link.
int ReadRegularFile(const std::string& path, std::string& bytes)
{
    UniqueFd fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.Valid()) return errno;
    struct stat st;
    if (::fstat(fd.Get(), &st) != 0) return errno;
    if (!S_ISREG(st.st_mode)) return EINVAL;
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd.Get(), buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

// The keys of an entry's [Desktop Entry] group, values unescaped, the first
// of each key. Not the settings' profile reader: here keys match with their
// letter case, quotes are part of a value, and values have no length limit.
std::map<std::string, std::string> EntryKeys(std::string_view text)
{
    std::map<std::string, std::string> keys;
    bool inGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('[')) {
            inGroup = line == "[Desktop Entry]";
            continue;
        }
        const auto equals = line.find('=');
        if (!inGroup || line.starts_with('#') || equals == std::string_view::npos) continue;
        std::string_view key = line.substr(0, equals);
        std::string_view value = line.substr(equals + 1);
        while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
        while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
        keys.emplace(std::string(key), UnescapeValue(value));
    }
    return keys;
}

// What an existing entry file tells.
struct ExistingEntry {
    bool exists = false;
    bool ours = false;    // it carries the launcher's mark
    std::string program;  // the launcher that wrote it
    std::set<int> iconSizes;
    std::string text;
};

std::string Inspect(const std::string& path, ExistingEntry& existing)
{
    existing = {};
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (Absent(errno)) return {};
        return SystemError("cannot read", path, errno);
    }
    existing.exists = true;
    if (!S_ISREG(st.st_mode)) return {};
    if (const int error = ReadRegularFile(path, existing.text)) return SystemError("cannot read", path, error);
    const auto keys = EntryKeys(existing.text);
    const auto program = keys.find(std::string(kProgramKey));
    if (program == keys.end() || program->second.empty()) return {};
    existing.ours = true;
    existing.program = program->second;
    if (const auto sizes = keys.find(std::string(kIconSizesKey)); sizes != keys.end()) {
        std::string_view list = sizes->second;
        while (!list.empty()) {
            const auto semicolon = list.find(';');
            const std::string_view item = list.substr(0, semicolon);
            list = semicolon == std::string_view::npos ? std::string_view{} : list.substr(semicolon + 1);
            int size = 0;
            for (char c : item) size = c >= '0' && c <= '9' && size < 100000 ? size * 10 + (c - '0') : -1;
            if (size > 0) existing.iconSizes.insert(size);
        }
    }
    return {};
}

// An entry of this launcher's id may be written or taken out when this
// launcher wrote it, or when the launcher that wrote it is gone (the same
// folder, a program renamed).
std::string RefusalFor(const ExistingEntry& existing, const std::string& path, const std::string& program)
{
    if (!existing.exists) return {};
    if (!existing.ours) return NotWrittenByUs(path);
    if (existing.program != program && SomethingMayBeAt(existing.program))
        return path + " belongs to the launcher " + existing.program + "; it is left as it is";
    return {};
}

// Files written all at once or not at all. Each file is written to a hidden
// temporary name beside its place first; only when every one is written do
// they take their names, the last one last. A failure, or an end without
// Commit, removes every temporary file, every file that took a new name and
// every folder made on the way.
class FileTransaction {
public:
    FileTransaction() = default;
    ~FileTransaction() { RollBack(); }
    FileTransaction(const FileTransaction&) = delete;
    FileTransaction& operator=(const FileTransaction&) = delete;

    // `replaces`: the file at `path` is the launcher's own and may be
    // replaced; otherwise a file that turns up there in the meantime stops
    // the whole.
    std::string Stage(const std::string& path, const std::string& bytes, bool replaces)
    {
        const std::string folder = Parent(path);
        if (std::string failure = MakeFolders(folder); !failure.empty()) return failure;
        std::string temporary = folder + "/." + BaseName(path) + ".XXXXXX";
        UniqueFd fd(::mkostemp(temporary.data(), O_CLOEXEC));
        if (!fd.Valid()) return SystemError("cannot write", path, errno);
        staged_.push_back({temporary, path, replaces});
        if (::fchmod(fd.Get(), 0644) != 0 || !WriteAll(fd.Get(), bytes) || ::fsync(fd.Get()) != 0 || fd.Close() != 0)
            return SystemError("cannot write", path, errno);
        return {};
    }

    std::string Commit()
    {
        for (Staged& file : staged_) {
            if (const int error = PutInPlace(file)) {
                if (error == EEXIST) return NotWrittenByUs(file.path) + "; nothing was written";
                return SystemError("cannot write", file.path, error);
            }
            file.temporary.clear();
            if (!file.replaces) placed_.push_back(file.path);
        }
        staged_.clear();
        placed_.clear();
        madeFolders_.clear();
        return {};
    }

private:
    struct Staged {
        std::string temporary;  // empty once in place
        std::string path;
        bool replaces;
    };

    static bool WriteAll(int fd, const std::string& bytes)
    {
        for (std::size_t done = 0; done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }

    // A new file never replaces one that turned up since the check. File
    // systems without RENAME_NOREPLACE get the check once more instead.
    static int PutInPlace(const Staged& file)
    {
        if (file.replaces) return ::rename(file.temporary.c_str(), file.path.c_str()) == 0 ? 0 : errno;
        if (::renameat2(AT_FDCWD, file.temporary.c_str(), AT_FDCWD, file.path.c_str(), RENAME_NOREPLACE) == 0) return 0;
        if (errno != EINVAL && errno != ENOSYS) return errno;
        if (SomethingMayBeAt(file.path)) return EEXIST;
        return ::rename(file.temporary.c_str(), file.path.c_str()) == 0 ? 0 : errno;
    }

    std::string MakeFolders(const std::string& folder)
    {
        std::vector<std::string> missing;
        for (std::string at = folder; !at.empty() && at != "/"; at = Parent(at)) {
            struct stat st;
            if (::stat(at.c_str(), &st) == 0) {
                if (!S_ISDIR(st.st_mode)) return SystemError("cannot make a folder in", at, ENOTDIR);
                break;
            }
            if (errno != ENOENT && errno != ENOTDIR) return SystemError("cannot make the folder", at, errno);
            missing.push_back(at);
        }
        for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
            if (::mkdir(it->c_str(), 0755) == 0) {
                madeFolders_.push_back(*it);
            } else if (errno != EEXIST) {
                return SystemError("cannot make the folder", *it, errno);
            }
        }
        return {};
    }

    void RollBack()
    {
        for (const Staged& file : staged_)
            if (!file.temporary.empty()) ::unlink(file.temporary.c_str());
        for (const std::string& path : placed_) ::unlink(path.c_str());
        for (auto it = madeFolders_.rbegin(); it != madeFolders_.rend(); ++it) ::rmdir(it->c_str());
        staged_.clear();
        placed_.clear();
        madeFolders_.clear();
    }

    std::vector<std::string> madeFolders_;
    std::vector<Staged> staged_;
    std::vector<std::string> placed_;
};

// Whether an icon may go to `path`: the place is free, holds these very
// bytes already (then `write` is false), or holds an icon the launcher's
// entry records (`recorded`).
std::string CheckIconPlace(const std::string& path, const std::string& bytes, bool recorded, bool& write,
                           bool& replaces)
{
    write = true;
    replaces = false;
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) {
        if (Absent(errno)) return {};
        return SystemError("cannot read", path, errno);
    }
    std::string old;
    if (S_ISREG(st.st_mode) && ReadRegularFile(path, old) == 0 && old == bytes) {
        write = false;
        return {};
    }
    replaces = true;
    return S_ISREG(st.st_mode) && recorded ? std::string{} : NotWrittenByUs(path);
}

std::string RefuseNonUtf8(const DesktopEntry& entry)
{
    if (IsUtf8(entry.program) && IsUtf8(entry.folder)) return {};
    return "the launcher's path " + Printable(entry.program) +
           " is not UTF-8, and desktop entries hold only UTF-8; rename the folder (or the program) to add it "
           "to the menu";
}

// Takes out `folder` and then the folders above it, below `dataFolder`, as
// long as they are empty.
void RemoveEmptyFolders(std::string folder, std::string top)
{
    while (top.size() > 1 && top.back() == '/') top.pop_back();
    while (folder.size() > top.size() && folder.compare(0, top.size(), top) == 0 && folder[top.size()] == '/') {
        if (::rmdir(folder.c_str()) != 0) return;
        folder = Parent(folder);
    }
}

// An entry file of the brand: <brand id>-<8 hex digits>.desktop.
bool IsBrandEntryName(std::string_view name, std::string_view prefix)
{
    if (name.size() != prefix.size() + kHashDigits + kEntrySuffix.size() || !name.starts_with(prefix) ||
        !name.ends_with(kEntrySuffix))
        return false;
    return name.substr(prefix.size(), kHashDigits).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// The old entry's text with its program, folder and names pointed at the
// new place; every other line (the name, what the user changed) as it was.
std::string MovedEntryText(std::string_view old, const DesktopEntry& entry)
{
    const std::map<std::string, std::string> lines{
        {"Exec", ExecLine(entry.program)},       {"TryExec", EscapeValue(entry.program)},
        {"Path", EscapeValue(entry.folder)},     {"Icon", entry.applicationId},
        {"StartupWMClass", entry.applicationId}, {std::string(kProgramKey), EscapeValue(entry.program)},
    };
    std::string out;
    bool inGroup = false;
    while (!old.empty()) {
        const auto end = old.find('\n');
        std::string_view line = old.substr(0, end == std::string_view::npos ? old.size() : end + 1);
        old.remove_prefix(line.size());
        if (line.starts_with('[')) inGroup = line.starts_with("[Desktop Entry]");
        const auto equals = line.find('=');
        if (inGroup && equals != std::string_view::npos) {
            std::string_view key = line.substr(0, equals);
            while (!key.empty() && key.back() == ' ') key.remove_suffix(1);
            if (const auto it = lines.find(std::string(key)); it != lines.end()) {
                out += it->first + "=" + it->second + "\n";
                continue;
            }
        }
        out += line;
    }
    return out;
}

}  // namespace

std::string DesktopApplicationId(std::string_view brandApplicationId, std::string_view programFolder)
{
    std::uint32_t hash = 2166136261u;
    for (char c : programFolder) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    char digits[kHashDigits + 1];
    std::snprintf(digits, sizeof digits, "%08x", static_cast<unsigned>(hash));
    return std::string(brandApplicationId) + "-" + digits;
}

std::string UserDataFolder()
{
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && data[0] == '/') return data;
    const char* home = std::getenv("HOME");
    return std::string(home != nullptr ? home : "") + "/.local/share";
}

std::string DesktopEntryText(const DesktopEntry& entry)
{
    const std::string name = linux_gtk::DisplayText(entry.name);
    std::string sizes;
    for (const IconImage* icon : IconsBySize(entry)) sizes += std::to_string(icon->width) + ";";
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           EscapeValue(name.empty() ? entry.applicationId : name) +
           "\n"
           "Comment=Starts World of Warcraft\n"
           "Exec=" +
           ExecLine(entry.program) + "\nTryExec=" + EscapeValue(entry.program) + "\nPath=" + EscapeValue(entry.folder) +
           "\nIcon=" + entry.applicationId + "\nStartupWMClass=" + entry.applicationId +
           "\n"
           "Terminal=false\n"
           "Categories=Game;\n" +
           std::string(kProgramKey) + "=" + EscapeValue(entry.program) + "\n" + std::string(kIconSizesKey) + "=" +
           sizes + "\n";
}

std::vector<std::string> DesktopEntryFiles(const DesktopEntry& entry, const std::string& dataFolder)
{
    std::vector<std::string> files{EntryPath(dataFolder, entry.applicationId)};
    for (const IconImage* icon : IconsBySize(entry))
        files.push_back(IconPath(dataFolder, icon->width, entry.applicationId));
    return files;
}

std::string InstallDesktopEntry(const DesktopEntry& entry, const std::string& dataFolder)
{
    if (std::string refusal = RefuseNonUtf8(entry); !refusal.empty()) return refusal;
    const std::string entryPath = EntryPath(dataFolder, entry.applicationId);
    ExistingEntry existing;
    if (std::string failure = Inspect(entryPath, existing); !failure.empty()) return failure;
    if (std::string refusal = RefusalFor(existing, entryPath, entry.program); !refusal.empty())
        return refusal + "; nothing was installed";

    // The icons go first: a menu that finds the entry finds its icon too.
    FileTransaction files;
    std::set<int> written;
    for (const IconImage* icon : IconsBySize(entry)) {
        const std::string path = IconPath(dataFolder, icon->width, entry.applicationId);
        const std::string bytes = EncodePng(*icon);
        bool write = false;
        bool replaces = false;
        const bool recorded = existing.iconSizes.count(icon->width) > 0;
        if (std::string refusal = CheckIconPlace(path, bytes, recorded, write, replaces); !refusal.empty())
            return refusal + "; nothing was installed";
        if (write)
            if (std::string failure = files.Stage(path, bytes, replaces); !failure.empty()) return failure;
        written.insert(icon->width);
    }
    if (std::string failure = files.Stage(entryPath, DesktopEntryText(entry), existing.exists); !failure.empty())
        return failure;
    if (std::string failure = files.Commit(); !failure.empty()) return failure;
    // Icons of sizes an earlier install wrote and this one no longer has.
    for (int size : existing.iconSizes) {
        if (written.count(size) > 0) continue;
        const std::string icon = IconPath(dataFolder, size, entry.applicationId);
        if (::unlink(icon.c_str()) == 0) RemoveEmptyFolders(Parent(icon), dataFolder);
    }
    return {};
}

std::string RemoveDesktopEntry(const DesktopEntry& entry, const std::string& dataFolder, int& removed)
{
    removed = 0;
    const std::string entryPath = EntryPath(dataFolder, entry.applicationId);
    ExistingEntry existing;
    if (std::string failure = Inspect(entryPath, existing); !failure.empty()) return failure;
    if (!existing.exists) return {};
    if (std::string refusal = RefusalFor(existing, entryPath, entry.program); !refusal.empty()) return refusal;

    // The entry first: when it cannot go, nothing else goes either.
    std::vector<std::string> files{entryPath};
    for (int size : existing.iconSizes) files.push_back(IconPath(dataFolder, size, entry.applicationId));
    for (const std::string& file : files) {
        if (::unlink(file.c_str()) == 0) {
            ++removed;
        } else if (errno != ENOENT) {
            return SystemError("cannot remove", file, errno);
        }
        // The folders the install may have made go too, as long as nothing
        // else is in them.
        RemoveEmptyFolders(Parent(file), dataFolder);
    }
    return {};
}

std::string FollowMovedDesktopEntry(const DesktopEntry& entry, std::string_view brandApplicationId,
                                    const std::string& dataFolder, std::string& movedFrom)
{
    movedFrom.clear();
    if (!RefuseNonUtf8(entry).empty()) return {};
    const std::string newPath = EntryPath(dataFolder, entry.applicationId);
    if (SomethingMayBeAt(newPath)) return {};

    const std::string folder = dataFolder + "/applications";
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(folder.c_str()), &::closedir);
    if (!dir) return {};
    const std::string prefix = std::string(brandApplicationId) + "-";
    std::string oldPath;
    ExistingEntry old;
    int candidates = 0;
    while (const dirent* item = ::readdir(dir.get())) {
        if (!IsBrandEntryName(item->d_name, prefix)) continue;
        const std::string path = folder + "/" + item->d_name;
        ExistingEntry existing;
        if (!Inspect(path, existing).empty() || !existing.ours || existing.program == entry.program ||
            BaseName(existing.program) != BaseName(entry.program) || SomethingMayBeAt(existing.program))
            continue;
        ++candidates;
        oldPath = path;
        old = std::move(existing);
    }
    // Two dead entries of the brand: which one was this launcher's is
    // anybody's guess, so neither moves.
    if (candidates != 1) return {};

    const std::string oldId = BaseName(oldPath).substr(0, BaseName(oldPath).size() - kEntrySuffix.size());
    FileTransaction files;
    std::vector<std::string> oldIcons;
    for (int size : old.iconSizes) {
        const std::string from = IconPath(dataFolder, size, oldId);
        std::string bytes;
        if (ReadRegularFile(from, bytes) != 0) continue;
        const std::string to = IconPath(dataFolder, size, entry.applicationId);
        bool write = false;
        bool replaces = false;
        if (std::string failure = CheckIconPlace(to, bytes, false, write, replaces); !failure.empty()) return failure;
        if (write)
            if (std::string failure = files.Stage(to, bytes, false); !failure.empty()) return failure;
        oldIcons.push_back(from);
    }
    if (std::string failure = files.Stage(newPath, MovedEntryText(old.text, entry), false); !failure.empty())
        return failure;
    if (std::string failure = files.Commit(); !failure.empty()) return failure;
    ::unlink(oldPath.c_str());
    for (const std::string& icon : oldIcons)
        if (::unlink(icon.c_str()) == 0) RemoveEmptyFolders(Parent(icon), dataFolder);
    movedFrom = oldPath;
    return {};
}

}  // namespace platform::linux_os
