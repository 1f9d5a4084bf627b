#include "platform/linux/DesktopShell.h"

#include <gio/gio.h>

#include <memory>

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
    return noHandler ? kShellNoAssociation : kShellFileNotFound;
}

}  // namespace platform::linux_os
