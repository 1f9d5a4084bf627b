// Handing web addresses to the desktop's default browser. The desktop is a
// private one: its only browser is a recording handler that writes down the
// arguments of each call.
#include "platform/linux/DesktopShell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::RecordedCalls;
using testing::TempFolder;

class DefaultBrowser : public ::testing::Test {
protected:
    // The desktop database is read once per process, so the private desktop
    // is set up before anything asks for it.
    static void SetUpTestSuite()
    {
        desktop = new TempFolder;
        const std::string calls = desktop->MakeFolder("calls");
        desktop->Write("bin/record-browser",
                       "#!/bin/sh\n"
                       "printf '%s\\n' \"$#\" \"$@\" > \"" +
                           calls +
                           "/.$$\"\n"
                           "/bin/mv \"" +
                           calls + "/.$$\" \"" + calls + "/$$\"\n",
                       0755);
        desktop->Write("data/applications/tolv-record-browser.desktop",
                       "[Desktop Entry]\nType=Application\nName=Recording browser\n"
                       "Exec=" +
                           (*desktop / "bin/record-browser") +
                           " %u\n"
                           "MimeType=x-scheme-handler/http;x-scheme-handler/https;\nNoDisplay=true\n");
        desktop->Write("config/mimeapps.list",
                       "[Default Applications]\n"
                       "x-scheme-handler/http=tolv-record-browser.desktop\n"
                       "x-scheme-handler/https=tolv-record-browser.desktop\n");
        ::setenv("XDG_DATA_HOME", (*desktop / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (*desktop / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (*desktop / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (*desktop / "config").c_str(), 1);
        // No fallback to xdg-open or a $BROWSER for what the desktop has no
        // handler for: the recording browser is the only way out.
        path = new testing::ScopedEnvironment("PATH", desktop->MakeFolder("empty-bin"));
        browser = new testing::ScopedEnvironment("BROWSER", std::nullopt);
        // No session bus: nothing to announce the launch to, and none to start.
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (*desktop / "no-bus")).c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
    }
    static void TearDownTestSuite()
    {
        // The other suites of the program find their commands on PATH again.
        delete browser;
        delete path;
        delete desktop;
        desktop = nullptr;
    }

    // The argument lists of the calls recorded so far, once `count` are in.
    std::multiset<std::vector<std::string>> Calls(std::size_t count)
    {
        return RecordedCalls(*desktop / "calls", count);
    }

    void TearDown() override
    {
        for (const auto& e : std::filesystem::directory_iterator(*desktop / "calls")) std::filesystem::remove(e);
    }

    static TempFolder* desktop;
    static testing::ScopedEnvironment* path;
    static testing::ScopedEnvironment* browser;
    LinuxPlatform os;
};

TempFolder* DefaultBrowser::desktop = nullptr;
testing::ScopedEnvironment* DefaultBrowser::path = nullptr;
testing::ScopedEnvironment* DefaultBrowser::browser = nullptr;

TEST_F(DefaultBrowser, GetsTheAddressWholeAsOneArgument)
{
    const std::string address = "http://tolvendrik.example/index.php?module=online&page=2;x=$(touch x) 'q'";
    EXPECT_EQ(os.ShellOpenDefault(address, "", "", 0), 33);
    EXPECT_EQ(Calls(1), (std::multiset<std::vector<std::string>>{{"1", address}}));
}

TEST_F(DefaultBrowser, OpensSecureAddressesToo)
{
    EXPECT_EQ(os.ShellOpenDefault("https://social.example/tolvendrik", "", "", 0), 33);
    EXPECT_EQ(Calls(1), (std::multiset<std::vector<std::string>>{{"1", "https://social.example/tolvendrik"}}));
}

TEST_F(DefaultBrowser, OpensTheAddressAgainOnEveryCall)
{
    const std::string address = "http://tolvendrik.example/support";
    EXPECT_EQ(os.ShellOpenDefault(address, "", "", 0), 33);
    EXPECT_EQ(os.ShellOpenDefault(address, "", "", 0), 33);
    EXPECT_EQ(Calls(2), (std::multiset<std::vector<std::string>>{{"1", address}, {"1", address}}));
}

TEST_F(DefaultBrowser, FailuresGiveSmallResultsAndOpenNothing)
{
    EXPECT_LE(os.ShellOpenDefault("", "", "", 0), 32);
    EXPECT_LE(os.ShellOpenDefault("tolvnone://nothing/handles/this", "", "", 0), 32);
    EXPECT_LE(os.ShellOpenDefault(*desktop / "missing.txt", "", "", 0), 32);
    EXPECT_TRUE(Calls(0).empty());
}

}  // namespace
}  // namespace platform::linux_os
