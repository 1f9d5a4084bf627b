// The launcher's own update: which program a list offers this copy, the
// session that fetches and verifies it before the game's files, and the
// window's swap to it (put in place, started, watched, or put back).
#include "launcher/patches/LauncherUpdate.h"

#include <gtest/gtest.h>

#include "FakeServers.h"
#include "PatchTestSupport.h"
#include "launcher/PatchUpdate.h"
#include "launcher/ProgramSwap.h"
#include "launcher/patches/ManifestCheck.h"
#include "launcher/patches/PatchSession.h"
#include "platform/common/BrandValues.h"
#include "platform/testing/FakePatchDisk.h"
#include "platform/testing/FakeProgramUpdate.h"
#include "platform/testing/FakeWindowSystem.h"

namespace patches {
namespace {

using namespace testing;
using platform::testing::FakePatchDisk;

// The running copy's brand, build name and version. The cases below compare every offered version
// against its 1.0.0.
const ThisLauncher kSelf{"tolvendrik-launcher", "linux-x86_64", "1.0.0"};

// The entry's size and hash come from `content` as File computes them, so "new" gives size 3. The
// url is "objects/" plus that hash, the same path Publish serves relative to the folder.
LauncherBuild Program(const std::string& build, const std::string& version, const std::string& content)
{
    const ManifestFile file = File("launcher", content);
    return {build, version, file.size, file.sha256, "objects/" + file.sha256};
}

TEST(LauncherVersions, CompareNumberByNumber)
{
    // `order` is the expected sign for a against b. The loop also checks the swapped pair, which
    // must give the opposite sign.
    const struct {
        const char *a, *b;
        int order;
    } cases[] = {
        {"1.0.1", "1.0.0", 1}, {"1.0.0", "1.0.0", 0}, {"1.0", "1.0.0.0", 0}, {"1.10", "1.9", 1},
        {"2", "1.99.99", 1},   {"0.9.9", "1", -1},    {"1.0.0", "x", 1},     {"", "1", -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CompareLauncherVersions(c.a, c.b), c.order) << c.a << " vs " << c.b;
        EXPECT_EQ(CompareLauncherVersions(c.b, c.a), -c.order) << c.b << " vs " << c.a;
    }
    // Expected to be refused: empty parts, a sign, a space, a leading letter, five parts and a
    // ten-digit number. The compare cases above show that an unparsable version ranks below any
    // valid one.
    for (const char* bad : {"", "1.", ".1", "1..2", "1.2.3.4.5", "v1", "1.-2", "1 .2", "1234567890"})
        EXPECT_FALSE(ParseLauncherVersion(bad)) << bad;
}

TEST(LauncherChoice, OnlyAHigherVersionForThisBuildOfThisBrandThatNeverFailedHere)
{
    Manifest list = MakeList(3, {});
    list.brand = kSelf.brand;
    // The other build is listed first, so the choice must go by build name and not by position.
    // otherBuildOnly erases index 1, which is the linux-x86_64 entry.
    list.launchers = {Program("windows-x64", "1.0.5", "win"), Program("linux-x86_64", "1.0.1", "new")};
    Manifest otherBuildOnly = list;
    otherBuildOnly.launchers.erase(otherBuildOnly.launchers.begin() + 1);
    Manifest noBrand = list;
    noBrand.brand.clear();
    Manifest otherBrand = list;
    otherBrand.brand = "eversong-vale-launcher";
    Manifest lower = list;
    lower.launchers[1].version = "0.9.9";
    Manifest same = list;
    // "1.0" counts as equal to the running 1.0.0 because missing parts compare as zero.
    same.launchers[1].version = "1.0";

    const struct {
        const char* what;
        const Manifest& list;
        std::string failed;
        LauncherChoice choice;
    } cases[] = {
        {"a higher version", list, "", LauncherChoice::Take},
        {"a higher version than one that failed", list, "1.0.0.9", LauncherChoice::Take},
        {"the version that failed here", list, "1.0.1", LauncherChoice::FailedBefore},
        {"a lower version than one that failed", list, "1.2", LauncherChoice::FailedBefore},
        {"the same version", same, "", LauncherChoice::NotNewer},
        {"a lower version", lower, "", LauncherChoice::NotNewer},
        {"only another build", otherBuildOnly, "", LauncherChoice::NotOffered},
        {"a list without a brand", noBrand, "", LauncherChoice::NoBrand},
        {"another brand's list", otherBrand, "", LauncherChoice::OtherBrand},
    };
    for (const auto& c : cases) {
        const LauncherDecision decision = ChooseLauncher(c.list, kSelf, c.failed);
        EXPECT_EQ(decision.choice, c.choice) << c.what;
        // The chosen program is set exactly when the choice is Take, and for each Take case it is
        // the linux-x86_64 entry.
        EXPECT_EQ(decision.program != nullptr, c.choice == LauncherChoice::Take) << c.what;
        if (decision.program) {
            EXPECT_EQ(decision.program->version, "1.0.1");
        }
    }
}

// Round-trips the brand and the launcher table through WriteManifest and ParseManifest, then has
// each malformed field fail with a detail naming it.
TEST(LauncherList, BrandAndLaunchersAreWrittenAndReadBackAndCheckedField)
{
    Manifest list = MakeList(3, {File("Data/patch-4.MPQ", "four")});
    list.brand = kSelf.brand;
    list.launchers = {Program("linux-x86_64", "1.0.1", "new"), Program("windows-x86", "1.0.1", "win")};
    const ManifestParse parse = ParseManifest(WriteManifest(list));
    ASSERT_EQ(parse.error, ManifestError::None) << parse.detail;
    EXPECT_EQ(parse.manifest.brand, kSelf.brand);
    ASSERT_EQ(parse.manifest.launchers.size(), 2u);
    ASSERT_TRUE(parse.manifest.LauncherFor("windows-x86"));
    EXPECT_EQ(parse.manifest.LauncherFor("windows-x86")->sha256, list.launchers[1].sha256);
    EXPECT_EQ(parse.manifest.LauncherFor("linux-x86_64")->url, list.launchers[0].url);
    EXPECT_EQ(parse.manifest.LauncherFor("linux-x86_64")->size, 3u);
    EXPECT_FALSE(parse.manifest.LauncherFor("windows-x64"));
    // A list without them writes neither key.
    const std::string plain = WriteManifest(MakeList(3, {}));
    EXPECT_EQ(plain.find("brand"), std::string::npos);
    EXPECT_EQ(plain.find("launchers"), std::string::npos);

    // `good` holds the other fields of a valid launcher entry, so each bad case breaks exactly one
    // field.
    const std::string good = R"("size": 3, "sha256": ")" + Hex64('a') + R"(", "url": "u")";
    const struct {
        std::string fields;
        const char* named;
    } bad[] = {
        {R"("brand": 5,)", "brand"},
        {R"("brand": "",)", "brand"},
        {R"("launchers": [],)", "launchers"},
        {R"("launchers": {"linux-x86_64": 1},)", "linux-x86_64"},
        {R"("launchers": {"linux-x86_64": {"version": "1.0.x", )" + good + "}},", "version"},
        {R"("launchers": {"linux-x86_64": {"version": 2, )" + good + "}},", "version"},
        {R"("launchers": {"linux-x86_64": {"version": "2", "size": -3, "sha256": ")" + Hex64('a') +
             R"(", "url": "u"}},)",
         "size"},
        {R"("launchers": {"linux-x86_64": {"version": "2", "size": 3, "sha256": "ab", "url": "u"}},)", "sha256"},
        {R"("launchers": {"linux-x86_64": {"version": "2", "size": 3, "sha256": ")" + Hex64('a') + R"("}},)", "url"},
    };
    for (const auto& c : bad) {
        // Each bad fragment is spliced between the required keys and the empty file list. It must
        // give BadField, with a detail naming the field.
        const ManifestParse p = ParseManifest(R"({"format": 1, "version": 1, "expires": "2030-01-01T00:00:00Z", )" +
                                              c.fields + R"( "files": []})");
        EXPECT_EQ(p.error, ManifestError::BadField) << c.fields;
        EXPECT_NE(p.detail.find(c.named), std::string::npos) << c.fields << ": " << p.detail;
    }
}

