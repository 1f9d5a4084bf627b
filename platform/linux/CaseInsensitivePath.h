// Finding the files of a game folder that was copied from Windows.
//
// Windows finds "Wow.exe", "Data", the settings file and "realmlist.wtf"
// whatever their letter case, and game folders copied from there often hold
// "WoW.exe" or "data". Linux file systems tell the cases apart, so a path
// that does not exist as written is looked up again component by component.
#pragma once

#include <string>

namespace platform::linux_os {

// `path` itself when it exists as written. Otherwise each component that is
// missing as written is replaced by the first entry of its folder (in the
// folder's own order) with the same name when ASCII letter case is ignored.
// '\' counts as a folder separator too, and runs of separators as one.
// From the first component that has no match on, the rest of the path is
// kept as written, so a file that is still to be created keeps its name
// inside the folders that were found.
std::string ResolvePathIgnoringCase(const std::string& path);

// True when the two names are equal once 'a'..'z' are taken as 'A'..'Z'.
bool SameNameIgnoringCase(const char* a, const std::string& b);

}  // namespace platform::linux_os
