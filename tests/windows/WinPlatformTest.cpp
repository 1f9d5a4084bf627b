// The Win32 platform layer against the real system calls (run under Wine on
// the build machine).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/windows/WinAtomicFile.h"
#include "platform/windows/WinPlatform.h"
#include "tests/windows/TempFolder.h"

namespace {

using platform::windows::WinAtomicFile;
using platform::windows::WinPlatform;
using tolv::wintest::TempFolder;

// Keeps everything up to and including the last backslash, so "C:\a\b.exe" gives "C:\a\". A path
// with no backslash gives the empty string, because npos + 1 wraps round to 0.
std::string FolderOf(const std::string& path) { return path.substr(0, path.find_last_of('\\') + 1); }

// The stand-in game is built beside the test program.
std::string WowStubPath()
{
    // The folder comes from this test program's own module path, so the game program must be built
    // into the same folder as the tests.
    WinPlatform system;
    return FolderOf(system.ModuleFileName()) + "WowStub.exe";
}

// Raw Win32 attributes through the wide API, so UTF-8 names outside the ANSI page still resolve. A
// missing path gives INVALID_FILE_ATTRIBUTES, unlike WinPlatform::AttributesOf, which gives an
// empty optional.
DWORD AttributesOf(const std::string& path) { return ::GetFileAttributesW(TempFolder::Wide(path).c_str()); }

// Restores the process's current directory after a test that changes it.
class CurrentDirectoryGuard {
public:
    // The directory is captured when the guard is made and set back in its destructor. The result
    // of SetCurrentDirectoryW is not checked, so a failed restore goes unnoticed.
    CurrentDirectoryGuard() : saved_(WinPlatform().CurrentDirectory()) {}
    ~CurrentDirectoryGuard() { ::SetCurrentDirectoryW(TempFolder::Wide(saved_).c_str()); }

private:
    // UTF-8 path as WinPlatform reports it, widened again only when it is restored.
    std::string saved_;
};

// Declared ahead of its definition in the processes section because the wide-name test below
// already waits on the game's report.
std::string AwaitReport(const std::string& path);

// --- Paths and lookups -------------------------------------------------------

TEST(WinPlatformPaths, ModuleFileNameIsTheFullPathOfThisProgram)
{
    WinPlatform system;
    const std::string path = system.ModuleFileName();
    // The size check comes first so that indexing path[1] and taking the suffix cannot run past a
    // short result.
    ASSERT_GE(path.size(), 3u);
    // A drive letter followed by a colon shows the path is absolute, not relative to the current
    // directory.
    EXPECT_EQ(path[1], ':');
    EXPECT_EQ(path.substr(path.size() - std::strlen("WinPlatformTests.exe")), "WinPlatformTests.exe");
    // The program's own path must resolve through FindEntry, tying ModuleFileName's form to the
    // lookups.
    EXPECT_TRUE(system.FindEntry(path).has_value());
}

TEST(WinPlatformPaths, FolderSeparatorsAreBackslashAndColon)
{
    WinPlatform system;
    // Colon counts as a separator beside backslash, while forward slash does not, even though
    // ReplaceFileContent accepts forward slashes in its paths.
    EXPECT_TRUE(system.IsFolderSeparator('\\'));
    EXPECT_TRUE(system.IsFolderSeparator(':'));
    EXPECT_FALSE(system.IsFolderSeparator('/'));
    EXPECT_FALSE(system.IsFolderSeparator('a'));
}

TEST(WinPlatformLookups, FindEntryAndAttributesTellFilesFromFolders)
{
    TempFolder folder;
    // One file and one folder are created, so that both the hits and the misses below are real.
    TempFolder::Write(folder / "Wow.exe", "MZ");
    ::CreateDirectoryA((folder / "Data").c_str(), nullptr);
    WinPlatform system;

    // Each case names an entry under the temporary folder, whether both lookups should find it,
    // and whether it should carry faDirectory.
    struct Case {
        const char* name;
        bool exists;
        bool directory;
    } cases[] = {
        {"Wow.exe", true, false},
        {"Data", true, true},
        {"Missing.exe", false, false},
        {"Data\\nothing", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // FindEntry and AttributesOf both return optional attribute flags in the launcher's own
        // bit set. Each must agree with the other on every case.
        const auto found = system.FindEntry(folder / c.name);
        const auto attributes = system.AttributesOf(folder / c.name);
        ASSERT_EQ(found.has_value(), c.exists);
        ASSERT_EQ(attributes.has_value(), c.exists);
        // Missing entries stop here, because dereferencing an empty optional in the flag checks
        // would be undefined.
        if (!c.exists) continue;
        EXPECT_EQ((*found & platform::faDirectory) != 0, c.directory);
        EXPECT_EQ((*attributes & platform::faDirectory) != 0, c.directory);
    }
}

TEST(WinPlatformLookups, ListingTheCurrentDirectoryGivesNamesAndAttributes)
{
    // The guard is made first, because ListCurrentDirectory takes no path and the test has to move
    // into the temporary folder.
    CurrentDirectoryGuard restore;
    TempFolder folder;
    ::CreateDirectoryA((folder / "enGB").c_str(), nullptr);
    ::CreateDirectoryA((folder / "Hidden").c_str(), nullptr);
    ::SetFileAttributesA((folder / "Hidden").c_str(), FILE_ATTRIBUTE_HIDDEN);
    TempFolder::Write(folder / "patch.mpq", "x");
    // The hidden attribute is set on the folder after it is made, so the listing must carry
    // faHidden from the system's attributes rather than from the name.
    WinPlatform system;

    ASSERT_TRUE(system.ChangeDirectory(folder.Path()));
    // Entries carry a name and the launcher's attribute flags.
    const auto entries = system.ListCurrentDirectory();

    // A name that is not listed records a failure and yields 0, so the check that follows fails as
    // well instead of passing on garbage.
    auto attributesOf = [&](const std::string& name) -> std::uint32_t {
        for (const auto& entry : entries)
            if (entry.name == name) return entry.attributes;
        ADD_FAILURE() << name << " not listed";
        return 0;
    };
    EXPECT_TRUE(attributesOf("enGB") & platform::faDirectory);
    EXPECT_TRUE(attributesOf("Hidden") & platform::faHidden);
    EXPECT_FALSE(attributesOf("patch.mpq") & platform::faDirectory);
}

TEST(WinPlatformLookups, ChangeDirectoryAcceptsATrailingBackslashAndRefusesMissingFolders)
{
    CurrentDirectoryGuard restore;
    TempFolder folder;
    WinPlatform system;

    // The trailing backslash must be accepted. CurrentDirectory gives the folder back without it,
    // which the case-insensitive comparison checks.
    ASSERT_TRUE(system.ChangeDirectory(folder.Path() + "\\"));
    EXPECT_EQ(_stricmp(system.CurrentDirectory().c_str(), folder.Path().c_str()), 0);
    // A refused change must leave the current directory where it was, as the second comparison
    // shows.
    EXPECT_FALSE(system.ChangeDirectory(folder / "missing"));
    EXPECT_EQ(_stricmp(system.CurrentDirectory().c_str(), folder.Path().c_str()), 0);
}

// --- Profile reading ---------------------------------------------------------

TEST(WinPlatformProfile, ReadsValuesWithTheProfileRules)
{
    TempFolder folder;
    // The file uses CRLF line ends. It has an empty value, a lower-case key, double and single
    // quoted values, a 3000-character value, and a key that appears only in a second section.
    const std::string ini = folder / "Launcher.ini";
    TempFolder::Write(ini,
                      "[Options]\r\n"
                      "LauncherTitle=My Server\r\n"
                      "RealmListURL=\r\n"
                      "launcherurl=http://example.test/news\r\n"
                      "OptionsURL=\"quoted value\"\r\n"
                      "RealmURL='single quoted'\r\n"
                      "Long=" +
                          std::string(3000, 'x') +
                          "\r\n"
                          "[Other]\r\n"
                          "SupportURL=elsewhere\r\n");
    // ReadProfileString takes the section, the key, the fallback and the file, in that order.
    WinPlatform system;

    struct Case {
        const char* section;
        const char* key;
        std::string expected;
    } cases[] = {
        {"Options", "LauncherTitle", "My Server"},
        {"Options", "RealmListURL", ""},                         // present but empty: not the fallback
        {"Options", "LauncherURL", "http://example.test/news"},  // key case does not matter
        {"OPTIONS", "LauncherTitle", "My Server"},               // nor the section's
        {"Options", "OptionsURL", "quoted value"},
        {"Options", "RealmURL", "single quoted"},
        {"Options", "SupportURL", "fallback"},  // only in another section
        {"Missing", "LauncherTitle", "fallback"},
        {"Options", "Long", std::string(2047, 'x')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(system.ReadProfileString(c.section, c.key, "fallback", ini), c.expected);
    }
    // A file that does not exist gives the fallback, just as a missing key does.
    EXPECT_EQ(system.ReadProfileString("Options", "LauncherTitle", "fallback", folder / "None.ini"), "fallback");
}

// The launcher's texts are UTF-8 on Windows as elsewhere: a file's UTF-8
// stays, whatever the ANSI code page holds, a byte that is no UTF-8 is the
// page's character it always was (here 1252 or 1254, where E9 is "é"), and
// the launcher's own fallback is never converted.
TEST(WinPlatformProfile, GivesTheFilesCharactersInUtf8)
{
    // The expectations for the lone high byte hold only in these two code pages, so any other page
    // skips the test rather than fails.
    if (::GetACP() != 1252 && ::GetACP() != 1254) GTEST_SKIP() << "code page " << ::GetACP();
    TempFolder folder;
    const std::string body =
        "[Options]\r\nUtf8=caf\xC3\xA9\r\nAnsi=caf\xE9\r\nMixed=\xE9t\xC3\xA9\r\n"
        "Beyond=\xE6\x97\xA5!\r\n";
    const std::string plain = folder / "Plain.ini";
    const std::string marked = folder / "Marked.ini";
    TempFolder::Write(plain, body);
    // Same body with the UTF-8 byte order mark in front, which switches the reading to strict
    // UTF-8.
    TempFolder::Write(marked, "\xEF\xBB\xBF" + body);
    WinPlatform system;

    // A file with the mark is UTF-8 throughout: a lone E9 there is no
    // character (U+FFFD).
    struct Case {
        const char* key;
        // Expected result from the file without the mark, where a byte that is not UTF-8 is read
        // in the code page.
        std::string plain;
        // Expected result from the marked file, where such a byte becomes the replacement
        // character.
        std::string marked;
    } cases[] = {
        {"Utf8", "caf\xC3\xA9", "caf\xC3\xA9"},
        {"Ansi", "caf\xC3\xA9", "caf\xEF\xBF\xBD"},
        {"Mixed", "\xC3\xA9t\xC3\xA9", "\xEF\xBF\xBDt\xC3\xA9"},
        {"Beyond", "\xE6\x97\xA5!", "\xE6\x97\xA5!"},
        {"Missing", "fall\xC3\xA9", "fall\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The fallback is passed already in UTF-8 and must come back byte for byte from both
        // files.
        EXPECT_EQ(system.ReadProfileString("Options", c.key, "fall\xC3\xA9", plain), c.plain);
        EXPECT_EQ(system.ReadProfileString("Options", c.key, "fall\xC3\xA9", marked), c.marked);
    }
}

// A file saved in the ANSI code page reads in that page. Each run of bytes
// that are not UTF-8 is decoded whole: in the double-byte page 932 a
// character's second byte may be ASCII ("ゲ" is 83 51, "Q" the second), which
// a byte-by-byte reading would tear apart. Runs between UTF-8 stay apart.
TEST(WinPlatformProfile, TextsInACodePageBecomeUtf8RunByRun)
{
    using platform::windows::Utf8FromMixedText;
    // Each case is raw bytes, the code page to read them in, and the UTF-8 expected from
    // Utf8FromMixedText.
    struct Case {
        UINT codePage;
        std::string bytes;
        std::string utf8;
    } cases[] = {
        {1252, "Caf\xE9 \x80", "Caf\xC3\xA9 \xE2\x82\xAC"},
        {1251, "\xC8\xE3\xF0\xFB\\WoW", "\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\\WoW"},             // Игры\WoW
        {1254, "Oyunlar \xDE\xFCkr\xFC", "Oyunlar \xC5\x9E\xC3\xBCkr\xC3\xBC"},               // Şükrü
        {932, "\x83\x51\x81\x5B\x83\x80\\WoW", "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0\\WoW"},  // ゲーム\WoW
        // UTF-8 beside a byte of the page: each read as what it is.
        {1254, "\xC5\x9E=\xDE", "\xC5\x9E=\xC5\x9E"},
        {932, "\xE3\x82\xB2\x83\x80", "\xE3\x82\xB2\xE3\x83\xA0"},
        {1252, "plain ASCII", "plain ASCII"},
        {1252, "", ""},
    };
    // The cases cover single-byte pages, a double-byte page whose second byte is ASCII, valid
    // UTF-8 beside a page byte, plain ASCII, and empty input, which must give empty output.
    for (const Case& c : cases)
        EXPECT_EQ(Utf8FromMixedText(c.bytes, c.codePage), c.utf8) << c.codePage << " " << c.bytes;
}

// --- Folder names outside the ANSI code page ------------------------------------

// Folders named in Cyrillic, Turkish and Japanese: the unit tests run under
// code page 1252, which holds none of these names whole.
const char* const kForeignFolders[] = {"\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B",       // Игры
                                       "Oyunlar \xC5\x9E\xC3\xBCkr\xC3\xBC",     // Oyunlar Şükrü
                                       "\xE3\x82\xB2\xE3\x83\xBC\xE3\x83\xA0"};  // ゲーム

// Every operation of the launcher on a game folder of such a name: lookups,
// the current directory, its listing, the settings, the realm list, the
// version, the game's start and a named object.
TEST(WinPlatformWideNames, EveryOperationWorksInAFolderOfAnyName)
{
    // The guard and the temporary folder live inside the loop, so each name gets its own tree and
    // the current directory is restored after every pass.
    for (const char* name : kForeignFolders) {
        SCOPED_TRACE(name);
        CurrentDirectoryGuard restore;
        TempFolder folder;
        // Layout is <name>\WoW\Data\enGB, with the game program and Launcher.ini in WoW.
        const std::string game = folder / name + "\\WoW";
        ASSERT_TRUE(TempFolder::MakeFolder(folder / name));
        ASSERT_TRUE(TempFolder::MakeFolder(game));
        ASSERT_TRUE(TempFolder::MakeFolder(game + "\\Data"));
        ASSERT_TRUE(TempFolder::MakeFolder(game + "\\Data\\enGB"));
        const std::string exe = game + "\\Wow.exe";
        // The wide call is needed because these names cannot pass through the ANSI functions under
        // code page 1252.
        ASSERT_TRUE(::CopyFileW(TempFolder::Wide(WowStubPath()).c_str(), TempFolder::Wide(exe).c_str(), FALSE));
        // The title is the folder's own name, so reading it back checks that the profile reader
        // returns UTF-8 unchanged.
        TempFolder::Write(game + "\\Launcher.ini", std::string("[Options]\r\nLauncherTitle=") + name + "\r\n");
        WinPlatform system;

        const auto found = system.FindEntry(exe);
        ASSERT_TRUE(found.has_value());
        EXPECT_FALSE(*found & platform::faDirectory);
        const auto data = system.AttributesOf(game + "\\Data");
        ASSERT_TRUE(data.has_value());
        EXPECT_TRUE(*data & platform::faDirectory);
        EXPECT_EQ(system.ReadProfileString("Options", "LauncherTitle", "none", game + "\\Launcher.ini"), name);

        ASSERT_TRUE(system.ChangeDirectory(game + "\\Data"));
        // Unlike the earlier test, equality here is exact, so the UTF-8 name must come back byte
        // for byte.
        EXPECT_EQ(system.CurrentDirectory(), game + "\\Data");
        const auto entries = system.ListCurrentDirectory();
        EXPECT_TRUE(std::any_of(entries.begin(), entries.end(), [](const auto& e) { return e.name == "enGB"; }));
        // The trailing backslash is stripped again, and this leaves the current directory at the
        // game folder for the start below.
        ASSERT_TRUE(system.ChangeDirectory(game + "\\"));
        EXPECT_EQ(system.CurrentDirectory(), game);

        // Forward slashes after the backslash prefix, the form the launcher builds, must work
        // under a foreign name too.
        EXPECT_EQ(system.ReplaceFileContent(game + "\\Data/enGB/realmlist.wtf", "set realmlist x\r\n"), platform::ioOk);
        EXPECT_EQ(TempFolder::Read(game + "\\Data\\enGB\\realmlist.wtf"), "set realmlist x\r\n");

        const auto version = system.ReadVersionStrings(exe);
        ASSERT_TRUE(version);
        // Find takes the translation code and the key, and returns null when either is absent.
        const std::string* fileVersion = version->Find("040904B0", "FileVersion");
        EXPECT_EQ(fileVersion ? *fileVersion : "<none>", "3, 3, 5, 12340");

        // The command line quotes the path, since the names may hold blanks.
        ASSERT_TRUE(system.StartProcess(exe, "\"" + exe + "\"", {}).started);
        // The report holds the started program's current directory and then its command line, each
        // ended by CRLF. The directory is the game folder because of the earlier ChangeDirectory.
        EXPECT_EQ(AwaitReport(game + "\\started.txt"), game + "\r\n\"" + exe + "\"\r\n");

        // The process id keeps the name apart from other runs. The second open must see the first
        // while `first` still holds it.
        const std::string mutexName = std::string("Tolvendrik ") + name + " " + std::to_string(::GetCurrentProcessId());
        auto first = system.OpenNamedObject(mutexName);
        ASSERT_TRUE(first.object);
        EXPECT_FALSE(first.alreadyExisted);
        EXPECT_TRUE(system.OpenNamedObject(mutexName).alreadyExisted);
    }
}

// --- Atomic replacement of a file ---------------------------------------------

TEST(WinAtomicReplace, WritesNewFilesAndReplacesOldOnesWhole)
{
    TempFolder folder;
    WinPlatform system;
    const std::string path = folder / "realmlist.wtf";

    // The first write creates the file.
    ASSERT_EQ(system.ReplaceFileContent(path, "first\r\n"), platform::ioOk);
    EXPECT_EQ(TempFolder::Read(path), "first\r\n");

    // The existing file is made 10000 bytes long, so a replace that overwrote in place would leave
    // an old tail behind the 7 new bytes.
    TempFolder::Write(path, std::string(10000, 'o'));
    ASSERT_EQ(system.ReplaceFileContent(path, "short\r\n"), platform::ioOk);
    EXPECT_EQ(TempFolder::Read(path), "short\r\n");

    // Empty content must still produce the file, with zero length.
    ASSERT_EQ(system.ReplaceFileContent(path, ""), platform::ioOk);
    EXPECT_EQ(TempFolder::Read(path), "");
}

TEST(WinAtomicReplace, AcceptsTheLaunchersMixedSeparators)
{
    TempFolder folder;
    ::CreateDirectoryA((folder / "Data").c_str(), nullptr);
    ::CreateDirectoryA((folder / "Data\\enGB").c_str(), nullptr);
    WinPlatform system;

    // Mixed separators: backslash before the folder names, forward slashes within them.
    ASSERT_EQ(system.ReplaceFileContent(folder.Path() + "\\Data/enGB/realmlist.wtf", "a"), platform::ioOk);
    EXPECT_EQ(TempFolder::Read(folder / "Data\\enGB\\realmlist.wtf"), "a");
    // A backslash directly followed by a slash must also resolve to the file in the folder itself.
    ASSERT_EQ(system.ReplaceFileContent(folder.Path() + "\\/realmlist.wtf", "b"), platform::ioOk);
    EXPECT_EQ(TempFolder::Read(folder / "realmlist.wtf"), "b");
}

TEST(WinAtomicReplace, RefusalsLeaveTheOldFileAsItWas)
{
    struct Case {
        const char* name;
        // The expected result is ioAccessDenied in all four cases.
        DWORD attributes;  // 0: a folder of that name instead of a file
        int expected;
    } cases[] = {
        {"read-only", FILE_ATTRIBUTE_READONLY, platform::ioAccessDenied},
        {"hidden", FILE_ATTRIBUTE_HIDDEN, platform::ioAccessDenied},
        {"system", FILE_ATTRIBUTE_SYSTEM, platform::ioAccessDenied},
        {"folder", 0, platform::ioAccessDenied},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        const std::string path = folder / "realmlist.wtf";
        // Attribute value 0 stands for a folder that takes the file's name.
        if (c.attributes == 0) {
            ::CreateDirectoryA(path.c_str(), nullptr);
        } else {
            TempFolder::Write(path, "old content\r\n");
            ::SetFileAttributesA(path.c_str(), c.attributes);
        }
        // Taken before the call, so that the refusal can be shown to leave the attributes
        // untouched too.
        const DWORD attributesBefore = AttributesOf(path);

        EXPECT_EQ(WinPlatform().ReplaceFileContent(path, "new"), c.expected);

        // The refusal must not clear the read-only, hidden or system flag.
        EXPECT_EQ(AttributesOf(path), attributesBefore);
        if (c.attributes != 0) {
            EXPECT_EQ(TempFolder::Read(path), "old content\r\n");
        }
        // Nothing is left behind beside it.
        WIN32_FIND_DATAA data{};
        HANDLE search = ::FindFirstFileA((folder / "realmlist.wtf.~*").c_str(), &data);
        EXPECT_EQ(search, INVALID_HANDLE_VALUE) << data.cFileName;
        if (search != INVALID_HANDLE_VALUE) ::FindClose(search);
    }
}

TEST(WinAtomicReplace, AMissingFolderIsAnInvalidFilename)
{
    TempFolder folder;
    // A path whose folders do not exist maps to ioInvalidFilename, not to file-not-found.
    EXPECT_EQ(WinPlatform().ReplaceFileContent(folder / "Data\\enGB\\realmlist.wtf", "x"), platform::ioInvalidFilename);
    // The missing folders must not be created along the way.
    EXPECT_EQ(AttributesOf(folder / "Data"), INVALID_FILE_ATTRIBUTES);
}

TEST(WinAtomicReplace, AFileHeldOpenWithoutSharingStaysWhole)
{
    TempFolder folder;
    const std::string path = folder / "realmlist.wtf";
    TempFolder::Write(path, "old");
    // Share mode 0 denies every other open, including the one the replace needs.
    HANDLE holder = ::CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    // Only a result other than ioOk is required here, since the exact code is not pinned.
    EXPECT_NE(WinPlatform().ReplaceFileContent(path, "new"), platform::ioOk);

    ::CloseHandle(holder);
    // The handle is closed before the read, which itself needs to open the file.
    EXPECT_EQ(TempFolder::Read(path), "old");
}

// Another program (a virus scanner, say) that holds the realm list open
// without sharing its deletion, from the moment it is made until it lets go
// `holdMs` later on a thread of its own.
class PassingHold {
public:
    PassingHold(const std::string& path, DWORD holdMs) : holdMs_(holdMs)
    {
        // Read and write are shared but deletion is not, which is what blocks a rename over the
        // file until the handle closes.
        file_ = ::CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                              0, nullptr);
        // The thread starts only when the open succeeds, so Holds() tells whether a hold is really
        // in place.
        if (file_ != INVALID_HANDLE_VALUE) thread_ = ::CreateThread(nullptr, 0, &PassingHold::Run, this, 0, nullptr);
    }
    ~PassingHold()
    {
        // The destructor joins the thread, so the object cannot go away while Run still uses
        // `this`.
        if (thread_) {
            ::WaitForSingleObject(thread_, INFINITE);
            ::CloseHandle(thread_);
        }
    }
    // Copying is deleted because the thread keeps a pointer to this very object.
    PassingHold(const PassingHold&) = delete;
    PassingHold& operator=(const PassingHold&) = delete;

    bool Holds() const { return thread_ != nullptr; }
    // The compare-exchange of 0 with 0 serves as an atomic read of the flag that the thread sets.
    bool LetGo() const { return ::InterlockedCompareExchange(&letGo_, 0, 0) != 0; }

private:
    // The flag is set before the handle is closed. A false LetGo() therefore proves the file was
    // still held at that moment.
    static DWORD WINAPI Run(void* self)
    {
        auto* hold = static_cast<PassingHold*>(self);
        ::Sleep(hold->holdMs_);
        ::InterlockedExchange(&hold->letGo_, 1);
        ::CloseHandle(hold->file_);
        return 0;
    }

    DWORD holdMs_;
    HANDLE file_ = INVALID_HANDLE_VALUE;
    HANDLE thread_ = nullptr;
    // The field is mutable so that the const LetGo can hand its address to
    // InterlockedCompareExchange.
    mutable LONG letGo_ = 0;
};

// Windows refuses a rename over a file held without shared deletion with a
// sharing violation; Wine (8.0) refuses any rename over an open file with
// "access denied".
int RefusalOfAHeldFile()
{
    // Wine exports wine_get_version from ntdll, which this detects at run time.
    const bool wine = ::GetProcAddress(::GetModuleHandleA("ntdll.dll"), "wine_get_version") != nullptr;
    // On Windows the raw error 32 is expected, since IoCodeFromError passes unmapped errors
    // through unchanged, as the mapping test shows.
    return wine ? static_cast<int>(platform::ioAccessDenied) : static_cast<int>(ERROR_SHARING_VIOLATION);
}

// The rename waits out a short hold of the old file for up to a second, and
// gives up with the refusal while a longer one still lasts.
TEST(WinAtomicReplace, ARenameWaitsOutAShortHoldOfTheOldFile)
{
    // A 300 ms hold must be waited out and the write succeed. A 3000 ms hold must outlast the
    // wait, and the write fail with the old content kept.
    struct Case {
        DWORD holdMs;
        int result;
        const char* content;
    } cases[] = {
        {300, platform::ioOk, "new"},
        {3000, RefusalOfAHeldFile(), "old"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holdMs);
        TempFolder folder;
        const std::string path = folder / "realmlist.wtf";
        TempFolder::Write(path, "old");
        // The hold starts right after the file is written and before the replace begins.
        PassingHold hold(path, c.holdMs);
        ASSERT_TRUE(hold.Holds());

        const ULONGLONG start = ::GetTickCount64();
        EXPECT_EQ(WinPlatform().ReplaceFileContent(path, "new"), c.result);
        const ULONGLONG took = ::GetTickCount64() - start;
        // On a refusal the hold must still be in place, which shows the replace gave up on its own
        // rather than succeeding only after the hold ended.
        if (c.result != platform::ioOk) {
            EXPECT_FALSE(hold.LetGo()) << "gave up on its own, after " << took << " ms";
        }
        // The time taken is printed for information only. DWORD goes with %lu and ULONGLONG with
        // %llu.
        std::printf("  a hold of %lu ms: the replace returned after %llu ms\n", c.holdMs, took);
        EXPECT_EQ(TempFolder::Read(path), c.content);
    }
}

// A launcher killed before its rename leaves "<file>.~<process>-<n>.tmp". The
// next write removes those whose process no longer runs (this one's own from
// an earlier run included), and nothing else.
TEST(WinAtomicReplace, NextWriteRemovesLeftoversOfDeadWritersOnly)
{
    TempFolder folder;
    ::CreateDirectoryA((folder / "Data").c_str(), nullptr);
    ::CreateDirectoryA((folder / "Data\\enGB").c_str(), nullptr);
    // This process's own id is included, because leftovers bearing it are removed as well.
    const std::string own = std::to_string(::GetCurrentProcessId());
    // Removal ignores case, as the upper-case name shows. It accepts any counter after the dash
    // and any writer id that is not a running process, including this one's.
    const std::vector<std::string> gone = {"realmlist.wtf.~" + own + "-0.tmp", "RealmList.WTF.~" + own + "-63.tmp",
                                           "realmlist.wtf.~4294967292-1.tmp"};
    // These are kept: a different base file, a non-numeric id, a missing counter, and a plain .tmp
    // suffix.
    const std::vector<std::string> kept = {"other.wtf.~" + own + "-0.tmp", "realmlist.wtf.~x-0.tmp",
                                           "realmlist.wtf.~" + own + ".tmp", "realmlist.wtf.tmp"};
    for (const auto& name : gone) TempFolder::Write(folder / ("Data\\enGB\\" + name), "set realmlist");
    for (const auto& name : kept) TempFolder::Write(folder / ("Data\\enGB\\" + name), "");

    // The write goes to realmlist.wtf in the same folder, which triggers the sweep of leftovers
    // beside it.
    ASSERT_EQ(WinPlatform().ReplaceFileContent(folder.Path() + "\\Data/enGB/realmlist.wtf", "new"), platform::ioOk);

    std::vector<std::string> names;
    WIN32_FIND_DATAA data{};
    HANDLE search = ::FindFirstFileA((folder / "Data\\enGB\\*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        // Skips "." and "..".
        if (data.cFileName[0] != '.') names.push_back(data.cFileName);
    } while (::FindNextFileA(search, &data));
    ::FindClose(search);
    std::vector<std::string> expected = kept;
    expected.push_back("realmlist.wtf");
    // Both lists are sorted, since the order of FindNextFile is not specified.
    std::sort(names.begin(), names.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(names, expected);
}

TEST(WinAtomicReplace, WindowsErrorsMapOntoTheLaunchersCodes)
{
    struct Case {
        DWORD error;
        int code;
    } cases[] = {
        {ERROR_SUCCESS, platform::ioOk},
        {ERROR_FILE_NOT_FOUND, platform::ioFileNotFound},
        {ERROR_PATH_NOT_FOUND, platform::ioInvalidFilename},
        {ERROR_TOO_MANY_OPEN_FILES, platform::ioTooManyOpenFiles},
        {ERROR_ACCESS_DENIED, platform::ioAccessDenied},
        {ERROR_DISK_FULL, platform::ioDiskFull},
        {ERROR_HANDLE_DISK_FULL, platform::ioDiskFull},
        {ERROR_SHARING_VIOLATION, 32},
        {ERROR_INVALID_NAME, 123},
    };
    // Errors without a launcher code of their own, such as the sharing violation and invalid name,
    // come back as the raw Windows number.
    for (const Case& c : cases) EXPECT_EQ(WinAtomicFile::IoCodeFromError(c.error), c.code) << c.error;
}

// --- Processes -----------------------------------------------------------------

// Waits for the stand-in game to report; bounded so a failed start cannot
// hang the run.
std::string AwaitReport(const std::string& path)
{
    // At most 300 polls, 50 ms apart, so about 15 seconds. TempFolder::Read returns "<missing>"
    // for a file that is absent.
    for (int i = 0; i < 300; ++i) {
        const std::string text = TempFolder::Read(path);
        if (text != "<missing>") return text;
        ::Sleep(50);
    }
    return "<missing>";
}

TEST(WinPlatformProcesses, StartsAProgramFromAPathWithBlanksInTheCurrentDirectory)
{
    CurrentDirectoryGuard restore;
    TempFolder folder;
    // The blank in the folder name makes the quoting of the command line matter.
    const std::string gameFolder = folder / "World of Warcraft";
    ::CreateDirectoryA(gameFolder.c_str(), nullptr);
    const std::string game = gameFolder + "\\Wow.exe";
    ASSERT_TRUE(::CopyFileA(WowStubPath().c_str(), game.c_str(), FALSE)) << WowStubPath();
    ::SetCurrentDirectoryA(folder.Path().c_str());
    WinPlatform system;

    // Options meant for Linux, a wrapper and extra arguments, must have no effect here.
    platform::GameLaunchOptions linuxOnly;
    linuxOnly.wrapper = {"gamemoderun"};
    linuxOnly.arguments = {"-console"};
    ASSERT_TRUE(system.StartProcess(game, "\"" + game + "\"", linuxOnly).started) << "the Linux options are ignored";

    const std::string report = AwaitReport(gameFolder + "\\started.txt");
    // The game must run in the launcher's current directory, the parent, with exactly the command
    // line it was given. The comparison ignores case.
    const std::string expected = folder.Path() + "\r\n\"" + game + "\"\r\n";
    EXPECT_EQ(_stricmp(report.c_str(), expected.c_str()), 0) << report;
}

// The started game, watched: how it ended, and nothing while it runs; let
// go, it runs on.
TEST(WinPlatformProcesses, TheStartedGameTellsHowItEndedAndRunsOnWhenLetGo)
{
    TempFolder folder;
    const std::string game = folder / "Wow.exe";
    ASSERT_TRUE(::CopyFileA(WowStubPath().c_str(), game.c_str(), FALSE)) << WowStubPath();
    // Polls up to 300 times, 20 ms apart, and returns the first end seen or an empty optional.
    auto awaitEnd = [](platform::StartedProgram& program) {
        for (int i = 0; i < 300; ++i) {
            if (auto end = program.Poll()) return end;
            ::Sleep(20);
        }
        return std::optional<platform::ProcessEnd>();
    };

    // behaviour.txt, read by the started program, tells it to exit with code 3.
    TempFolder::Write(folder / "behaviour.txt", "exit 3");
    auto failing = WinPlatform().StartProcess(game, "\"" + game + "\"", {});
    ASSERT_TRUE(failing.started);
    ASSERT_TRUE(failing.program);
    // The dereference is safe only because the ASSERT on the line above stops the test on a null
    // program.
    const auto end = awaitEnd(*failing.program);
    ASSERT_TRUE(end);
    EXPECT_FALSE(end->bySignal);
    EXPECT_EQ(end->code, 3u);
    EXPECT_EQ(end->meaning, "") << "a code the program chose means what the program says";
    EXPECT_EQ(failing.program->ErrorOutputTail(), "");

    ::DeleteFileA((folder / "started.txt").c_str());
    TempFolder::Write(folder / "behaviour.txt", "stay");
    auto staying = WinPlatform().StartProcess(game, "\"" + game + "\"", {});
    ASSERT_TRUE(staying.started);
    AwaitReport(folder / "started.txt");
    EXPECT_FALSE(staying.program->Poll()) << "it runs";
    // Releasing the watch must not end the process. The stop file then tells it to finish, and
    // stopped.txt shows it was still running.
    staying.program.reset();
    TempFolder::Write(folder / "stop.txt", "");
    EXPECT_EQ(AwaitReport(folder / "stopped.txt"), "stopped\r\n") << "let go, it ran on";
}

// The system's text for an error, as a player would read it: no line break.
std::string SystemText(DWORD error)
{
    // Language 0 lets the system choose. If FormatMessageA fails, the zeroed buffer yields an
    // empty string.
    char text[512] = {};
    ::FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0, text, sizeof text,
                     nullptr);
    std::string result = text;
    // The system's text ends in a line break, and trailing CR, LF and blanks are stripped.
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    return result;
}

// The system's own message for CreateProcessA's error, the program's path in
// place of its insert.
TEST(WinPlatformProcesses, AProgramThatCannotStartIsReportedWithTheSystemsMessage)
{
    TempFolder folder;
    const std::string missing = folder / "Wow.exe";
    // A missing program gives the system's file-not-found text exactly, and command echoes the
    // path.
    const auto notFound = WinPlatform().StartProcess(missing, "\"" + missing + "\"", {});
    EXPECT_FALSE(notFound.started);
    EXPECT_EQ(notFound.command, missing);
    EXPECT_EQ(notFound.reason, SystemText(ERROR_FILE_NOT_FOUND));

    const std::string text = folder / "Text.exe";
    TempFolder::Write(text, "not a program");
    // The text file gets an .exe name so that the system tries to run it and refuses it as not a
    // program.
    const auto notAProgram = WinPlatform().StartProcess(text, "\"" + text + "\"", {});
    EXPECT_FALSE(notAProgram.started);
    EXPECT_FALSE(notAProgram.reason.empty());
    // The path must replace the "%1" insert, and no line break may remain at the end.
    EXPECT_EQ(notAProgram.reason.find("%1"), std::string::npos) << notAProgram.reason;
    EXPECT_NE(notAProgram.reason.back(), '\n');
}

// --- A game that asks for administrator rights -----------------------------------

// The system's answers, played through the process-creation seam: what
// CreateProcessW and ShellExecuteExW say, and what the latter was asked.
struct ElevationScript {
    // Last error that ScriptedCreateProcess sets before it fails.
    DWORD createError = 0;  // 0: the process is created
    // 0 lets ScriptedShellExecute succeed. Any other value is set as the last error and the call
    // fails.
    DWORD shellError = 0;   // 0: the shell starts it
    // Counts shell calls, so that errors other than elevation can be shown never to reach the
    // shell.
    int shellCalls = 0;
    std::wstring verb, file, parameters, directory;
    ULONG mask = 0;
};
// Global so that the plain function pointers given to WinPlatform can reach it. Each case resets
// it.
ElevationScript script;

// Always returns FALSE with the scripted last error.
BOOL WINAPI ScriptedCreateProcess(LPCWSTR, LPWSTR, LPSECURITY_ATTRIBUTES, LPSECURITY_ATTRIBUTES, BOOL, DWORD, LPVOID,
                                  LPCWSTR, LPSTARTUPINFOW, LPPROCESS_INFORMATION)
{
    ::SetLastError(script.createError);
    return FALSE;
}

// A started game's handle: this process's own, which runs while the test does.
HANDLE RunningProcess()
{
    // Duplicating the pseudo-handle gives a real handle to this process. The launcher can watch
    // and close it while the process keeps running.
    HANDLE process = nullptr;
    ::DuplicateHandle(::GetCurrentProcess(), ::GetCurrentProcess(), ::GetCurrentProcess(), &process, 0, FALSE,
                      DUPLICATE_SAME_ACCESS);
    return process;
}

// Records what the launcher asked for. A null verb, file or directory is stored as "<null>", and
// null parameters as empty.
BOOL WINAPI ScriptedShellExecute(SHELLEXECUTEINFOW* info)
{
    ++script.shellCalls;
    script.verb = info->lpVerb ? info->lpVerb : L"<null>";
    script.file = info->lpFile ? info->lpFile : L"<null>";
    script.parameters = info->lpParameters ? info->lpParameters : L"";
    script.directory = info->lpDirectory ? info->lpDirectory : L"<null>";
    script.mask = info->fMask;
    if (script.shellError != 0) {
        ::SetLastError(script.shellError);
        return FALSE;
    }
    // A process handle is returned only when SEE_MASK_NOCLOSEPROCESS was asked for.
    info->hProcess = (info->fMask & SEE_MASK_NOCLOSEPROCESS) ? RunningProcess() : nullptr;
    return TRUE;
}

// A game marked "Run as administrator": CreateProcessW refuses it with
// ERROR_ELEVATION_REQUIRED, and the shell's "open" starts it, Windows asking
// the player first. Declined, the start fails as such; other refusals of
// CreateProcessW never reach the shell.
TEST(WinPlatformElevation, AGameThatNeedsAdministratorRightsStartsThroughTheShell)
{
    struct Case {
        const char* name;
        DWORD createError;
        DWORD shellError;
        int shellCalls;
        bool started;
        platform::ProcessStart::Problem problem;
    } cases[] = {
        {"elevation granted", platform::windows::kErrorElevationRequired, 0, 1, true,
         platform::ProcessStart::Problem::NotRun},
        {"elevation declined", platform::windows::kErrorElevationRequired, ERROR_CANCELLED, 1, false,
         platform::ProcessStart::Problem::ElevationDeclined},
        {"the shell fails otherwise", platform::windows::kErrorElevationRequired, ERROR_FILE_NOT_FOUND, 1, false,
         platform::ProcessStart::Problem::NotRun},
        {"not found: no shell", ERROR_FILE_NOT_FOUND, 0, 0, false, platform::ProcessStart::Problem::NotRun},
    };
    // The path is never created, because both system calls are scripted and no file is opened.
    const std::string folder = "C:\\\xD0\x98\xD0\xB3\xD1\x80\xD1\x8B\\WoW\\";  // Игры
    const std::string game = folder + "Wow.exe";
    platform::GameLaunchOptions options;
    // launcherFolder ends in a backslash and must reach the shell unchanged as the working
    // directory.
    options.launcherFolder = folder;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        script = {};
        script.createError = c.createError;
        script.shellError = c.shellError;
        // The two functions take the place of CreateProcessW and ShellExecuteExW.
        WinPlatform system({&ScriptedCreateProcess, &ScriptedShellExecute});

        // The quoted path comes first, followed by the arguments that the shell must receive on
        // their own.
        const platform::ProcessStart start = system.StartProcess(game, "\"" + game + "\" -opengl", options);

        EXPECT_EQ(script.shellCalls, c.shellCalls);
        EXPECT_EQ(start.started, c.started);
        EXPECT_EQ(start.command, game);
        if (c.started) {
            // A granted start must still return a program that is watched, here the running test
            // process.
            ASSERT_TRUE(start.program) << "the watch of the first seconds needs the process";
            EXPECT_FALSE(start.program->Poll()) << "it runs";
        } else {
            EXPECT_EQ(start.problem, c.problem);
            EXPECT_FALSE(start.reason.empty());
        }
        // Without a shell call there are no recorded fields to check.
        if (c.shellCalls == 0) continue;
        EXPECT_EQ(script.verb, L"open");
        EXPECT_EQ(script.file, TempFolder::Wide(game));
        // Only the text after the quoted program path is passed as parameters.
        EXPECT_EQ(script.parameters, L"-opengl") << "the same arguments";
        EXPECT_EQ(script.directory, TempFolder::Wide(folder)) << "the launcher's folder";
        EXPECT_TRUE(script.mask & SEE_MASK_NOCLOSEPROCESS);
    }
}

// --- Named objects ---------------------------------------------------------------

TEST(WinPlatformNamedObjects, TheSecondHolderSeesTheFirstUntilItLetsGo)
{
    WinPlatform system;
    // The process id keeps the name apart from other runs.
    const std::string name = "Tolvendrik test " + std::to_string(::GetCurrentProcessId());

    auto first = system.OpenNamedObject(name);
    ASSERT_TRUE(first.object);
    EXPECT_FALSE(first.alreadyExisted);

    auto second = system.OpenNamedObject(name);
    ASSERT_TRUE(second.object);
    EXPECT_TRUE(second.alreadyExisted);

    // Both handles are released, after which the name no longer exists and the third open creates
    // it anew.
    first.object.reset();
    second.object.reset();
    auto third = system.OpenNamedObject(name);
    ASSERT_TRUE(third.object);
    EXPECT_FALSE(third.alreadyExisted);
}

TEST(WinPlatformNamedObjects, ANameThatCannotNameAMutexGivesNoObject)
{
    // A backslash outside the Global\ and Local\ prefixes is refused.
    const auto result = WinPlatform().OpenNamedObject("No\\Such\\Namespace");
    EXPECT_FALSE(result.object);
    EXPECT_FALSE(result.alreadyExisted);
}

// --- Version library ---------------------------------------------------------------

TEST(WinPlatformVersion, ReadsTheFixedRecordTranslationsAndStrings)
{
    WinPlatform system;
    // Reads the game program built beside the tests.
    const auto reading = system.ReadVersionStrings(WowStubPath());
    ASSERT_TRUE(reading);

    ASSERT_TRUE(reading->fixedFileInfo);
    const auto& fixed = *reading->fixedFileInfo;
    // Indices follow the fields of VS_FIXEDFILEINFO, each a DWORD.
    EXPECT_EQ(fixed[0], 0xFEEF04BDu);  // dwSignature
    // The high and low words give 3 and 3.
    EXPECT_EQ(fixed[2], 0x00030003u);  // dwFileVersionMS
    // High word 5, low word 0x3034, which is 12340, matching "3, 3, 5, 12340".
    EXPECT_EQ(fixed[3], 0x00053034u);  // dwFileVersionLS

    ASSERT_EQ(reading->translations.size(), 2u);
    // Language is in the low word and code page in the high one, so this entry is language 0409
    // and page 04B0, looked up below as "040904B0".
    EXPECT_EQ(reading->translations[0], 0x04B00409u);
    // Language 041F and page 04E6 make up the code "041F04E6".
    EXPECT_EQ(reading->translations[1], 0x04E6041Fu);

    struct Case {
        const char* code;
        const char* key;
        const char* expected;
    } cases[] = {
        {"040904B0", "FileVersion", "3, 3, 5, 12340"},
        {"040904B0", "CompanyName", "Tolvendrik Test Fixtures"},
        {"041F04E6", "FileVersion", "3.3.5 (tr)"},
        {"040904b0", "fileversion", "3, 3, 5, 12340"},
        {"040904B0", "Comments", "<none>"},
        {"", "FileVersion", "<none>"},
    };
    for (const Case& c : cases) {
        const std::string* text = reading->Find(c.code, c.key);
        EXPECT_EQ(text ? *text : "<none>", c.expected) << c.code << " " << c.key;
    }
}

TEST(WinPlatformVersion, FilesWithoutVersionDataGiveNothing)
{
    TempFolder folder;
    TempFolder::Write(folder / "plain.exe", "MZ not really a program");
    WinPlatform system;
    // A file without version data gives an empty result, and so does a file that does not exist.
    EXPECT_FALSE(system.ReadVersionStrings(folder / "plain.exe"));
    EXPECT_FALSE(system.ReadVersionStrings(folder / "missing.exe"));
}

}  // namespace