TEST(LauncherList, AnotherBrandsListIsRefusedWholeAndOneWithoutABrandIsTaken)
{
    Manifest list = MakeList(5, {File("Data/patch-4.MPQ", "four")});
    for (const auto& [brand, verdict] :
         {std::pair<std::string, ManifestVerdict>{"eversong-vale-launcher", ManifestVerdict::OtherBrand},
          {kSelf.brand, ManifestVerdict::Accepted},
          {"", ManifestVerdict::Accepted}}) {
        list.brand = brand;
        const std::string json = WriteManifest(list);
        // Only the brand changes between the three runs. An empty brand is accepted like a
        // matching one, and a foreign brand's message must name it and fit on one line.
        const ManifestCheck check = CheckManifest({json, Sign(json), PublicKeyLine(), 4, kNow, kSelf.brand});
        EXPECT_EQ(check.verdict, verdict) << brand;
        if (verdict == ManifestVerdict::OtherBrand) {
            EXPECT_NE(check.message.find("another launcher ('eversong-vale-launcher')"), std::string::npos)
                << check.message;
            EXPECT_EQ(check.message.find('\n'), std::string::npos);
        }
    }
}

// The session against fake servers: the launcher comes before the game's
// files, and only a verified one stops the session.
class LauncherSessionTest : public ::testing::Test {
public:
    // The list and its objects share one folder: Publish serves each object at folder + "objects/"
    // + hash, matching the relative url that Program writes.
    const std::string mirror = "https://one.example/wow/manifest.json";
    const std::string folder = "https://one.example/wow/";
    FakePatchDisk disk;
    FakeServers servers{disk};
    Manifest list = MakeList(2, {File("Data/patch-4.MPQ", "four")});
    LauncherBuild program = Program("linux-x86_64", "1.0.1", "new launcher");
    // Set by a case to corrupt the served launcher after Publish has written it.
    bool flip = false;

