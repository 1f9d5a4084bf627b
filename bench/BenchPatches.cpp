// What the patch check costs once the list is fetched: the signature check
// (target: at most 1 ms) and the whole check of a list, and telling that a
// folder of 20 files of 5 GiB in all is up to date without reading them
// (target: at most 10 ms after the list is verified).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "launcher/patches/ManifestCheck.h"
#include "launcher/patches/Minisign.h"
#include "launcher/patches/PatchCommit.h"
#include "launcher/patches/PatchPlan.h"
#include "launcher/patches/PatchState.h"
#include "platform/linux/PosixPatchDisk.h"

namespace {

namespace fs = std::filesystem;
using namespace patches;

// Makes a fresh, uniquely named folder under the system's temporary folder and deletes it with
// everything in it when the object goes out of scope, so each benchmark's files go away after its
// run.
class ScratchFolder {
public:
    ScratchFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "tolv-bench-XXXXXX").string();
        // mkdtemp replaces the pattern's six X's in place and creates the folder, which is why the
        // pattern is a writable string.
        path_ = ::mkdtemp(pattern.data());
    }
    ~ScratchFolder() { fs::remove_all(path_); }
    const std::string& Path() const { return path_; }

private:
    std::string path_;
};

// Reads the whole file as bytes with no line-ending conversion, so the signed text and the
// signature are handled exactly as they were written.
std::string ReadAll(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream out;
    out << in.rdbuf();
    return out.str();
}

// Returns the first line of the test public key file that starts with "RW", or an empty string
// when the file is missing or has no such line.
std::string KeyLine()
{
    std::istringstream lines(ReadAll(fs::path(TOLV_PATCH_TEST_KEYS) / "test.pub"));
    std::string line;
    while (std::getline(lines, line))
        if (line.rfind("RW", 0) == 0) return line;
    return {};
}

// A list of `count` files, as publish.sh writes it, signed by minisign.
struct SignedList {
    Manifest manifest;
    std::string json;
    std::string signature;
};

// Builds a manifest of count files of fileSize bytes each, writes it out as JSON and has the
// minisign tool sign it. When the tool fails, the list comes back without a signature, and
// BM_SignatureCheck turns that into a skip.
SignedList MakeSignedList(int count, std::uint64_t fileSize)
{
    SignedList list;
    list.manifest.version = 7;
    list.manifest.expires = 4102444800;  // 2100
    for (int i = 0; i < count; ++i) {
        char sha[65];
        // Each file gets a made-up digest of 64 hex digits from its index plus one: file 0 gets 63
        // zeros and then "1", so no two entries share a digest or object path.
        std::snprintf(sha, sizeof sha, "%064x", i + 1);
        list.manifest.files.push_back({"Data/patch-" + std::to_string(i) + ".MPQ", fileSize, sha,
                                       std::string("objects/") + sha});
    }
    list.json = WriteManifest(list.manifest);
    ScratchFolder folder;
    std::ofstream(folder.Path() + "/manifest.json", std::ios::binary) << list.json;
    // Standard input comes from /dev/null so the tool cannot wait on the terminal, and its output
    // is silenced to keep the benchmark report readable.
    const std::string command = "minisign -S -q -s '" + (fs::path(TOLV_PATCH_TEST_KEYS) / "test.key").string() +
                                "' -m '" + folder.Path() + "/manifest.json' </dev/null >/dev/null 2>&1";
    if (std::system(command.c_str()) != 0) return {};
    // The signature is read here, before the scratch folder is deleted at the end of the function.
    list.signature = ReadAll(folder.Path() + "/manifest.json.minisig");
    return list;
}

void BM_SignatureCheck(benchmark::State& state)
{
    const SignedList list = MakeSignedList(static_cast<int>(state.range(0)), 1);
    const auto key = ParsePublicKey(KeyLine());
    if (!key || list.signature.empty()) return state.SkipWithError("no key or no signature (is minisign there?)");
    for (auto _ : state) {
        const SignatureResult result = VerifySignature(*key, list.json, list.signature);
        if (!result.Valid()) return state.SkipWithError(result.detail.c_str());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * list.json.size()));
    // The list's size is reported beside the timings, so the 20-entry and 1000-entry cases can be
    // compared.
    state.counters["list_bytes"] = static_cast<double>(list.json.size());
}
BENCHMARK(BM_SignatureCheck)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

// The whole check: key, signature, JSON, replay, expiry, paths.
void BM_ManifestCheck(benchmark::State& state)
{
    const SignedList list = MakeSignedList(static_cast<int>(state.range(0)), 1);
    const std::string key = KeyLine();
    for (auto _ : state) {
        // The check's inputs are passed in fresh on every iteration, so the whole check runs in
        // each measured round.
        const ManifestCheck check = CheckManifest({list.json, list.signature, key, 6, 1797465600, {}});
        if (!check.Accepted()) return state.SkipWithError(check.message.c_str());
    }
}
BENCHMARK(BM_ManifestCheck)->Arg(20)->Arg(1000)->Unit(benchmark::kMicrosecond);

// 20 files of 256 MiB (sparse: no disk space used), installed and
// remembered; each round reads the state file and makes the plan.
void BM_UpToDateCheck(benchmark::State& state)
{
    constexpr int kFiles = 20;
    // 256 << 20 bytes is 256 MiB; twenty of these make the 5 GiB folder.
    constexpr std::uint64_t kSize = 256ull << 20;
    const SignedList list = MakeSignedList(kFiles, kSize);
    ScratchFolder game;
    platform::linux_os::PosixPatchDisk disk(game.Path());
    PatchState installed;
    installed.version = list.manifest.version;
    disk.MakeFolders("Data");
    for (const ManifestFile& file : list.manifest.files) {
        // ftruncate grows the empty file to its full size without writing any data, so the file
        // stays sparse.
        const int fd = ::open((game.Path() + "/" + file.path).c_str(), O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
        if (fd < 0 || ::ftruncate(fd, static_cast<off_t>(kSize)) != 0) return state.SkipWithError("no sparse file");
        ::close(fd);
        // The state records each file's size, its digest and the modification time just read back
        // from the disk: the values the Quick plan is given along with the disk.
        installed.files.push_back({file.path, file.size, file.sha256, disk.Stat(file.path)->modifiedNs});
    }
    disk.WriteFileAtomically("Launcher.patches", WriteState(installed));
    for (auto _ : state) {
        // Each round starts with the commit of a pending install. If one is found, the folder no
        // longer matches the state set up above, so the benchmark stops.
        if (CommitPending(disk)) return state.SkipWithError("an install is pending");
        const Plan plan = MakePlan(list.manifest, ReadState(disk), disk, PlanMode::Quick, nullptr);
        if (!plan.UpToDate()) return state.SkipWithError("not up to date");
    }
    // 20 × 256 MiB divided by 1 GiB reports 5.
    state.counters["folder_GiB"] = static_cast<double>(kFiles * kSize) / (1ull << 30);
}
BENCHMARK(BM_UpToDateCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
