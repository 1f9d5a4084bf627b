/*
 * Runs the patch session without a window. RunPatchCommand reads the settings beside the program,
 * builds the platform's disk, fetcher and file hasher for the game folder, and passes them with
 * the current Unix time to RunPatchUpdate. RunPatchUpdate stops at once when the settings lack a
 * list or key; otherwise it fills the session settings and runs a PatchSession. ProgressLines
 * turns the session's progress reports into text lines on the output. The session's message is
 * written as the last line, and its success picks the exit code.
 */
#include "launcher/PatchCommand.h"

#include <chrono>
#include <optional>

#include "launcher/CommandLine.h"
#include "platform/PatchSystem.h"
#include "platform/common/BrandValues.h"

namespace launcher {

namespace {

// A download's progress as lines: one when a file starts, and one each
// time another tenth of all the bytes has come, so that a log stays short
// and a terminal still shows movement.
class ProgressLines {
public:
    // Keeps a reference to the output, so the output must outlive this object; in RunPatchUpdate
    // both live for the whole run.
    explicit ProgressLines(const CommandOutput& out) : out_(out) {}

    void operator()(const patches::PatchProgress& progress)
    {
        using Stage = patches::PatchProgress::Stage;
        switch (progress.stage) {
        case Stage::Finishing: Line("Finishing the update that was stopped..."); break;
        case Stage::Checking: Line("Checking the patch list..."); break;
        case Stage::Installing: Line("Putting the update in place..."); break;
        case Stage::Downloading:
            // A line is written whenever the reported file name changes, and it shows what that
            // file already had.
            if (progress.file != file_) {
                file_ = progress.file;
                Line("Downloading " + file_ + " (" + patches::DescribeBytes(progress.done) + " of " +
                     patches::DescribeBytes(progress.total) + " done)");
            }
            // The speed clock starts at the first download report of the run and is not restarted
            // for later files.
            if (!started_) {
                started_ = Clock::now();
                startBytes_ = progress.done;  // a resumed download counts from here
            }
            if (progress.total > 0) {
                // Suppose 450 of 1000 bytes are done: tenth is 4 and "40%" is printed once, and
                // the next line comes at 500. A total of 0 skips this, avoiding a division by
                // zero.
                const int tenth = static_cast<int>(progress.done * 10 / progress.total);
                // tenth_ only rises, so each tenth is printed at most once, and 0% is never
                // printed because tenth_ starts at 0.
                if (tenth > tenth_) {
                    tenth_ = tenth;
                    Line("  " + std::to_string(tenth * 10) + "% (" + patches::DescribeBytes(progress.done) + " of " +
                         patches::DescribeBytes(progress.total) + Speed(progress) + ")");
                }
            }
            break;
        }
    }

private:
    using Clock = std::chrono::steady_clock;

    void Line(const std::string& text) { out_(text + '\n'); }

    // ", 12 MB/s, 8 s left" once a speed can be told.
    std::string Speed(const patches::PatchProgress& progress) const
    {
        // Speed is only called after started_ has been set in the Downloading case.
        const double seconds = std::chrono::duration<double>(Clock::now() - *started_).count();
        // Returns an empty text until 0.05 s have passed and bytes have come beyond the starting
        // count.
        if (seconds < 0.05 || progress.done <= startBytes_) return {};
        const double perSecond = static_cast<double>(progress.done - startBytes_) / seconds;
        // For example, with 20 MB left at 10 MB/s this gives 2 s left; the seconds are truncated.
        const auto left = static_cast<std::uint64_t>(static_cast<double>(progress.total - progress.done) / perSecond);
        return ", " + patches::DescribeBytes(static_cast<std::uint64_t>(perSecond)) + "/s, " + std::to_string(left) +
               " s left";
    }

    const CommandOutput& out_;
    std::string file_;
    int tenth_ = 0;
    std::optional<Clock::time_point> started_;
    std::uint64_t startBytes_ = 0;
};

}  // namespace

int RunPatchUpdate(const PatchSettings& settings, patches::PlanMode mode, std::int64_t now,
                   platform::PatchDisk& disk, patches::PatchFetcher& fetcher, patches::FileHasher hasher,
                   const CommandOutput& out)
{
    // Without a list and key, nothing touches the disk or the network.
    if (!settings.Configured()) {
        out("No patch list is configured: the settings' [Patches] section needs ManifestURL and PublicKey.\n");
        return kExitFailed;
    }
    patches::SessionSettings session;
    session.manifestUrls = settings.manifestUrls;
    session.publicKey = settings.publicKey;
    // Another brand's list is refused here too; the launcher itself is
    // updated by its window, which can hand over to the new copy.
    session.self.brand = brand::kApplicationId;
    // Quick trusts sizes and times, while Repair hashes every listed file.
    session.mode = mode;
    session.now = now;
    ProgressLines lines(out);
    patches::PatchSession run(disk, fetcher, std::move(hasher));
    // Each progress report of the session goes to the same ProgressLines, which keeps its state
    // across files.
    const patches::SessionResult result = run.Run(session, [&](const patches::PatchProgress& p) { lines(p); });
    out(result.message + '\n');
    // Any result that is not a success, including a launcher update, ends with kExitFailed.
    return result.Succeeded() ? kExitOk : kExitFailed;
}

int RunPatchCommand(const std::string& launcherFolder, const std::string& programFileName, bool repair,
                    const CommandOutput& out)
{
    const PatchSettings settings = ReadPatchSettings(launcherFolder, programFileName);
    // Drops the last character, the separator the folder ends in. For example, "/games/wow/"
    // becomes "/games/wow".
    const std::string gameFolder = launcherFolder.substr(0, launcherFolder.size() - 1);
    const auto disk = platform::CreatePatchDisk(gameFolder);
    const auto fetcher = platform::CreatePatchFetcher(gameFolder);
    // Seconds since the Unix epoch, taken from the system clock, which the session uses as its
    // current time.
    const std::int64_t now =
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
    return RunPatchUpdate(settings, repair ? patches::PlanMode::Repair : patches::PlanMode::Quick, now, *disk,
                          *fetcher, platform::CreateFileHasher(gameFolder), out);
}

}  // namespace launcher
