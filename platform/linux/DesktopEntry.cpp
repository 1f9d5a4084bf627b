#include "platform/linux/DesktopEntry.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <set>
#include <system_error>

#include "platform/linux/AtomicFileReplacement.h"
#include "platform/linux/GtkText.h"
#include "platform/linux/PngFile.h"

namespace platform::linux_os {

namespace {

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

std::string IconSize(int size) { return std::to_string(size) + "x" + std::to_string(size); }

std::string EntryPath(const DesktopEntry& entry, const std::string& dataFolder)
{
    return dataFolder + "/applications/" + entry.applicationId + ".desktop";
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

std::string IconPath(const std::string& dataFolder, int size, const std::string& id)
{
    return dataFolder + "/icons/hicolor/" + IconSize(size) + "/apps/" + id + ".png";
}

std::string WriteFile(const std::string& path, const std::string& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), error);
    if (error) return "cannot make the folder of " + path + ": " + error.message();
    const int code = ReplaceFileAtomically(path, bytes);
    if (code != 0) return "cannot write " + path + " (I/O error " + std::to_string(code) + ")";
    return {};
}

}  // namespace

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
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Version=1.0\n"
           "Name=" +
           EscapeValue(name.empty() ? entry.applicationId : name) +
           "\n"
           "Comment=Starts World of Warcraft\n"
           "Exec=" +
           ExecArgument(entry.program) +
           "\n"
           "Path=" +
           EscapeValue(entry.folder) +
           "\n"
           "Icon=" +
           entry.applicationId +
           "\n"
           "Terminal=false\n"
           "Categories=Game;\n";
}

std::vector<std::string> DesktopEntryFiles(const DesktopEntry& entry, const std::string& dataFolder)
{
    std::vector<std::string> files{EntryPath(entry, dataFolder)};
    for (const IconImage* icon : IconsBySize(entry))
        files.push_back(IconPath(dataFolder, icon->width, entry.applicationId));
    return files;
}

// The icons go first: a menu that finds the entry finds its icon too.
std::string InstallDesktopEntry(const DesktopEntry& entry, const std::string& dataFolder)
{
    for (const IconImage* icon : IconsBySize(entry)) {
        const std::string failure = WriteFile(IconPath(dataFolder, icon->width, entry.applicationId), EncodePng(*icon));
        if (!failure.empty()) return failure;
    }
    return WriteFile(EntryPath(entry, dataFolder), DesktopEntryText(entry));
}

std::string RemoveDesktopEntry(const DesktopEntry& entry, const std::string& dataFolder, int& removed)
{
    removed = 0;
    std::filesystem::path top = std::filesystem::path(dataFolder).lexically_normal();
    if (!top.has_filename()) top = top.parent_path();
    const std::string inside = top.string() + "/";
    for (const std::string& file : DesktopEntryFiles(entry, dataFolder)) {
        std::error_code error;
        if (std::filesystem::remove(file, error)) {
            ++removed;
        } else if (error) {
            return "cannot remove " + file + ": " + error.message();
        }
        // The folders the install may have made go too, as long as nothing
        // else is in them.
        for (auto folder = std::filesystem::path(file).lexically_normal().parent_path();
             folder.string().rfind(inside, 0) == 0; folder = folder.parent_path()) {
            if (!std::filesystem::is_empty(folder, error) || error || !std::filesystem::remove(folder, error)) break;
        }
    }
    return {};
}

}  // namespace platform::linux_os
