// Links on a desktop where GIO knows no handler for web addresses (a bare
// window manager, no mimeapps.list): xdg-open gets the address, and without
// it the first command of $BROWSER that starts. The stand-ins on PATH write
// down the exact arguments they receive. A program of its own: GIO reads the
// desktop's handlers once per process, and these tests need it to find none.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <set>

#include "platform/linux/DesktopShell.h"
#include "platform/linux/tests/LinuxTestSupport.h"

namespace platform::linux_os {
namespace {

using testing::RecordedCalls;
using testing::ScopedEnvironment;
using testing::TempFolder;

class NoGioHandler : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        desktop = new TempFolder;
        desktop->MakeFolder("data");
        desktop->MakeFolder("config");
        ::setenv("XDG_DATA_HOME", (*desktop / "data").c_str(), 1);
        ::setenv("XDG_DATA_DIRS", (*desktop / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (*desktop / "config").c_str(), 1);
        ::setenv("XDG_CONFIG_DIRS", (*desktop / "config").c_str(), 1);
        ::setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (*desktop / "no-bus")).c_str(), 1);
        ::unsetenv("XDG_CURRENT_DESKTOP");
    }
    static void TearDownTestSuite()
    {
        delete desktop;
        desktop = nullptr;
    }

    void SetUp() override { calls_ = desktop->MakeFolder("calls-" + std::to_string(++run_)); }

    // A stand-in program `name` in the folder `bin` (relative to the test's
    // folder): it writes its name and its arguments, one a line.
    void StandIn(const std::string& bin, const std::string& name)
    {
        desktop->Write(bin + "/" + name,
                       "#!/bin/sh\n"
                       "printf '%s\\n' \"${0##*/}\" \"$@\" > \"" +
                           calls_ + "/.$$\"\n/bin/mv \"" + calls_ + "/.$$\" \"" + calls_ + "/$$\"\n",
                       0755);
    }

    // The argument lists recorded, once `count` are in (or a while passed).
    std::multiset<std::vector<std::string>> Calls(std::size_t count) { return RecordedCalls(calls_, count); }

    static TempFolder* desktop;
    static int run_;
    std::string calls_;
};

TempFolder* NoGioHandler::desktop = nullptr;
int NoGioHandler::run_ = 0;

TEST_F(NoGioHandler, HandsTheAddressToXdgOpenElseToTheFirstBrowserThatStarts)
{
    const std::string address = "http://tolvendrik.example/index.php?module=online&x=$(touch y) 'q'";
    using CallList = std::multiset<std::vector<std::string>>;
    struct Case {
        const char* what;
        bool xdgOpen;         // a stand-in xdg-open on PATH
        const char* browser;  // $BROWSER, or null for none
        CallList expected;
    } cases[] = {
        {"xdg-open alone", true, nullptr, {{"xdg-open", address}}},
        {"xdg-open before $BROWSER", true, "record-browser", {{"xdg-open", address}}},
        {"$BROWSER: the address added last",
         false,
         "record-browser --new-window",
         {{"record-browser", "--new-window", address}}},
        {"$BROWSER: %s is the address, %% a %",
         false,
         "record-browser --url=%s 100%%",
         {{"record-browser", "--url=" + address, "100%"}}},
        {"$BROWSER: the first command that starts",
         false,
         "no-such-browser %s:record-browser:other-browser",
         {{"record-browser", address}}},
        {"$BROWSER: empty commands pass", false, "::record-browser", {{"record-browser", address}}},
    };
    for (const Case& c : cases) {
        SetUp();
        const std::string bin = "bin-" + std::to_string(run_);
        desktop->MakeFolder(bin);
        if (c.xdgOpen) StandIn(bin, "xdg-open");
        StandIn(bin, "record-browser");
        StandIn(bin, "other-browser");
        ScopedEnvironment path("PATH", *desktop / bin);
        std::optional<ScopedEnvironment> browser;
        if (c.browser != nullptr)
            browser.emplace("BROWSER", std::string(c.browser));
        else
            browser.emplace("BROWSER", std::nullopt);
        EXPECT_EQ(OpenWithDefaultApplication(address, ""), kShellOpened) << c.what;
        EXPECT_EQ(Calls(c.expected.size()), c.expected) << c.what;
    }
}

TEST_F(NoGioHandler, WithNeitherNothingOpensAndTheResultSaysSo)
{
    desktop->MakeFolder("empty-bin");
    StandIn("empty-bin", "record-browser");
    ScopedEnvironment path("PATH", *desktop / "empty-bin");
    for (const char* browser : {"", "no-such-browser:also-missing %s"}) {
        ScopedEnvironment variable("BROWSER", std::string(browser));
        EXPECT_EQ(OpenWithDefaultApplication("http://tolvendrik.example/", ""), kShellNoAssociation) << browser;
    }
    ScopedEnvironment unset("BROWSER", std::nullopt);
    EXPECT_EQ(OpenWithDefaultApplication("http://tolvendrik.example/", ""), kShellNoAssociation);
    EXPECT_TRUE(Calls(0).empty());
}

}  // namespace
}  // namespace platform::linux_os
