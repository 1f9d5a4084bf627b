// The launcher's own start-up work, as the main window's creation handler
// runs it: settings, game-folder check, the version title and the realm list
// rewrite, on the system's platform in a real game folder, with a small
// Wow.exe and with one of about 40 MB. The window system is a headless double,
// so the time is the launcher's, not GTK's or WebKit's.
//
// "io_bytes" is what the process read from the system during one start-up
// (Linux /proc/self/io, rchar), every layer included; the game folder is
// freshly written, so the cache is warm.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "components/version_info/VersionInfo.h"
#include "components/version_info/tests/PeImageBuilder.h"
#include "forms/Application.h"
#include "launcher/LauncherState.h"
#include "launcher/StartupSequence.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/testing/FakeWindowSystem.h"

namespace {

namespace fs = std::filesystem;

// The system's platform, as if the program lay in the game folder.
class GameFolderPlatform : public platform::linux_os::LinuxPlatform {
public:
    explicit GameFolderPlatform(std::string program) : program_(std::move(program)) {}
    std::string ModuleFileName() override { return program_; }

private:
    std::string program_;
};

class BenchWindow : public launcher::StartupWindow {
public:
    BenchWindow() : versionInfo_(nullptr) {}
    void ShapeOutline() override {}
    std::string FileVersionOf(const std::string& path) override
    {
        versionInfo_.SetFileName(path);
        return versionInfo_.GetStringByIndex(3);
    }
    // The application's part, as the main window passes it on.
    void ShowTitle(const std::string& title) override { forms::Application->SetTitle(title); }
    void ShowMessage(const std::string& text, const std::string& caption, unsigned flags) override
    {
        forms::Application->MessageBox(text, caption, flags);
    }
    void RequestQuit() override { forms::Application->Terminate(); }

private:
    components::TVersionInfo versionInfo_;
};

std::uint64_t ProcessReadBytes()
{
    std::ifstream io("/proc/self/io");
    std::string key;
    std::uint64_t value = 0;
    while (io >> key >> value)
        if (key == "rchar:") return value;
    return 0;
}

fs::path MakeGameFolder(std::uint32_t padding)
{
    std::random_device seed;
    const fs::path folder = fs::temp_directory_path() / ("tolv-bench-start-" + std::to_string(seed()));
    fs::create_directories(folder / "Data" / "enGB");
    using namespace version_test;
    const auto resource = Serialize(StandardVersion({Text(u"FileVersion", u"3, 3, 5, 12340")}, u"040904B0"));
    const auto image = BuildPe(resource, false, padding).bytes;
    std::ofstream(folder / "Wow.exe", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    std::ofstream(folder / "Launcher.ini") << "[Options]\nRealmListURL=logon.example.org\n";
    return folder;
}

void StartUp(benchmark::State& state)
{
    const fs::path folder = MakeGameFolder(static_cast<std::uint32_t>(state.range(0)) << 20);
    GameFolderPlatform os((folder / "Launcher").string());
    platform::Install(&os);
    platform::testing::FakeWindowSystem ws;
    platform::InstallWindowSystem(&ws);
    forms::TApplication app;
    BenchWindow window;

    std::uint64_t bytes = 0;
    for (auto _ : state) {
        const std::uint64_t before = ProcessReadBytes();
        launcher::RunStartupSequence(window);
        bytes = ProcessReadBytes() - before;
    }
    state.counters["wow_exe_MB"] = static_cast<double>(fs::file_size(folder / "Wow.exe")) / (1 << 20);
    state.counters["io_bytes"] = static_cast<double>(bytes);

    platform::InstallWindowSystem(nullptr);
    platform::Install(nullptr);
    launcher::State = {};
    std::error_code ignored;
    fs::remove_all(folder, ignored);
}
BENCHMARK(StartUp)->Arg(0)->Arg(40)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
