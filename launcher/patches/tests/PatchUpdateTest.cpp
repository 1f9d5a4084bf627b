// The window's update: the session on a worker, its progress handed over to
// the GUI thread as the strip's states, and Play held only while files are
// put in place (or, for a required list, until the update ends).
#include "launcher/PatchUpdate.h"

#include <gtest/gtest.h>

#include "FakeServers.h"
#include "PatchTestSupport.h"
#include "platform/testing/FakePatchDisk.h"
#include "platform/testing/FakeWindowSystem.h"

namespace launcher {
namespace {

using patches::PatchProgress;
using patches::SessionOutcome;
using patches::SessionResult;
using platform::testing::FakePatchDisk;
using platform::testing::FakeWindowSystem;
using Kind = UpdateStatus::Kind;
using Stage = PatchProgress::Stage;

// The window: what the strip was shown, and the presses handed back.
struct RecordingWindow : UpdateWindow {
    // Every status the strip was given, in order and with repeats kept; Kinds reads it in
    // collapsed form.
    std::vector<UpdateStatus> shown;
    // Counts StartKeptPlay calls. The tests expect 0, or 1 when a held press is finally let
    // through.
    int keptPlays = 0;
    void ShowUpdate(const UpdateStatus& status) override { shown.push_back(status); }
    void StartKeptPlay() override { ++keptPlays; }
    // Collapses runs of equal kinds, so many Downloading reports count once. For example,
    // Checking, Downloading, Downloading, Installing gives three kinds. A kind that comes back
    // after another stays twice.
    std::vector<Kind> Kinds() const
    {
        std::vector<Kind> kinds;
        for (const UpdateStatus& s : shown)
            if (kinds.empty() || kinds.back() != s.kind) kinds.push_back(s.kind);
        return kinds;
    }
};

// Members are built in declaration order. `update` takes `window`, `windowSystem` and a lambda
// over `clock`, all declared before it, and `servers` is given `disk`, declared just above it.
class PatchUpdateTest : public ::testing::Test {
public:  // for the cases' lambdas
    const std::string mirror = "https://one.example/wow/manifest.json";
    FakeWindowSystem windowSystem;
    RecordingWindow window;
    // Seconds as PatchUpdate reads them through the lambda, on each call, so adding to it between
    // hand-overs makes time pass for the speed shown.
    double clock = 100;
    PatchUpdate update{window, windowSystem, [this] { return clock; }};
    FakePatchDisk disk;
    patches::testing::FakeServers servers{disk};

    // One game file the lists never name, so a test can see that an update or a refusal leaves it
    // alone.
    void SetUp() override { disk.Put("Data/common.MPQ", "game"); }

    // Publishes a list of two patch files (3006 bytes) on the mirror.
    void Publish(bool required, std::uint64_t version = 2)
    {
        using namespace patches::testing;
        // The two contents are 3000 and 6 bytes, giving the 3006 that each Downloading status must
        // show as its total. File's hash is the generichash hex, which the session's local-hash
        // callback also uses, so the two agree.
        patches::Manifest list = MakeList(version, {File("Data/patch-4.MPQ", std::string(3000, '4')),
                                                    File("Data/enGB/patch-enGB-4.MPQ", "locale")});
        list.required = required;
        const std::string json = patches::WriteManifest(list);
        servers.content[mirror] = json;
        // Signed over the exact JSON bytes served, so any later change to `json` would make the
        // signature fail.
        servers.content[mirror + ".minisig"] = Sign(json);
        // Each object sits under the mirror's folder at the same objects/<hash> path that File
        // writes into its entry.
        servers.content["https://one.example/wow/objects/" + list.files[0].sha256] = std::string(3000, '4');
        servers.content["https://one.example/wow/objects/" + list.files[1].sha256] = "locale";
    }

