// The launcher in the desktop's application menu: a per-user desktop entry
// and its icon in the icon theme, both named after the application id.
#pragma once

#include <string>
#include <vector>

#include "platform/WindowSystem.h"

namespace platform::linux_os {

struct DesktopEntry {
    std::string applicationId;  // the file names: <id>.desktop, <id>.png
    std::string name;           // what the menu shows
    std::string program;        // the launcher's absolute path
    std::string folder;         // the folder it starts in
    std::vector<IconImage> icons;
};

// The user's data folder: $XDG_DATA_HOME when it is an absolute path, else
// ~/.local/share.
std::string UserDataFolder();

// The text of the entry. `name` is made UTF-8 if it is not already; the
// values are escaped as desktop entries need.
std::string DesktopEntryText(const DesktopEntry& entry);

// The files an entry consists of under `dataFolder`: the entry first, then
// one icon per image size (largest first, each size once).
std::vector<std::string> DesktopEntryFiles(const DesktopEntry& entry, const std::string& dataFolder);

// Writes the entry and its icons under `dataFolder`, making the folders they
// need. The empty text on success, else what failed.
std::string InstallDesktopEntry(const DesktopEntry& entry, const std::string& dataFolder);

// Removes the files InstallDesktopEntry writes for this entry, and the
// folders that leaves empty below `dataFolder`. Sets `removed` to how many
// files were there. The empty text on success, else what failed.
std::string RemoveDesktopEntry(const DesktopEntry& entry, const std::string& dataFolder, int& removed);

}  // namespace platform::linux_os