    void SetUp() override
    {
        list.brand = kSelf.brand;
        list.launchers = {program};
    }
    void Publish()
    {
        const std::string json = WriteManifest(list);
        servers.content[mirror] = json;
        servers.content[mirror + ".minisig"] = Sign(json);
        servers.content[folder + "objects/" + list.files[0].sha256] = "four";
        servers.content[folder + "objects/" + program.sha256] = "new launcher";
    }
    // By default the session may fetch the launcher, as the window's update does.
    SessionResult Run(bool updateLauncher = true)
    {
        Publish();
        // The hasher reports a missing file as nullopt and otherwise the SHA-256 of the fake
        // disk's content, so it matches what FakeServers returns on download.
        PatchSession session(disk, servers, [this](const std::string& path) -> std::optional<std::string> {
            if (!disk.Stat(path)) return std::nullopt;
            return File(path, disk.Content(path)).sha256;
        });
        SessionSettings settings;
        settings.manifestUrls = {mirror};
        settings.publicKey = PublicKeyLine();
        settings.now = kNow;
        settings.self = kSelf;
        settings.updateLauncher = updateLauncher;
        return session.Run(settings, {});
    }
};

TEST_F(LauncherSessionTest, AVerifiedLauncherStopsTheSessionBeforeTheGamesFiles)
{
    const SessionResult result = Run();
    EXPECT_EQ(result.outcome, SessionOutcome::LauncherReady) << result.message;
    EXPECT_EQ(result.message, "Updating the launcher to 1.0.1\u2026");
    EXPECT_EQ(result.launcherVersion, "1.0.1");
    // The verified program is staged under kStagingFolder, named by its hash, and keeps the served
    // bytes.
    EXPECT_EQ(result.launcherStaged, std::string(kStagingFolder) + "/" + program.sha256);
    EXPECT_EQ(disk.Content(result.launcherStaged), "new launcher");
    // The session stops before the plan is carried out, so the game's file is not yet on disk.
    EXPECT_FALSE(disk.Stat("Data/patch-4.MPQ")) << "the new launcher updates the game's files";
}