    // The real session over the fake folder and servers, as the program's
    // entry makes it.
    UpdateRunner Session()
    {
        // The bool argument is ignored. A new PatchSession is built for each run, so each Start
        // reads the disk as it is at that moment.
        return [this](const UpdateProgress& progress, bool) {
            // Gives nothing for a missing file and the File hash for a present one. A file already
            // matching the list therefore counts as in place, which is why a second start ends
            // UpToDate.
            patches::PatchSession session(disk, servers, [this](const std::string& path) -> std::optional<std::string> {
                if (!disk.Stat(path)) return std::nullopt;
                return patches::testing::File(path, disk.Content(path)).sha256;
            });
            patches::SessionSettings settings;
            settings.manifestUrls = {mirror};
            settings.publicKey = patches::testing::PublicKeyLine();
            // A fixed now, so that the list's expiry of kNow plus 30 days always lies ahead.
            settings.now = patches::testing::kNow;
            return session.Run(settings, progress);
        };
    }

    // Starts the update and lets its worker run to the end; what it handed
    // over waits for the GUI thread (RunNextHandedOver).
    void StartAndRunWorker(UpdateRunner runner)
    {
        // Start only queues the session. Exactly one worker must be waiting, or nothing ran off
        // the GUI thread.
        update.Start(std::move(runner));
        ASSERT_EQ(windowSystem.workers.size(), 1u) << "the session runs on a worker";
        // Runs the session to its end. Every progress report and the result wait as hand-overs
        // until the test applies them.
        windowSystem.RunWorkers();
    }

