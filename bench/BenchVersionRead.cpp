// How long reading a file's version takes, and how much of the file it reads:
// through TVersionInfo on the system's platform (as the launcher's title step
// does) and through the reader alone, for a small executable and for one of
// about 40 MB whose version resource lies behind a large section.
//
// "bytes_read" counts what the reader asked the file for; "io_bytes" is what
// the process read from the system meanwhile (Linux /proc/self/io), so it
// includes every layer in between. The large file is freshly written, so it
// is in the page cache: the times are for a warm cache.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "components/version_info/VersionInfo.h"
#include "components/version_info/tests/PeImageBuilder.h"
#include "platform/Platform.h"
#include "platform/common/PeVersionResource.h"

namespace {

namespace fs = std::filesystem;

constexpr std::uint32_t kLargePadding = 40u << 20;

class BenchFiles {
public:
    BenchFiles()
    {
        std::random_device seed;
        folder_ = fs::temp_directory_path() / ("tolv-bench-version-" + std::to_string(seed()));
        fs::create_directories(folder_);
        using namespace version_test;
        const auto resource = Serialize(
            StandardVersion({Text(u"CompanyName", u"Blizzard Entertainment"),
                             Text(u"FileDescription", u"World of Warcraft"), Text(u"FileVersion", u"3, 3, 5, 12340"),
                             Text(u"ProductName", u"World of Warcraft"), Text(u"ProductVersion", u"Version 3.3")},
                            u"040904B0"));
        Write("small.exe", BuildPe(resource, false).bytes);
        Write("large.exe", BuildPe(resource, false, kLargePadding).bytes);
    }
    ~BenchFiles()
    {
        std::error_code ignored;
        fs::remove_all(folder_, ignored);
    }
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

private:
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes)
    {
        std::ofstream out(folder_ / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    fs::path folder_;
};

BenchFiles& Files()
{
    static BenchFiles files;
    return files;
}

const char* FileFor(std::int64_t which) { return which == 0 ? "small.exe" : "large.exe"; }

// Bytes the process has read through system calls so far (0 where unknown).
std::uint64_t ProcessReadBytes()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value)
        if (name == "rchar:") return value;
    return 0;
}

void SetCounters(benchmark::State& state, std::uint64_t ioBytes, std::uint64_t readerBytes, const std::string& path)
{
    const double n = static_cast<double>(state.iterations());
    state.counters["io_bytes"] = benchmark::Counter(static_cast<double>(ioBytes) / n);
    state.counters["bytes_read"] = benchmark::Counter(static_cast<double>(readerBytes) / n);
    state.counters["file_bytes"] = benchmark::Counter(static_cast<double>(fs::file_size(path)));
}

// The launcher's way: assign the path, ask for index 3.
void BM_VersionInfoFileVersion(benchmark::State& state)
{
    const std::string path = Files().Path(FileFor(state.range(0)));
    auto system = platform::CreateSystemPlatform();
    platform::Install(system.get());
    {
        components::TVersionInfo info(nullptr);
        const std::uint64_t ioBefore = ProcessReadBytes();
        for (auto _ : state) {
            info.SetFileName(path);
            std::string version = info.GetStringByIndex(3);
            benchmark::DoNotOptimize(version);
        }
        const std::uint64_t ioBytes = ProcessReadBytes() - ioBefore;
        // The same load once more through the reader, to count its own reads.
        platform::pe::ReadStats stats;
        std::vector<std::uint8_t> block(platform::pe::PeVersionInfoSize(path, stats));
        platform::pe::PeReadVersionInfo(path, static_cast<std::uint32_t>(block.size()), block.data(), stats);
        SetCounters(state, ioBytes, stats.bytesRead * state.iterations(), path);
        if (info.GetStringByIndex(3) != "3, 3, 5, 12340") state.SkipWithError("wrong version text");
    }
    platform::Install(nullptr);
}
BENCHMARK(BM_VersionInfoFileVersion)->ArgName("large")->Arg(0)->Arg(1);

// The reader alone: size, read, one query.
void BM_ReaderFileVersion(benchmark::State& state)
{
    const std::string path = Files().Path(FileFor(state.range(0)));
    platform::pe::ReadStats stats;
    const std::uint64_t ioBefore = ProcessReadBytes();
    for (auto _ : state) {
        std::vector<std::uint8_t> block(platform::pe::PeVersionInfoSize(path, stats));
        platform::pe::PeReadVersionInfo(path, static_cast<std::uint32_t>(block.size()), block.data(), stats);
        const void* value = nullptr;
        std::uint32_t length = 0;
        platform::pe::VersionBlockQuery(block.data(), "\\StringFileInfo\\040904B0\\FileVersion", &value, &length);
        benchmark::DoNotOptimize(value);
    }
    SetCounters(state, ProcessReadBytes() - ioBefore, stats.bytesRead, path);
}
BENCHMARK(BM_ReaderFileVersion)->ArgName("large")->Arg(0)->Arg(1);

// For scale: what reading the whole file would cost.
void BM_ReadWholeFile(benchmark::State& state)
{
    const std::string path = Files().Path(FileFor(state.range(0)));
    std::vector<char> buffer(1 << 20);
    std::uint64_t total = 0;
    for (auto _ : state) {
        std::ifstream in(path, std::ios::binary);
        while (in.read(buffer.data(), static_cast<std::streamsize>(buffer.size())) || in.gcount() > 0)
            total += static_cast<std::uint64_t>(in.gcount());
    }
    SetCounters(state, total, total, path);
}
BENCHMARK(BM_ReadWholeFile)->ArgName("large")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