// Each case leaves the launcher aside and still expects the game's files installed. Only a
// launcher that was fetched and failed verification leaves a problem line.
TEST_F(LauncherSessionTest, ALauncherThatIsNotTakenLeavesTheGamesFilesToGoOnAsAlways)
{
    const struct {
        const char* what;
        std::function<void(LauncherSessionTest&)> arrange;
        const char* problem;  // empty: nothing said about the launcher
    } cases[] = {
        {"a flipped byte", [](LauncherSessionTest& t) { t.flip = true; },
         "The launcher 1.0.1 was not taken: its content does not match the list."},
        {"a version that failed here",
         [](LauncherSessionTest& t) { ASSERT_TRUE(RecordFailedLauncherVersion(t.disk, "1.0.1").Ok()); }, ""},
        {"a lower version", [](LauncherSessionTest& t) { t.list.launchers[0].version = "0.9"; }, ""},
        {"a list without a brand", [](LauncherSessionTest& t) { t.list.brand.clear(); }, ""},
        {"the command line's update", nullptr, ""},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh disk. SetUp then puts back the brand and launcher entry that an
        // earlier case's arrange may have changed.
        disk = FakePatchDisk();
        SetUp();
        if (c.arrange) c.arrange(*this);
        const SessionResult result = [&] {
            Publish();
            // std::exchange reads and clears flip. XOR with 1 changes one bit of the first byte,
            // so the size still matches the list but the hash does not.
            if (std::exchange(flip, false)) servers.content[folder + "objects/" + program.sha256][0] ^= 1;
            PatchSession session(disk, servers, [this](const std::string& path) -> std::optional<std::string> {
                if (!disk.Stat(path)) return std::nullopt;
                return File(path, disk.Content(path)).sha256;
            });
            // updateLauncher is true for every case with an arrange step. The last case has none
            // and runs like the command line, which never fetches the launcher.
            SessionSettings settings{{mirror}, PublicKeyLine(), PlanMode::Quick, kNow, kSelf, c.arrange != nullptr};
            return session.Run(settings, {});
        }();
        EXPECT_EQ(result.outcome, SessionOutcome::Installed) << c.what << ": " << result.message;
        EXPECT_EQ(disk.Content("Data/patch-4.MPQ"), "four") << c.what;
        EXPECT_EQ(result.launcherProblem, c.problem) << c.what;
        // A launcher download that failed verification must not stay in the staging folder either.
        EXPECT_TRUE(disk.ListFiles(std::string(kStagingFolder)).empty()) << c.what << ": no stray download";
    }
}

TEST_F(LauncherSessionTest, AnotherBrandsListChangesNothing)
{
    list.brand = "eversong-vale-launcher";
    SetUp();
    // Set after SetUp, because SetUp writes this launcher's own brand into the list.
    list.brand = "eversong-vale-launcher";
    const SessionResult result = Run();
    EXPECT_EQ(result.outcome, SessionOutcome::Refused);
    EXPECT_NE(result.message.find("another launcher"), std::string::npos) << result.message;
    EXPECT_FALSE(disk.Stat("Data/patch-4.MPQ"));
    // A refused list stops the session before anything is fetched, so neither the game's file nor
    // the launcher is on disk.
    EXPECT_FALSE(disk.Stat(std::string(kStagingFolder) + "/" + program.sha256));
}

}  // namespace
}  // namespace patches

namespace launcher {
namespace {

using patches::SessionOutcome;
using patches::SessionResult;
using platform::testing::FakeHandedOverProgram;
using platform::testing::FakePatchDisk;
using platform::testing::FakeProgramFile;
using platform::testing::FakeProgramFolder;
using platform::testing::FakeWindowSystem;
using Kind = UpdateStatus::Kind;

// Records each status the update shows and counts kept Play starts and departures. WindowPlace
// reports 120,80, which comes back inside the handover.
struct SwapWindow : UpdateWindow {
    std::vector<UpdateStatus> shown;
    int keptPlays = 0, left = 0;
    void ShowUpdate(const UpdateStatus& status) override { shown.push_back(status); }
    void StartKeptPlay() override { ++keptPlays; }
    void WindowPlace(int& x, int& y) override { x = 120, y = 80; }
    void LeaveForNewLauncher() override { ++left; }
    // Collapses consecutive repeats, so a line shown several times in a row appears once.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const UpdateStatus& s : shown)
            if (lines.empty() || lines.back() != s.line) lines.push_back(s.line);
        return lines;
    }
};

// The window's update with the swap's system in memory: the session is
// scripted (its first run offers 1.0.1, later ones find the game up to
// date), the program folder and the started copy are fakes.
struct SwapScene {
    SwapScene() { SetUp(); }
    // The fake system's lambdas capture `this`, so a copy would still call back into the original
    // scene.
    SwapScene(const SwapScene&) = delete;

