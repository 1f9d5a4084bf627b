// The game client's realm list file: four "set" lines that point the client
// at the server, written into the client's locale folder under "Data".
#pragma once

#include <string>

namespace launcher {

// "eu" for enGB, "us" for enUS (letter case ignored), else empty.
std::string PortalForLocale(const std::string& localeFolderName);

// The file's bytes: four lines, each ending in CR LF. A value is written up
// to its first CR, LF or NUL, so the file never holds more than its lines.
std::string RealmListBytes(const std::string& realmListHost, const std::string& portal);

// Finds the locale folder: the last visible folder the enumeration of the
// current directory returns (hidden, system and volume-label entries are
// passed over), or empty.
std::string FindLocaleFolder();

struct RealmListTarget {
    std::string path;
    std::string portal;
};

// Makes the Data folder current, finds the locale folder, makes the launcher
// folder current (where it stays) and works out where the file goes and for
// which portal.
RealmListTarget LocateRealmList(const std::string& launcherFolder, const std::string& dataFolder);

// Writes the file. Throws forms::EInOutError, whose message names the file,
// when it cannot be written; the old file then stays as it was.
void WriteRealmList(const RealmListTarget& target, const std::string& realmListHost);

}  // namespace launcher
