// Which paths a patch list may name: only plain names inside the game
// folder, which mean the same file on Windows and on Linux.
//
// A signed list is still refused as a whole when one path breaks a rule:
// a key can leak, and a path is the one thing in the list that could reach
// beyond the game. Each rule shuts out one way out of the folder or one way
// for two names to reach one file:
//   - relative, "/" between the parts, no empty part, no "." or "..";
//   - no "\" (a separator on Windows), ":" (drive letters, alternate
//     streams), the other characters Windows forbids in names, or control
//     characters; the path is well-formed UTF-8;
//   - no part ending in a dot or a blank (Windows drops them, so "a." is "a");
//   - no Windows device name (CON, PRN, AUX, NUL, COM1-9, LPT1-9, also with
//     an extension or a superscript digit, in any letter case);
//   - not one of the launcher's own files of the game folder (its state,
//     its journal, its staging folder);
//   - no two paths of one list that differ only in letter case, nor a file
//     and a folder of the same name, nor a path both to install and to
//     delete.
// A path through a symbolic link that leads outside is found on the disk at
// install time (PatchDisk::LeadsOutside).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace patches {

enum class PathProblem {
    None,
    Empty,
    Absolute,         // starts with "/"
    Backslash,        // "\" anywhere
    DriveOrStream,    // ":" anywhere ("C:", "a:stream")
    ForbiddenChar,    // < > " | ? * or a control character
    NotUtf8,
    EmptyPart,        // "a//b", a trailing "/"
    DotPart,          // "." or ".." as a part
    TrailingDotOrBlank,
    DeviceName,       // CON, NUL, COM1, ...
    LauncherFile,     // the launcher's own state, journal or staging folder
    TooLong,
    Duplicate,        // the same path twice in one list
    CaseTwin,         // two paths that differ only in letter case
    FileAndFolder,    // a file that is also the folder of another path
    InstallAndDelete, // listed to install and to delete
};

struct PathVerdict {
    PathProblem problem = PathProblem::None;
    std::string path;   // the offending path
    std::string other;  // for the problems between two paths: the other one
    bool Ok() const { return problem == PathProblem::None; }
};

// The rules that concern one path alone.
PathProblem CheckPath(std::string_view path);

// All rules, over the paths to install and the paths to delete of one list;
// the first problem found.
PathVerdict CheckPaths(const std::vector<std::string>& install, const std::vector<std::string>& remove);

// One line for the player: what is wrong with which path.
std::string DescribePathProblem(const PathVerdict& verdict);

// The key under which Windows takes two names for the same: letters folded
// to one case (Latin, Greek and Cyrillic, where the game's locales are
// written), everything else as it stands.
std::string CaseFoldKey(std::string_view path);

}  // namespace patches