    // A path relative to the game folder. fullPath and createMarker add and strip the
    // "/games/wow/" prefix.
    const std::string staged = "Launcher.patches-staging/abc";
    FakeWindowSystem windowSystem;
    SwapWindow window;
    FakePatchDisk disk;
    FakeProgramFolder folder;
    std::shared_ptr<FakeHandedOverProgram> started;
    std::vector<platform::Handover> handovers;
    std::vector<std::string> steps;
    std::string startError;
    std::optional<platform::Handover> handedOverToThis;
    int sessions = 0;
    std::vector<bool> mayTake;  // what each session was allowed
    ProgramSwapSystem system;
    // Declared after the window, the window system and the swap system, so those are built before
    // it. now is in milliseconds, the unit of AdvanceTime, so dividing by 1000 gives seconds.
    PatchUpdate update{window, windowSystem, [this] { return windowSystem.now / 1000.0; }, system};

    void SetUp()
    {
        disk.Put(staged, "new");
        // The program folder's staged entry uses the full path with the same content, so the swap
        // finds the bytes the session verified.
        folder.staged.push_back({"/games/wow/" + staged, "new"});
        system.buildName = [] { return "linux-x86_64"; };
        system.openProgram = [this] { return std::make_unique<FakeProgramFile>(folder); };
        // Checks that the copy started is the program's usual path and records each handover. When
        // startError is set it fails with that text and returns no program.
        system.startHandedOver = [this](const std::string& program, const platform::Handover& handover,
                                        std::string& error) -> std::unique_ptr<platform::HandedOverProgram> {
            EXPECT_EQ(program, "/games/wow/Launcher");
            handovers.push_back(handover);
            if (!startError.empty()) {
                error = startError;
                return nullptr;
            }
            // The test watches the copy also after the swap let go of it.
            struct Handle : platform::HandedOverProgram {
                std::shared_ptr<FakeHandedOverProgram> copy;
                std::optional<platform::ProcessEnd> Poll() override { return copy->Poll(); }
                void Stop() override { copy->Stop(); }
            };
            started = std::make_shared<FakeHandedOverProgram>();
            auto handle = std::make_unique<Handle>();
            handle->copy = started;
            return handle;
        };
        system.startedByHandover = [this] { return handedOverToThis; };
        system.createMarker = [this](const std::string& path) {
            // Strips the full-path prefix, so the marker lands in the fake disk at the relative
            // path the tests check.
            disk.Put(path.substr(std::string("/games/wow/").size()), "");
            return true;
        };
        // Aliasing constructor with an empty owner: the pointer refers to the scene's disk but
        // owns nothing, so releasing it never deletes that disk.
        system.openGameFolder = [this] { return std::shared_ptr<platform::PatchDisk>(std::shared_ptr<void>(), &disk); };
        system.fullPath = [](const std::string& path) { return "/games/wow/" + path; };
        // Each step name is kept in order, for the sequence checked after the marker is seen.
        system.reached = [this](std::string_view step) { steps.emplace_back(step); };
    }

