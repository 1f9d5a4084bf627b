/*
 * Checks the paths a patch list names, one at a time and against each other, and builds the
 * case-folded keys used to compare them. CheckPath first scans the bytes as UTF-8 for forbidden
 * characters, then splits at "/" and tests each part. CheckPaths runs CheckPath over the install
 * and delete lists, then compares their folded keys for duplicates, case twins, files that are
 * also folders, and paths both installed and deleted. Each check returns the first problem it
 * meets, and DescribePathProblem turns a verdict into one line for the player.
 */
#include "launcher/patches/PatchPaths.h"

#include <map>
#include <set>

#include "launcher/patches/PatchFolderNames.h"
#include "platform/common/AsciiCase.h"
#include "platform/common/Utf8.h"

namespace patches {

namespace {

// Far below what any system allows, far above any name of the game's.
constexpr std::size_t kMaxPathBytes = 1024;
constexpr std::size_t kMaxPartBytes = 255;

// Splits at every "/" and keeps empty parts: "a/b" gives "a" and "b", while "a//b" and "a/" each
// give an empty part, which CheckPath refuses. The views point into the caller's text, and at
// least one part is always returned.
std::vector<std::string_view> Parts(std::string_view path)
{
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t slash = path.find('/');
        parts.push_back(path.substr(0, slash));
        if (slash == std::string_view::npos) return parts;
        path.remove_prefix(slash + 1);
    }
}

// Windows takes a device name with any extension as the device ("nul.txt",
// "COM1.tar.gz"), blanks before the dot dropped, in any letter case; the
// superscript digits count as digits there.
bool IsDeviceName(std::string_view part)
{
    // Only the text before the first dot counts, so "COM1.tar.gz" is tested as "COM1".
    std::string_view base = part.substr(0, part.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    const std::string upper = platform::ascii::ToUpper(std::string(base));
    for (const char* name : {"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"})
        if (upper == name) return true;
    // Apart from the reserved words, a device name needs COM or LPT followed by at least one more
    // byte; "COM" alone is no device.
    if (upper.size() < 4 || (upper.compare(0, 3, "COM") != 0 && upper.compare(0, 3, "LPT") != 0)) return false;
    const std::string_view digit = std::string_view(upper).substr(3);
    // A single ASCII digit must be 1 to 9, so "COM0" and "LPT0" pass.
    if (digit.size() == 1) return digit[0] >= '1' && digit[0] <= '9';
    // U+00B9, U+00B2, U+00B3 in UTF-8.
    return digit == "\xC2\xB9" || digit == "\xC2\xB2" || digit == "\xC2\xB3";
}

bool IsLauncherFile(std::string_view firstPart)
{
    // Compared through CaseFoldKey, so the launcher's names are refused in any letter case. Only
    // the first part is tested, so the same name inside a subfolder is allowed.
    for (std::string_view own : {kStateFile, kJournalFile, kStagingFolder, kLauncherStateFile, kHandoverMarker})
        if (CaseFoldKey(firstPart) == CaseFoldKey(own)) return true;
    return false;
}

// Maps a code point to its small letter within the ranges below and returns any other unchanged.
// For example, U+0041 gives U+0061, U+0100 gives U+0101, and U+0139 gives U+013A.
char32_t FoldCase(char32_t c)
{
    if (c < 0x80) return (c >= U'A' && c <= U'Z') ? c + 0x20 : c;
    // Latin-1 capitals, but for the multiplication sign.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 0x20;
    // The small letter of U+0178 lies outside its block, at U+00FF.
    if (c == 0x178) return 0xFF;
    // Latin Extended-A: capitals and small letters in pairs, the capital
    // first, but for two runs where the small letter comes first.
    if (c >= 0x100 && c <= 0x17F && c != 0x130 && c != 0x131 && c != 0x138 && c != 0x149 && c != 0x17F) {
        // Within U+0139..U+0148 and U+0179..U+017E the capitals are at odd code points, elsewhere
        // in the block at even ones; the excluded points are left as they are.
        const bool oddCapitals = (c >= 0x139 && c <= 0x148) || (c >= 0x179 && c <= 0x17E);
        if (oddCapitals) return (c % 2 == 1) ? c + 1 : c;
        return (c % 2 == 0) ? c + 1 : c;
    }
    // Greek: the capitals with and without tonos, final sigma as sigma.
    if (c >= 0x391 && c <= 0x3AB && c != 0x3A2) return c + 0x20;
    if (c == 0x386) return 0x3AC;
    // U+0388..U+038A fold to U+03AD..U+03AF.
    if (c >= 0x388 && c <= 0x38A) return c + 0x25;
    if (c == 0x38C) return 0x3CC;
    if (c == 0x38E || c == 0x38F) return c + 0x3F;
    // Final sigma folds to sigma, so two names that differ only in it share a key.
    if (c == 0x3C2) return 0x3C3;
    // Cyrillic: Ѐ..Џ, А..Я, and the pairs of the extended letters.
    if (c >= 0x400 && c <= 0x40F) return c + 0x50;
    if (c >= 0x410 && c <= 0x42F) return c + 0x20;
    // In these ranges each capital is even and its small letter follows it.
    if (((c >= 0x460 && c <= 0x481) || (c >= 0x48A && c <= 0x4BF) || (c >= 0x4D0 && c <= 0x52F)) && c % 2 == 0)
        return c + 1;
    // Here the capitals are odd, so U+04C1 folds to U+04C2.
    if (c >= 0x4C1 && c <= 0x4CE && c % 2 == 1) return c + 1;
    return c;
}

}  // namespace

// Decodes one code point at a time and appends its folded form. A byte that does not start a valid
// UTF-8 sequence is copied as it stands and the scan moves on by one byte, so any input yields a
// key.
std::string CaseFoldKey(std::string_view path)
{
    std::string key;
    key.reserve(path.size());
    for (std::size_t at = 0; at < path.size();) {
        char32_t c = 0;
        const std::size_t used = platform::utf8::DecodeOne(path.substr(at), c);
        if (used == 0) {
            key += path[at++];
            continue;
        }
        platform::utf8::Append(key, FoldCase(c));
        at += used;
    }
    return key;
}

// The tests run in a fixed order and the first failure names the problem. So "/a" is Absolute
// rather than EmptyPart, and a bad character is reported before any part is split.
PathProblem CheckPath(std::string_view path)
{
    if (path.empty()) return PathProblem::Empty;
    // Counted in bytes, not characters.
    if (path.size() > kMaxPathBytes) return PathProblem::TooLong;
    if (path.front() == '/') return PathProblem::Absolute;
    for (std::size_t at = 0; at < path.size();) {
        char32_t c = 0;
        const std::size_t used = platform::utf8::DecodeOne(path.substr(at), c);
        // Unlike CaseFoldKey, a byte that does not decode ends the check here.
        if (used == 0) return PathProblem::NotUtf8;
        at += used;
        if (c == U'\\') return PathProblem::Backslash;
        if (c == U':') return PathProblem::DriveOrStream;
        // Besides the characters Windows forbids, this refuses the C0 controls, DEL and the C1
        // controls U+0080..U+009F.
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0) || c == U'<' || c == U'>' || c == U'"' || c == U'|' ||
            c == U'?' || c == U'*')
            return PathProblem::ForbiddenChar;
    }
    const std::vector<std::string_view> parts = Parts(path);
    for (std::string_view part : parts) {
        if (part.empty()) return PathProblem::EmptyPart;
        if (part == "." || part == "..") return PathProblem::DotPart;
        if (part.size() > kMaxPartBytes) return PathProblem::TooLong;
        // Tested after the "." and ".." test, so those two parts are reported as DotPart.
        if (part.back() == '.' || part.back() == ' ') return PathProblem::TrailingDotOrBlank;
        if (IsDeviceName(part)) return PathProblem::DeviceName;
    }
    // parts is never empty here, because Parts always returns at least one entry.
    if (IsLauncherFile(parts.front())) return PathProblem::LauncherFile;
    return PathProblem::None;
}

