// What the Linux platform layer costs the launcher at start-up: reading a
// setting, finding a path whose letter case differs, rewriting the realm
// list file, taking the single-instance name; and what Play costs: the
// game's start until the launcher knows how its command ended.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "platform/common/ProfileReader.h"
#include "platform/linux/AbstractSocketObject.h"
#include "platform/linux/CaseInsensitivePath.h"
#include "platform/linux/HolderCalls.h"
#include "platform/linux/LinuxPlatform.h"
#include "platform/linux/UniqueFd.h"

namespace {

namespace fs = std::filesystem;

// A settings file with `lines` lines before the wanted key.
std::string SettingsText(int lines)
{
    std::string text = "[Other]\r\n";
    for (int i = 0; i < lines; ++i)
        text += "Key" + std::to_string(i) + " = some value number " + std::to_string(i) + "\r\n";
    text += "[Options]\r\nLauncherTitle=Tolvendrik\r\nRealmListURL = \"logon.tolvendrik.example\"\r\n";
    return text;
}

void BM_FindProfileString(benchmark::State& state)
{
    const std::string text = SettingsText(static_cast<int>(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(platform::ini::FindProfileString(text, "Options", "RealmListURL", "default"));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_FindProfileString)->Arg(0)->Arg(1000)->Arg(100000);

class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tolv-bench-XXXXXX").string();
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// A game folder copied from Windows, with `entries` other files beside its
// "data" folder, asked for in the launcher's spelling: every lookup reads
// the game folder to find "data".
void BM_ResolvePathIgnoringCase(benchmark::State& state)
{
    ScratchFolder root;
    fs::create_directories(root.Path() + "/data/enGB");
    for (int i = 0; i < state.range(0); ++i) std::ofstream(root.Path() + "/file" + std::to_string(i) + ".dll");
    std::ofstream(root.Path() + "/data/enGB/RealmList.WTF");
    const std::string asked = root.Path() + "/Data/enGB/realmlist.wtf";
    for (auto _ : state) benchmark::DoNotOptimize(platform::linux_os::ResolvePathIgnoringCase(asked));
}
BENCHMARK(BM_ResolvePathIgnoringCase)->Arg(10)->Arg(1000)->Arg(10000);

void BM_ResolveExistingPath(benchmark::State& state)
{
    ScratchFolder root;
    fs::create_directories(root.Path() + "/Data/enGB");
    std::ofstream(root.Path() + "/Data/enGB/realmlist.wtf");
    const std::string asked = root.Path() + "/Data/enGB/realmlist.wtf";
    for (auto _ : state) benchmark::DoNotOptimize(platform::linux_os::ResolvePathIgnoringCase(asked));
}
BENCHMARK(BM_ResolveExistingPath);

// The realm list rewrite, flushed to the disk as every start does it.
void BM_ReplaceRealmList(benchmark::State& state)
{
    ScratchFolder root;
    platform::linux_os::LinuxPlatform os;
    const std::string path = root.Path() + "/realmlist.wtf";
    const std::string content =
        "set realmlist logon.tolvendrik.example\r\nset patchlist logon.tolvendrik.example\r\n"
        "set realmlistbn \"\"\r\nset portal eu\r\n";
    for (auto _ : state) {
        if (os.ReplaceFileContent(path, content) != 0) state.SkipWithError("replacement failed");
    }
}
BENCHMARK(BM_ReplaceRealmList)->Unit(benchmark::kMicrosecond);

void BM_OpenNamedObject(benchmark::State& state)
{
    platform::linux_os::LinuxPlatform os;
    const std::string name = "bench-" + std::to_string(::getpid());
    for (auto _ : state) benchmark::DoNotOptimize(os.OpenNamedObject(name));
}
BENCHMARK(BM_OpenNamedObject);

// A second copy on the abstract name: the bind fails, and a connection to
// the holder shows whose the name is.
void BM_SecondCopyOnTheAbstractName(benchmark::State& state)
{
    using namespace platform::linux_os;
    const std::string name = "bench-second-" + std::to_string(::getpid());
    UniqueFd holder(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const UnixAddress address = MakeAbstractAddress(AbstractSocketAddress(::getuid(), name));
    if (::bind(holder.Get(), reinterpret_cast<const sockaddr*>(&address.address), address.length) != 0 ||
        ::listen(holder.Get(), 8) != 0) {
        state.SkipWithError("no holder");
        return;
    }
    for (auto _ : state) {
        if (!OpenAbstractSocketObject(name).alreadyExisted) state.SkipWithError("the holder was not seen");
        state.PauseTiming();
        // What the holder's loop does with a look that says nothing.
        UniqueFd looked(::accept4(holder.Get(), nullptr, nullptr, SOCK_CLOEXEC));
        state.ResumeTiming();
    }
}
BENCHMARK(BM_SecondCopyOnTheAbstractName)->Unit(benchmark::kMicrosecond);

// Play with a Wine that ends at once: the start (the watcher's fork, the
// exec, with and without the log of the game's standard error) and the looks
// until the end is known. Argument 1: with the log.
void BM_StartAndSeeTheEnd(benchmark::State& state)
{
    const fs::path folder = fs::temp_directory_path() / ("tolv-bench-play-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    std::ofstream(folder / "Wow.exe") << "MZ";
    platform::linux_os::LinuxPlatform os;
    platform::GameLaunchOptions options;
    options.wine = "/bin/true";
    if (state.range(0) != 0) options.stateFolderName = "tolv-bench-launcher";
    ::setenv("XDG_STATE_HOME", (folder / "state").c_str(), 1);
    const std::string game = (folder / "Wow.exe").string();
    for (auto _ : state) {
        platform::ProcessStart start = os.StartProcess(game, "\"" + game + "\"", options);
        while (!start.program->Poll()) ::usleep(100);
    }
    fs::remove_all(folder);
}
BENCHMARK(BM_StartAndSeeTheEnd)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