    // A session that downloaded and verified 1.0.1.
    SessionResult Ready() const
    {
        SessionResult ready{SessionOutcome::LauncherReady, "Updating the launcher to 1.0.1\u2026"};
        ready.launcherStaged = staged;
        ready.launcherVersion = "1.0.1";
        return ready;
    }
    // The window's update: its first session offers 1.0.1, each later one
    // ends as `later`.
    void StartUpdate(SessionResult later = {SessionOutcome::UpToDate, "The game is up to date."})
    {
        update.Start([this, later](const UpdateProgress&, bool mayTakeLauncher) {
            mayTake.push_back(mayTakeLauncher);
            // Post-increment: the first call sees 0 and returns Ready, and every later call
            // returns `later`. mayTake records what each call was allowed.
            return sessions++ > 0 ? later : Ready();
        });
        windowSystem.RunWorkers();
        windowSystem.RunHandedOver();
    }
    // The new copy's window comes up: it creates its marker.
    void NewWindowUp()
    {
        // Plays the new copy starting with the handover the old one passed, so WindowIsUp creates
        // the marker. Resetting afterwards makes later calls look like a plain start.
        handedOverToThis = handovers.back();
        ProgramSwap::WindowIsUp(system);
        handedOverToThis.reset();
    }
    std::string Failed() const
    {
        // brand::kVersion is the version this copy runs, which the message names as the one kept.
        return std::string("The launcher's update to 1.0.1 failed; version ") + brand::kVersion + " runs.";
    }
};

class ProgramSwapTest : public ::testing::Test, public SwapScene {};

TEST_F(ProgramSwapTest, TheMarkerOfTheNewWindowEndsThisCopyAndItsKeptProgram)
{
    StartUpdate();
    EXPECT_EQ(update.Status().line, "Updating the launcher to 1.0.1\u2026");
    EXPECT_FALSE(update.PlayPressed()) << "Play waits while the program is swapped";
    EXPECT_EQ(folder.program, "new");
    EXPECT_EQ(folder.oldCopy, "old");
    ASSERT_EQ(handovers.size(), 1u);
    // The handover names the marker path in the game folder and the window's place, taken from
    // SwapWindow.
    EXPECT_EQ(handovers[0], (platform::Handover{"/games/wow/Launcher.patches-started", 120, 80}));
    // Five seconds without a marker must not end the old copy.
    windowSystem.AdvanceTime(5000);
    EXPECT_EQ(window.left, 0) << "no marker yet: the old copy waits";
    NewWindowUp();
    // One watch period after the marker appears lets the old copy see it, leave and remove the
    // marker.
    windowSystem.AdvanceTime(ProgramSwap::kWatchMilliseconds);
    EXPECT_EQ(window.left, 1);
    EXPECT_FALSE(folder.oldCopy) << "Linux lets go of the kept program at once";
    EXPECT_FALSE(disk.Stat("Launcher.patches-started"));
    EXPECT_EQ(sessions, 1) << "the game's files are the new copy's to update";
    // The order the swap reports: verification, putting in place, start, the new window, its
    // marker, then the old copy seeing it.
    EXPECT_EQ(steps, (std::vector<std::string>{"verified", "in-place", "started", "window-up", "marker-created",
                                               "marker-seen"}));
    EXPECT_EQ(windowSystem.RunningTimers(), 0u);
}

TEST_F(ProgramSwapTest, ANewCopyThatFailsPutsTheOldOneBackAndTheUpdateGoesOn)
{
    const struct {
        const char* what;
        std::function<void(SwapScene&)> fail;
        // When the failure shows. 0 marks the case where the copy cannot start at all, which fails
        // at once.
        unsigned long long after;  // milliseconds
        // How often the swap must stop the new copy: only a copy that is still running at the
        // deadline is stopped, while one that crashed or exited has already ended.
        int stops;
    } cases[] = {
        {"it crashes at start",
         [](SwapScene& t) {
             t.started->end = platform::ProcessEnd{true, 11, "Segmentation fault"};
         },
         ProgramSwap::kWatchMilliseconds, 0},
        {"it exits at start",
         [](SwapScene& t) {
             t.started->end = platform::ProcessEnd{false, 1, ""};
         },
         ProgramSwap::kWatchMilliseconds, 0},
        {"no window within 30 s", nullptr, 30'000, 1},
        {"it cannot be started", nullptr, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SwapScene t;
        const bool cannotStart = c.after == 0;
        t.startError = cannotStart ? "Permission denied" : "";
        t.StartUpdate();
        if (c.fail) c.fail(t);
        if (!cannotStart) {
            // Runs to one watch period before the failure shows, then one more period. The program
            // must still be the new one in between.
            t.windowSystem.AdvanceTime(c.after - ProgramSwap::kWatchMilliseconds);
            EXPECT_EQ(t.folder.program, "new") << "still within its time";
            t.windowSystem.AdvanceTime(ProgramSwap::kWatchMilliseconds);
            EXPECT_EQ(t.started->stops, c.stops);
        }
        EXPECT_EQ(t.folder.program, "old");
        EXPECT_FALSE(t.folder.oldCopy);
        // The version is recorded as failed here, so later lists offering it are held back
        // (FailedBefore).
        EXPECT_EQ(patches::ReadFailedLauncherVersion(t.disk), "1.0.1");
        EXPECT_EQ(t.window.left, 0);
        EXPECT_EQ(t.update.Status().line, t.Failed());
        EXPECT_EQ(t.update.Status().kind, Kind::NotInstalled);
        // The session runs again, and once it found the game's files up to
        // date the strip still says why the launcher was not updated.
        t.windowSystem.RunWorkers();
        t.windowSystem.RunHandedOver();
        // The second session ran, and was not allowed the launcher, as the put-in-place case
        // shows.
        EXPECT_EQ(t.sessions, 2);
        EXPECT_EQ(t.update.Status().line, t.Failed());
        EXPECT_FALSE(t.update.Running());
        EXPECT_EQ(t.windowSystem.RunningTimers(), 0u);
    }
}

TEST_F(ProgramSwapTest, WhenTheGamesFilesAreInstalledAfterAFailureTheStripSaysBoth)
{
    StartUpdate({SessionOutcome::Installed, "The update to version 2 is installed."});
    started->end = platform::ProcessEnd{false, 1, ""};
    windowSystem.AdvanceTime(ProgramSwap::kWatchMilliseconds);
    windowSystem.RunWorkers();
    windowSystem.RunHandedOver();
    // When the later session installs the game's files, its line is appended to the launcher's
    // failure rather than replacing it.
    EXPECT_EQ(update.Status().line, Failed() + " The game's files are updated.");
    EXPECT_EQ(update.Status().kind, Kind::NotInstalled);
}

TEST_F(ProgramSwapTest, APressOfPlayDuringTheSwapStartsTheGameOnlyIfTheOldVersionStays)
{
    StartUpdate();
    EXPECT_FALSE(update.PlayPressed());
    // Pressing Play during the swap is held. It starts the game from this copy only after the swap
    // has failed and the next session has ended.
    EXPECT_EQ(update.Status().line, "Play starts when the update is in place");
    started->end = platform::ProcessEnd{false, 1, ""};
    windowSystem.AdvanceTime(ProgramSwap::kWatchMilliseconds);
    // Still nothing after the failure alone: the held Play waits for the session that follows.
    EXPECT_EQ(window.keptPlays, 0);
    windowSystem.RunWorkers();
    windowSystem.RunHandedOver();
    EXPECT_EQ(window.keptPlays, 1);
}

TEST_F(ProgramSwapTest, AProgramThatCannotBePutInPlaceIsNotMarkedAsFailing)
{
    folder.failPutInPlace = platform::DiskStatus{platform::DiskError::Other, "Read-only file system"};
    StartUpdate();
    EXPECT_TRUE(handovers.empty());
    EXPECT_EQ(folder.program, "old");
    // The program never ran, so no failed version is recorded and a later list may offer 1.0.1
    // again.
    EXPECT_EQ(patches::ReadFailedLauncherVersion(disk), "");
    EXPECT_EQ(update.Status().line,
              "The launcher could not be updated to 1.0.1 (Read-only file system); this version runs.");
    // The game's files are still updated, by a session that does not fetch
    // the launcher again (which would fail again, for ever).
    windowSystem.RunWorkers();
    windowSystem.RunHandedOver();
    // The first session may take the launcher and the second may not, so the failing put-in-place
    // is not repeated on every run.
    EXPECT_EQ(mayTake, (std::vector<bool>{true, false}));
    EXPECT_EQ(folder.program, "old");
    EXPECT_FALSE(update.Running());
}

TEST_F(ProgramSwapTest, AWindowClosedDuringTheSwapPutsTheOldProgramBack)
{
    {
        // Destroyed at the end of this block while the swap waits for the new window.
        PatchUpdate closing{window, windowSystem, [this] { return windowSystem.now / 1000.0; }, system};
        closing.Start([this](const UpdateProgress&, bool) { return Ready(); });
        windowSystem.RunWorkers();
        windowSystem.RunHandedOver();
        EXPECT_EQ(folder.program, "new");
    }
    // Closing stops the started copy once and puts the old program back, without marking 1.0.1 as
    // failed.
    EXPECT_EQ(started->stops, 1);
    EXPECT_EQ(folder.program, "old");
    EXPECT_EQ(patches::ReadFailedLauncherVersion(disk), "") << "nothing says the new version fails";
}

TEST_F(ProgramSwapTest, AStartWithoutAHandOverRemovesAKeptProgramOnceItsWindowIsUp)
{
    folder.oldCopy = "old";
    folder.program = "new";
    disk.Put("Launcher.patches-started", "");
    // No handover here: this is a plain start after a swap, so a kept old copy and a leftover
    // marker are both removed once the window is up.
    ProgramSwap::WindowIsUp(system);
    EXPECT_FALSE(folder.oldCopy);
    EXPECT_FALSE(disk.Stat("Launcher.patches-started")) << "a marker whose old copy was killed goes too";
    EXPECT_EQ(folder.program, "new");
    // Without the system's side nothing is touched.
    folder.oldCopy = "old";
    // An empty ProgramSwapSystem has none of the system's functions, and WindowIsUp then leaves
    // the kept copy alone.
    ProgramSwapSystem none;
    ProgramSwap::WindowIsUp(none);
    EXPECT_TRUE(folder.oldCopy);
}

}  // namespace
}  // namespace launcher