    // Runs hand-overs on the GUI thread until the strip shows `kind`.
    void RunUntil(Kind kind)
    {
        // Applies queued hand-overs one at a time. If the queue empties before `kind` shows, the
        // assertion reports it.
        while (update.Status().kind != kind)
            ASSERT_TRUE(windowSystem.RunNextHandedOver()) << "the strip never showed the state";
    }
};

TEST_F(PatchUpdateTest, NothingRunsOnTheGuiThreadAndTheStatesComeInOrder)
{
    // Not required, so Play is held only while the files are put in place.
    Publish(false);
    // Synchronous part of Start: the strip shows Checking before any request is made.
    update.Start(Session());
    // Started, the strip says so at once; the session has not run yet.
    EXPECT_EQ(update.Status().kind, Kind::Checking);
    EXPECT_EQ(update.Status().line, "Checking for updates\u2026");
    EXPECT_TRUE(servers.requests.empty());
    // The worker finishes here, but the window hears nothing of it yet.
    windowSystem.RunWorkers();
    EXPECT_EQ(window.Kinds(), std::vector<Kind>{Kind::Checking}) << "nothing reaches the window off its thread";

    // Draining the hand-overs shows the whole sequence, with repeated Downloading reports
    // collapsed by Kinds.
    windowSystem.RunHandedOver();
    EXPECT_EQ(window.Kinds(), (std::vector<Kind>{Kind::Checking, Kind::Downloading, Kind::Installing, Kind::Installed}));
    EXPECT_EQ(update.Status().line, "The update to version 2 is installed.");
    EXPECT_FALSE(update.Running());
    EXPECT_EQ(disk.Content("Data/enGB/patch-enGB-4.MPQ"), "locale");
    // Each Downloading status names its file and carries the total of both files, 3006 bytes.
    for (const UpdateStatus& s : window.shown)
        if (s.kind == Kind::Downloading) {
            EXPECT_EQ(s.line, "Downloading " + s.file);
            EXPECT_EQ(s.total, 3006u);
        }

    // The next start finds the folder up to date.
    PatchUpdate again{window, windowSystem};
    window.shown.clear();
    again.Start(Session());
    windowSystem.RunWorkers();
    windowSystem.RunHandedOver();
    EXPECT_EQ(window.Kinds(), (std::vector<Kind>{Kind::Checking, Kind::UpToDate}));
    EXPECT_EQ(again.Status().line, "Up to date");
}

TEST_F(PatchUpdateTest, NothingInstalledShowsTheSessionsReason)
{
    // Each case serves something, or nothing, and must end NotInstalled with the session's reason
    // in the line.
    struct Case {
        const char* what;
        std::function<void(PatchUpdateTest&)> serve;
        const char* says;
    } cases[] = {
        {"offline", [](PatchUpdateTest&) {}, "No update"},
        {"a flipped byte in the signature",
         [](PatchUpdateTest& t) {
             t.Publish(false);
             std::string& signature = t.servers.content[t.mirror + ".minisig"];
             // Flips the low bit of a character ten bytes into the second line, which holds the
             // signature in minisign's format.
             signature[signature.find('\n') + 10] ^= 1;
         },
         "Update refused"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from empty servers and an empty strip record.
        servers.content.clear();
        window.shown.clear();
        c.serve(*this);
        // A fresh PatchUpdate per case, so no state carries over from the previous case.
        PatchUpdate one{window, windowSystem};
        one.Start(Session());
        windowSystem.RunWorkers();
        windowSystem.RunHandedOver();
        EXPECT_EQ(window.Kinds(), (std::vector<Kind>{Kind::Checking, Kind::NotInstalled}));
        EXPECT_NE(one.Status().line.find(c.says), std::string::npos) << one.Status().line;
        // Neither failure touches the folder: the game file is intact and no patch file appears.
        EXPECT_EQ(disk.Content("Data/common.MPQ"), "game");
        EXPECT_FALSE(disk.Stat("Data/patch-4.MPQ"));
    }
}

TEST_F(PatchUpdateTest, PlayWaitsOnlyWhileFilesArePutInPlaceOrARequiredListDownloads)
{
    // `pressedWhile` is the strip state at which Play is pressed, and `startsAtOnce` is what
    // PlayPressed must return then. Outside a required list, only Installing holds the press. A
    // required list holds it from Downloading on, since while Checking the list is not yet known
    // to be required.
    struct Case {
        const char* what;
        bool required;
        Kind pressedWhile;
        bool startsAtOnce;
    } cases[] = {
        {"checking the list", false, Kind::Checking, true},
        {"downloading an update", false, Kind::Downloading, true},
        {"putting the files in place", false, Kind::Installing, false},
        {"checking a list not yet known to be required", true, Kind::Checking, true},
        {"downloading a required update", true, Kind::Downloading, false},
        {"putting a required update in place", true, Kind::Installing, false},
        {"after the install", false, Kind::Installed, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, a blank window and an empty server, then
        // publishes again, so every case installs from scratch.
        FakePatchDisk freshDisk;
        servers.content.clear();
        window = {};
        disk = freshDisk;
        Publish(c.required);
        PatchUpdate one{window, windowSystem, [this] { return clock; }};
        one.Start(Session());
        windowSystem.RunWorkers();
        while (one.Status().kind != c.pressedWhile) ASSERT_TRUE(windowSystem.RunNextHandedOver());

        EXPECT_EQ(one.PlayPressed(), c.startsAtOnce);
        if (!c.startsAtOnce) {
            EXPECT_TRUE(one.Status().playWaits);
            EXPECT_EQ(one.Status().line, "Play starts when the update is in place");
            // A second press while held returns false and does not add a second kept play.
            EXPECT_FALSE(one.PlayPressed()) << "a second press is the same kept press";
        }
        EXPECT_EQ(window.keptPlays, 0);
        // Running the rest to Installed lets a kept press through exactly once, right after the
        // files are committed.
        windowSystem.RunHandedOver();
        EXPECT_EQ(one.Status().kind, Kind::Installed);
        // The kept press starts the game once, right after the commit.
        EXPECT_EQ(window.keptPlays, c.startsAtOnce ? 0 : 1);
        // Once the update has ended, Play starts at once.
        EXPECT_TRUE(one.PlayPressed());
    }
}

TEST_F(PatchUpdateTest, AFailedRequiredUpdateStillStartsTheKeptPressWithTheReasonShown)
{
    // Required, so a press during Downloading is held.
    Publish(true);
    // Both objects answer with the wrong bytes: the download fails its hash.
    for (auto& [url, body] : servers.content)
        if (url.find("/objects/") != std::string::npos) body[0] ^= 1;
    // Both object downloads now fail their hash check.
    StartAndRunWorker(Session());
    RunUntil(Kind::Downloading);
    EXPECT_FALSE(update.PlayPressed());
    windowSystem.RunHandedOver();
    EXPECT_EQ(update.Status().kind, Kind::NotInstalled);
    EXPECT_FALSE(update.Status().line.empty());
    // Even a failed required update releases the kept press. The strip keeps the reason, and no
    // patch file is put in place.
    EXPECT_EQ(window.keptPlays, 1);
    EXPECT_FALSE(disk.Stat("Data/patch-4.MPQ"));
}

TEST_F(PatchUpdateTest, AnInterruptedInstallBeingFinishedHoldsPlay)
{
    // A session that first finishes an interrupted install (Finishing) and then checks. Finishing
    // shows as Installing on the strip.
    StartAndRunWorker([](const UpdateProgress& progress, bool) {
        progress({PatchProgress::Stage::Finishing});
        progress({PatchProgress::Stage::Checking});
        return SessionResult{SessionOutcome::UpToDate, "The game is up to date."};
    });
    RunUntil(Kind::Installing);
    // The press is held during Finishing like any install.
    EXPECT_FALSE(update.PlayPressed());
    ASSERT_TRUE(windowSystem.RunNextHandedOver());
    EXPECT_EQ(update.Status().kind, Kind::Checking);
    // Moving on to Checking does not release the press; only the session's result does.
    EXPECT_EQ(window.keptPlays, 0) << "the kept press waits for the session's end";
    windowSystem.RunHandedOver();
    EXPECT_EQ(window.keptPlays, 1);
}

TEST_F(PatchUpdateTest, DownloadsShowSpeedAndTimeLeftAtMostAFewTimesASecond)
{
    StartAndRunWorker([](const UpdateProgress& progress, bool) {
        // One file at 1 MB of 21 MB. MB here means 10^6 bytes, so 21,000,000 shows as 21.0.
        PatchProgress p{Stage::Downloading, "Data/patch-4.MPQ", 1'000'000, 21'000'000, false};
        // Reports of one file that follow at once go to the window as one.
        for (int i = 0; i < 100; ++i, p.done += 1000) progress(p);
        // A new file goes at once.
        progress({Stage::Downloading, "Data/patch-5.MPQ", 5'000'000, 21'000'000, false});
        // This ends in three hand-overs in all: the first file's reports, the new file, and the
        // result.
        return SessionResult{SessionOutcome::Offline, "No update: no mirror answered."};
    });
    ASSERT_TRUE(windowSystem.RunNextHandedOver());
    EXPECT_EQ(update.Status().file, "Data/patch-4.MPQ");
    // The clock is still at 100, so no speed or time left is shown yet.
    EXPECT_EQ(DownloadLine(update.Status()), "1.0 of 21.0 MB") << "no speed before a second has passed";
    // Two seconds later 4 MB more have come: 2 MB/s, 16 MB left.
    clock += 2;
    ASSERT_TRUE(windowSystem.RunNextHandedOver());
    EXPECT_EQ(update.Status().file, "Data/patch-5.MPQ");
    EXPECT_EQ(DownloadLine(update.Status()), "5.0 of 21.0 MB, 2.0 MB/s, 0:08 left");
    ASSERT_TRUE(windowSystem.RunNextHandedOver());
    EXPECT_EQ(update.Status().kind, Kind::NotInstalled);
    // A fourth hand-over does not exist.
    EXPECT_FALSE(windowSystem.RunNextHandedOver());

    // Fields set by hand, so DownloadLine is checked on its own. 9,000,000,000 bytes is 9000.0 MB,
    // and 9000 s is 2 h 30 min, which shows an hours field.
    UpdateStatus hours;
    hours.done = 0;
    hours.total = 9'000'000'000;
    hours.bytesPerSecond = 1e6;
    hours.secondsLeft = 9000;
    EXPECT_EQ(DownloadLine(hours), "0.0 of 9000.0 MB, 1.0 MB/s, 2:30:00 left");
}

TEST_F(PatchUpdateTest, AWindowThatClosedHearsNothingMore)
{
    // Set by the runner itself, proving that the worker still ran after its PatchUpdate was gone.
    bool ran = false;
    {
        PatchUpdate closing{window, windowSystem};
        closing.Start([&ran](const UpdateProgress& progress, bool) {
            ran = true;
            progress({Stage::Installing});
            return SessionResult{SessionOutcome::Installed, "The update to version 2 is installed."};
        });
        // Drops the Checking that Start showed at once. After that, anything shown would have come
        // from the worker.
        window.shown.clear();
    }
    // The worker outlives the window and ends on its own.
    windowSystem.RunWorkers();
    // The PatchUpdate was destroyed before its worker ran.
    EXPECT_TRUE(ran);
    EXPECT_FALSE(windowSystem.RunNextHandedOver()) << "a closed window is handed nothing";
    EXPECT_TRUE(window.shown.empty());
}

}  // namespace
}  // namespace launcher
