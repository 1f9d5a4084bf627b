#include "launcher/patches/PatchSession.h"

#include <set>

#include "launcher/patches/ManifestCheck.h"
#include "launcher/patches/PatchCommit.h"
#include "launcher/patches/PatchFolderNames.h"

namespace patches {

namespace {

// Removes what the staging folder holds beyond `keep`: downloads of
// contents no list wants any more (a patch replaced before its download
// was finished), so they neither fill the disk nor count as space.
void ClearStaging(platform::PatchDisk& disk, const std::set<std::string>& keep)
{
    const std::string folder(kStagingFolder);
    for (const std::string& name : disk.ListFiles(folder))
        if (!keep.count(folder + "/" + name)) disk.Remove(folder + "/" + name);
}

SessionResult From(const CommitResult& commit)
{
    if (commit.outcome == CommitOutcome::InUse) return {SessionOutcome::InUse, commit.message};
    return {SessionOutcome::Failed, commit.message};
}

}  // namespace

SessionResult PatchSession::Run(const SessionSettings& settings,
                                const std::function<void(const PatchProgress&)>& progress)
{
    auto report = [&progress](PatchProgress update) {
        if (progress) progress(update);
    };

    // An install stopped half-way comes first: until it is finished the
    // folder holds neither set.
    if (CommitPending(disk_)) {
        report({PatchProgress::Stage::Finishing, {}, 0, 0, false});
        if (CommitResult finished = Recover(disk_); !finished.Done()) return From(finished);
    }

    report({PatchProgress::Stage::Checking, {}, 0, 0, false});
    // The list and its signature from the first mirror that gives both.
    std::string list, signature, listUrl, lastProblem = "no address is configured";
    for (const std::string& url : settings.manifestUrls) {
        if (!IsWebAddress(url)) {
            lastProblem = "'" + url + "' is not an http:// or https:// address";
            continue;
        }
        FetchResult got = fetcher_.FetchSmall(url, kMaxManifestBytes, list);
        if (got.Ok()) got = fetcher_.FetchSmall(url + ".minisig", kMaxSignatureBytes, signature);
        if (got.Ok()) {
            listUrl = url;
            break;
        }
        lastProblem = url + ": " + got.detail;
    }
    if (listUrl.empty())
        return {SessionOutcome::Offline, "No update: the patch server did not answer (" + lastProblem + ")."};

    const PatchState state = ReadState(disk_);
    const ManifestCheck check = CheckManifest(
        {list, signature, settings.publicKey, state.version, settings.now, settings.self.brand});
    if (check.verdict == ManifestVerdict::Expired) return {SessionOutcome::Expired, check.message};
    if (!check.Accepted()) return {SessionOutcome::Refused, check.message};
    const Manifest& manifest = check.manifest;

    // The launcher before the game's files: a newer launcher may know more
    // about them, and it runs its own session once it is up.
    std::string launcherProblem;
    if (settings.updateLauncher) {
        const LauncherDecision decision = ChooseLauncher(manifest, settings.self, ReadFailedLauncherVersion(disk_));
        if (decision.choice == LauncherChoice::Take) {
            const ManifestFile program = decision.program->AsFile();
            const std::string staged = std::string(kStagingFolder) + "/" + program.sha256;
            report({PatchProgress::Stage::Downloading, program.path, 0, program.size, false});
            bool diskFull = false;
            std::string problem;
            if (platform::DiskStatus made = disk_.MakeFolders(std::string(kStagingFolder)); !made.Ok())
                problem = made.detail;
            else
                problem = Fetch(
                    program, staged, listUrl, settings,
                    [&](std::uint64_t done) {
                        report({PatchProgress::Stage::Downloading, program.path, done, program.size, false});
                    },
                    diskFull);
            if (problem.empty()) {
                SessionResult ready{SessionOutcome::LauncherReady,
                                    "Updating the launcher to " + decision.program->version + "\u2026"};
                ready.launcherStaged = staged;
                ready.launcherVersion = decision.program->version;
                return ready;
            }
            launcherProblem = "The launcher " + decision.program->version + " was not taken: " + problem + ".";
        }
    }
    auto withLauncherProblem = [&launcherProblem](SessionResult result) {
        result.launcherProblem = launcherProblem;
        return result;
    };

    const Plan plan = MakePlan(manifest, state, disk_, settings.mode, hasher_);
    if (!plan.refusal.empty()) return withLauncherProblem({SessionOutcome::Refused, plan.refusal});
    std::set<std::string> staged;
    for (const PlannedDownload& download : plan.downloads) staged.insert(download.stagedPath);
    ClearStaging(disk_, staged);
    if (plan.UpToDate()) return withLauncherProblem({SessionOutcome::UpToDate, "The game is up to date."});
    if (const auto space = FreeSpaceProblem(plan, disk_)) return withLauncherProblem({SessionOutcome::Failed, *space});

    if (!plan.downloads.empty())
        if (platform::DiskStatus made = disk_.MakeFolders(std::string(kStagingFolder)); !made.Ok())
            return withLauncherProblem(
                {SessionOutcome::Failed, "The update could not make its folder: " + made.detail + "."});
    std::uint64_t before = 0;
    for (const PlannedDownload& download : plan.downloads) {
        const ManifestFile& file = download.file;
        report({PatchProgress::Stage::Downloading, file.path, before, plan.downloadBytes, manifest.required});
        bool diskFull = false;
        const std::string problem = Fetch(
            file, download.stagedPath, listUrl, settings,
            [&](std::uint64_t done) {
                report({PatchProgress::Stage::Downloading, file.path, before + done, plan.downloadBytes,
                        manifest.required});
            },
            diskFull);
        // The disk filled up after the free-space check (another program
        // took the room): no mirror helps, and the player is told where
        // room is missing. What arrived stays staged for the next try.
        if (diskFull)
            return withLauncherProblem(
                {SessionOutcome::Failed, "The disk is full: the update stopped while fetching '" + file.path +
                                             "' into " + disk_.Describe("") + "; it needs " +
                                             DescribeBytes(SpaceNeeded(plan, disk_)) +
                                             " free there to go on, and keeps what came for the next try."});
        const bool verified = problem.empty();
        if (!verified)
            return withLauncherProblem(
                {SessionOutcome::Failed, "The update could not fetch '" + file.path + "': " + problem + "."});
        before += file.size;
    }

    report({PatchProgress::Stage::Installing, {}, before, plan.downloadBytes, manifest.required});
    const CommitResult commit = Commit(disk_, manifest, plan);
    if (!commit.Done()) return withLauncherProblem(From(commit));
    ClearStaging(disk_, {});
    return withLauncherProblem(
        {SessionOutcome::Installed, "The update to version " + std::to_string(manifest.version) + " is installed."});
}

std::string PatchSession::Fetch(const ManifestFile& file, const std::string& staged, const std::string& listUrl,
                                const SessionSettings& settings, const std::function<void(std::uint64_t)>& done,
                                bool& diskFull)
{
    std::string problem;
    for (const std::string& source : SourcesOf(file, listUrl, settings.manifestUrls)) {
        std::string sha256;
        const FetchResult got = fetcher_.Download(source, staged, file.size, done, sha256);
        if (got.Ok() && sha256 == file.sha256) return {};
        // The first source's problem tells most; the others often only
        // fail the same way or do not answer.
        if (problem.empty()) problem = got.Ok() ? "its content does not match the list" : got.detail;
        if (got.Ok() || got.error == FetchError::TooLarge) {
            // What came is not this file: the next source starts anew.
            disk_.Remove(staged);
        }
        // A cut line keeps what came, for the next source or the next
        // start to resume: it is stored under its hash, so only bytes of
        // this very content are ever joined to it.
        if (got.error == FetchError::Disk) break;
        if (got.error == FetchError::DiskFull) {
            diskFull = true;
            break;
        }
    }
    return problem.empty() ? "no address to fetch it from" : problem;
}

}  // namespace patches
