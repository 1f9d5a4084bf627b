// A game folder in memory, an application object and a recording main window.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "forms/Application.h"
#include "launcher/LauncherState.h"
#include "launcher/StartupSequence.h"
#include "platform/testing/FakePlatform.h"
#include "platform/testing/FakeWindowSystem.h"

namespace launcher::testing {

inline const std::string kFolder = "C:\\Games\\World of Warcraft\\";

class RecordingWindow : public StartupWindow {
public:
    void ShapeOutline() override { calls.push_back("outline"); }
    std::string FileVersionOf(const std::string& path) override
    {
        calls.push_back("version " + path);
        return fileVersion;
    }
    void ShowTitle(const std::string& title) override
    {
        calls.push_back("title " + title);
        forms::Application->SetTitle(title);
    }
    // Passed on to the application object as the main window does, so the
    // tests see the boxes and the quit in the window system.
    void ShowMessage(const std::string& text, const std::string& caption, unsigned flags) override
    {
        forms::Application->MessageBox(text, caption, flags);
    }
    void RequestQuit() override { forms::Application->Terminate(); }

    std::string fileVersion = "3, 3, 5, 12340";
    std::vector<std::string> calls;
};

class LauncherTest : public ::testing::Test {
protected:
    LauncherTest()
    {
        State = LauncherState{};
        os.moduleFileName = kFolder + "Launcher.exe";
        os.AddFile(kFolder + "Launcher.exe");
        os.AddFile(kFolder + "Wow.exe");
        os.AddFolder(kFolder + "Data");
    }
    ~LauncherTest() override { State = LauncherState{}; }

    platform::testing::FakePlatform os;
    platform::testing::FakeWindowSystem ws;
    platform::testing::ScopedPlatform installPlatform{os};
    platform::testing::ScopedWindowSystem installWindowSystem{ws};
    forms::TApplication app;
    RecordingWindow window;
};

}  // namespace launcher::testing
