#include "platform/linux/DesktopShell.h"

#include <gio/gio.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/linux/DetachedProcess.h"

namespace platform::linux_os {

namespace {

struct GFreeDeleter {
    void operator()(void* p) const { g_free(p); }
};
struct GObjectDeleter {
    void operator()(void* p) const { g_object_unref(p); }
};
using GText = std::unique_ptr<char, GFreeDeleter>;

std::string FileUri(const std::string& target, const std::string& directory)
{
    std::string path = target;
    if (!g_path_is_absolute(path.c_str()) && !directory.empty()) path = directory + "/" + path;
    std::unique_ptr<GFile, GObjectDeleter> file(g_file_new_for_path(path.c_str()));
    return GText(g_file_get_uri(file.get())).get();
}

// The words of one command of $BROWSER, split at blanks, with "%s" made the
// address and "%%" a "%"; the address is added as the last word when no
// word holds "%s".
std::vector<std::string> BrowserCommand(const std::string& command, const std::string& address)
{
    std::vector<std::string> words;
    bool placed = false;
    std::string word;
    bool inWord = false;
    for (std::size_t i = 0; i <= command.size(); ++i) {
        const char c = i < command.size() ? command[i] : ' ';
        if (c == ' ' || c == '\t') {
            if (inWord) words.push_back(word);
            word.clear();
            inWord = false;
            continue;
        }
        inWord = true;
        if (c == '%' && i + 1 < command.size() && command[i + 1] == 's') {
            word += address;
            placed = true;
            ++i;
        } else if (c == '%' && i + 1 < command.size() && command[i + 1] == '%') {
            word += '%';
            ++i;
        } else {
            word += c;
        }
    }
    if (!words.empty() && !placed) words.push_back(address);
    return words;
}

// Desktops without a handler for a scheme in GIO's sense (no mimeapps.list,
// a bare window manager) often still have xdg-open, or a browser named by
// $BROWSER: a list of commands separated by ":", the first that starts
// wins. Each runs on its own, without a shell, and nothing waits for it.
bool OpenWithoutGio(const std::string& uri)
{
    const std::vector<std::string> environment = CurrentEnvironment();
    if (StartDetached({"xdg-open", uri}, environment).error == 0) return true;
    const char* browser = std::getenv("BROWSER");
    std::string list = browser != nullptr ? browser : "";
    for (std::size_t start = 0; start <= list.size();) {
        const auto colon = std::min(list.find(':', start), list.size());
        const std::vector<std::string> command = BrowserCommand(list.substr(start, colon - start), uri);
        if (!command.empty() && StartDetached(command, environment).error == 0) return true;
        start = colon + 1;
    }
    return false;
}

}  // namespace

int OpenWithDefaultApplication(const std::string& target, const std::string& directory)
{
    if (target.empty()) return kShellFileNotFound;
    const bool isAddress = g_uri_peek_scheme(target.c_str()) != nullptr;
    const std::string uri = isAddress ? target : FileUri(target, directory);

    GError* error = nullptr;
    if (g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return kShellOpened;
    const bool noHandler = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_NOT_SUPPORTED);
    g_clear_error(&error);
    if (!noHandler) return kShellFileNotFound;
    return OpenWithoutGio(uri) ? kShellOpened : kShellNoAssociation;
}

}  // namespace platform::linux_os