// CheckPath runs over every install path and then every delete path before any comparison. The key
// tests below therefore only see paths that passed on their own.
PathVerdict CheckPaths(const std::vector<std::string>& install, const std::vector<std::string>& remove)
{
    for (const auto* list : {&install, &remove})
        for (const std::string& path : *list)
            if (const PathProblem problem = CheckPath(path); problem != PathProblem::None) return {problem, path, {}};

    // Each installed file by its folded name, and every folder above one.
    std::map<std::string, std::string> files;
    std::map<std::string, std::string> folders;
    for (const std::string& path : install) {
        const std::string key = CaseFoldKey(path);
        // Two install paths with one folded key are a Duplicate when spelled alike and a CaseTwin
        // otherwise; the earlier path is reported as the other.
        if (const auto found = files.find(key); found != files.end())
            return {found->second == path ? PathProblem::Duplicate : PathProblem::CaseTwin, path, found->second};
        files.emplace(key, path);
        // Every prefix ending before a "/" is recorded as a folder, and emplace keeps the first
        // path's spelling. For "Data/Sub/a.MPQ" the keys are "data" and "data/sub".
        for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
            folders.emplace(key.substr(0, slash), path.substr(0, slash));
    }
    // This runs only after all installs are recorded, so a file is caught whether it is listed
    // before or after a path that uses it as a folder.
    for (const auto& [key, path] : files)
        if (const auto found = folders.find(key); found != folders.end())
            return {PathProblem::FileAndFolder, path, found->second};
    // A delete path clashes with an install when their folded keys match, so "data/A" against
    // "Data/a" counts too.
    for (const std::string& path : remove)
        if (const auto found = files.find(CaseFoldKey(path)); found != files.end())
            return {PathProblem::InstallAndDelete, path, found->second};
    return {};
}

// For Empty, NotUtf8 and TooLong the line names no path.
std::string DescribePathProblem(const PathVerdict& verdict)
{
    const std::string quoted = "'" + verdict.path + "'";
    const std::string other = "'" + verdict.other + "'";
    switch (verdict.problem) {
    case PathProblem::None: return {};
    case PathProblem::Empty: return "an empty path";
    case PathProblem::Absolute: return quoted + " is an absolute path";
    case PathProblem::Backslash: return quoted + " holds a backslash";
    case PathProblem::DriveOrStream: return quoted + " names a drive or a stream (':')";
    case PathProblem::ForbiddenChar: return quoted + " holds a character Windows forbids in file names";
    case PathProblem::NotUtf8: return "a path is not UTF-8";
    case PathProblem::EmptyPart: return quoted + " has an empty part";
    case PathProblem::DotPart: return quoted + " has a '.' or '..' part";
    case PathProblem::TrailingDotOrBlank: return quoted + " has a part ending in a dot or a blank";
    case PathProblem::DeviceName: return quoted + " names a Windows device";
    case PathProblem::LauncherFile: return quoted + " names the launcher's own files";
    case PathProblem::TooLong: return "a path is too long";
    case PathProblem::Duplicate: return quoted + " is listed twice";
    case PathProblem::CaseTwin: return quoted + " and " + other + " differ only in letter case";
    case PathProblem::FileAndFolder: return quoted + " is a file and also the folder of " + other;
    case PathProblem::InstallAndDelete: return quoted + " is listed both to install and to delete";
    }
    return {};
}

}  // namespace patches
