/*
 * These tests cover CheckPath, which judges one path the launcher may write or delete inside the
 * game folder, and CheckPaths, which judges a whole install list and delete list for paths that
 * would meet on one file. Each refused path expects one PathProblem, so a path with several faults
 * shows which fault is reported. The last test pins the exact wording of DescribePathProblem.
 */
#include "launcher/patches/PatchPaths.h"

#include <gtest/gtest.h>

namespace patches {
namespace {

TEST(PatchPaths, NamesOfTheGameAreAccepted)
{
    // These names come close to refusals without being ones: a leading dot, ".." inside a name,
    // device-name prefixes such as CONSOLE, COM10 and LPT0, and a file that only begins with the
    // launcher's name.
    for (const char* path : {
             "Data/patch-4.MPQ",
             "Data/enGB/patch-enGB-4.MPQ",
             "Interface/AddOns/My AddOn/My AddOn.toc",
             "Data/ruRU/\xD0\xBF\xD0\xB0\xD1\x82\xD1\x87.MPQ",  // патч.MPQ
             "Data/koKR/\xED\x8C\xA8\xEC\xB9\x98.MPQ",          // 패치.MPQ
             "Wow.exe",
             ".hidden",
             "a..b",
             "CONSOLE.txt",
             "COM10",
             "LPT0.txt",
             "Launcher.patches.txt",
         })
        EXPECT_EQ(CheckPath(path), PathProblem::None) << path;
}

TEST(PatchPaths, EachWayOutOfTheFolderIsRefused)
{
    // Where a path has several faults, the expectation shows which wins. Backslash paths report
    // Backslash, not DotPart, and "//server" is Absolute, not EmptyPart. Device names match in any
    // case, with any extension, with a blank before the dot, as a folder, or with a superscript
    // digit. Launcher files match in any case. The 300-letter name is only 305 bytes in all, so
    // single parts have a limit of their own below the 2000-byte whole.
    const struct {
        std::string path;
        PathProblem problem;
    } cases[] = {
        {"", PathProblem::Empty},
        {"/etc/passwd", PathProblem::Absolute},
        {"//server/share/x", PathProblem::Absolute},
        {"../Wow.exe", PathProblem::DotPart},
        {"Data/../../x", PathProblem::DotPart},
        {"Data/..", PathProblem::DotPart},
        {"./Wow.exe", PathProblem::DotPart},
        {"Data/./x", PathProblem::DotPart},
        {"Data\\..\\..\\x", PathProblem::Backslash},
        {"Data\\patch.MPQ", PathProblem::Backslash},
        {"C:/Windows/x.dll", PathProblem::DriveOrStream},
        {"C:x", PathProblem::DriveOrStream},
        {"Data/patch.MPQ:stream", PathProblem::DriveOrStream},
        {"Data//patch.MPQ", PathProblem::EmptyPart},
        {"Data/", PathProblem::EmptyPart},
        {"Data/patch.MPQ.", PathProblem::TrailingDotOrBlank},
        {"Data /patch.MPQ", PathProblem::TrailingDotOrBlank},
        {"Data/patch.MPQ ", PathProblem::TrailingDotOrBlank},
        {"Data/a?b", PathProblem::ForbiddenChar},
        {"Data/a*b", PathProblem::ForbiddenChar},
        {"Data/a<b", PathProblem::ForbiddenChar},
        {"Data/a|b", PathProblem::ForbiddenChar},
        {"Data/a\"b", PathProblem::ForbiddenChar},
        {std::string("Data/a\0b", 8), PathProblem::ForbiddenChar},
        {"Data/a\nb", PathProblem::ForbiddenChar},
        {"Data/a\xC2\x85" "b", PathProblem::ForbiddenChar},  // U+0085, a C1 control
        {"Data/\xFF\xFE", PathProblem::NotUtf8},
        {"Data/\xC0\xAF", PathProblem::NotUtf8},  // an overlong "/"
        {"CON", PathProblem::DeviceName},
        {"Data/con", PathProblem::DeviceName},
        {"Data/NUL.MPQ", PathProblem::DeviceName},
        {"Data/nul.tar.gz", PathProblem::DeviceName},
        {"Data/Aux .txt", PathProblem::DeviceName},
        {"prn/x", PathProblem::DeviceName},
        {"Data/COM1", PathProblem::DeviceName},
        {"Data/com9.log", PathProblem::DeviceName},
        {"Data/LPT3.txt", PathProblem::DeviceName},
        {"Data/COM\xC2\xB9", PathProblem::DeviceName},  // COM¹
        {"CONIN$", PathProblem::DeviceName},
        {"Launcher.patches", PathProblem::LauncherFile},
        {"launcher.PATCHES-journal", PathProblem::LauncherFile},
        {"Launcher.patches-staging/0123", PathProblem::LauncherFile},
        {std::string(2000, 'a'), PathProblem::TooLong},
        {"Data/" + std::string(300, 'a'), PathProblem::TooLong},
    };
    // Each path is judged alone here; clashes between paths are the next test's concern.
    for (const auto& c : cases) EXPECT_EQ(CheckPath(c.path), c.problem) << c.path;
}

TEST(PatchPaths, TwoPathsForOneFileAreRefused)
{
    // Case folding reaches beyond ASCII: Greek capital sigma and final sigma count as twins. A
    // file clashing with a folder and an install clashing with a delete are both also found by
    // case. A bad single path in either list is reported with its CheckPath problem.
    const struct {
        const char* what;
        std::vector<std::string> install;
        std::vector<std::string> remove;
        PathProblem problem;
    } cases[] = {
        {"distinct files", {"Data/a.MPQ", "Data/b.MPQ", "Data/enGB/a.MPQ"}, {"Data/c.MPQ"}, PathProblem::None},
        {"the same path twice", {"Data/a.MPQ", "Data/a.MPQ"}, {}, PathProblem::Duplicate},
        {"letter case, ASCII", {"Data/patch-4.MPQ", "data/PATCH-4.mpq"}, {}, PathProblem::CaseTwin},
        {"letter case, Latin-1", {"Data/\xC3\x89t\xC3\xA9", "Data/\xC3\xA9t\xC3\xA9"}, {}, PathProblem::CaseTwin},
        {"letter case, Cyrillic", {"Data/\xD0\x9F", "Data/\xD0\xBF"}, {}, PathProblem::CaseTwin},  // П п
        {"letter case, Greek", {"Data/\xCE\xA3", "Data/\xCF\x82"}, {}, PathProblem::CaseTwin},     // Σ ς
        {"a file that is a folder", {"Data/enGB", "Data/enGB/patch.MPQ"}, {}, PathProblem::FileAndFolder},
        {"a file that is a folder, by case", {"data/engb", "Data/enGB/patch.MPQ"}, {}, PathProblem::FileAndFolder},
        {"installed and deleted", {"Data/a.MPQ"}, {"Data/a.MPQ"}, PathProblem::InstallAndDelete},
        {"installed and deleted, by case", {"Data/a.MPQ"}, {"DATA/A.mpq"}, PathProblem::InstallAndDelete},
        {"a bad path to delete", {"Data/a.MPQ"}, {"../x"}, PathProblem::DotPart},
        {"a bad path among many", {"Data/a.MPQ", "Data/b.MPQ", "C:/x"}, {}, PathProblem::DriveOrStream},
    };
    for (const auto& c : cases) {
        const PathVerdict verdict = CheckPaths(c.install, c.remove);
        EXPECT_EQ(verdict.problem, c.problem) << c.what;
        // Only refusals need a message; a verdict of None is not described.
        if (c.problem != PathProblem::None) {
            EXPECT_FALSE(DescribePathProblem(verdict).empty()) << c.what;
        }
    }
}

TEST(PatchPaths, TheMessageNamesBothPaths)
{
    const PathVerdict verdict = CheckPaths({"Data/patch-4.MPQ", "data/PATCH-4.mpq"}, {});
    // The message names the later path first, then the earlier one it clashes with.
    EXPECT_EQ(DescribePathProblem(verdict), "'data/PATCH-4.mpq' and 'Data/patch-4.MPQ' differ only in letter case");
}

}  // namespace
}  // namespace patches
