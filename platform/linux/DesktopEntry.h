// The launcher in the desktop's application menu: a per-user desktop entry
// and its icons in the icon theme, both named after the application id.
//
// The id is the brand's application id and a hash of the launcher's folder,
// so that two brands, or two copies of one brand in different folders, never
// share a file name, and a later change of the title changes nothing. The
// entry records what the launcher wrote (its program and its icon sizes); a
// file of that name that the launcher did not write is never replaced or
// removed.
#pragma once

#include <string>
#include <string_view>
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

// The application id of the launcher in `programFolder`: the brand's
// application id, a dash and 8 hex digits of the FNV-1a hash of the folder's
// path. The window carries it too (Wayland app id, X11 WM_CLASS), which is
// how docks find the entry's icon for it.
std::string DesktopApplicationId(std::string_view brandApplicationId, std::string_view programFolder);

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
// need. All or nothing: a failure leaves no file or folder behind. Refuses a
// program path that is not UTF-8 and any existing file of these names that
// this launcher did not write. The empty text on success, else what failed,
// in the system's words.
std::string InstallDesktopEntry(const DesktopEntry& entry, const std::string& dataFolder);

// Removes what InstallDesktopEntry wrote for this entry (the entry and the
// icons it records), and the folders that leaves empty below `dataFolder`;
// an entry of that name that the launcher did not write stays. Sets
// `removed` to how many files went. The empty text on success, else what
// failed.
std::string RemoveDesktopEntry(const DesktopEntry& entry, const std::string& dataFolder, int& removed);

// After the launcher's folder moved, its id changed and its installed entry
// names a program that is gone. This finds that entry among the brand's
// (`<brandApplicationId>-XXXXXXXX.desktop`, one scan of the folder) and moves
// it to `entry`'s id, pointing at `entry`'s program and folder, its icons
// with it. It acts only when `entry` has no entry of its own yet and exactly
// one entry of the brand was written by a launcher of the same file name
// that no longer exists. Sets `movedFrom` to the old entry's path when it
// moved one. The empty text when it moved one or had nothing to do, else
// what failed (and then nothing changed).
std::string FollowMovedDesktopEntry(const DesktopEntry& entry, std::string_view brandApplicationId,
                                    const std::string& dataFolder, std::string& movedFrom);

}  // namespace platform::linux_os
