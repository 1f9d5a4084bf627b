/*
 * These tests run PatchSession::Run end to end against FakeServers and a FakePatchDisk: the signed
 * list is fetched from mirrors in order, then planned, downloaded with fallback and resume, and
 * committed. Outcome, message and progress reports are all checked. The fixture publishes one
 * signed list on two mirrors, each with its own objects folder named by content hash, over a
 * folder holding the old set. Each test breaks one thing and checks that the game files are
 * exactly the old set or exactly the new one. GameFiles leaves out the launcher's state, journal
 * and staging folder.
 */
#include "launcher/patches/PatchSession.h"

#include <gtest/gtest.h>

#include "FakeServers.h"
#include "PatchTestSupport.h"
#include "launcher/patches/PatchFolderNames.h"
#include "platform/testing/FakePatchDisk.h"

namespace patches {
namespace {

using namespace testing;
using platform::testing::FakePatchDisk;
using Files = std::map<std::string, std::string>;

class PatchSessionTest : public ::testing::Test {
public:  // for the cases' lambdas
    // The mirrors are tried in this order; the second is plain http.
    const std::string one = "https://one.example/wow/manifest.json";
    const std::string two = "http://two.example/mirror/manifest.json";
    // newSet keeps common.MPQ, drops patch-3 through the list's delete entry and adds two files.
    // The 3000 bytes of patch-4 leave room for downloads cut after 1000 bytes.
    const Files oldSet = {{"Data/common.MPQ", "game"}, {"Data/patch-3.MPQ", "three"}};
    const Files newSet = {{"Data/common.MPQ", "game"},
                          {"Data/patch-4.MPQ", std::string(3000, '4')},
                          {"Data/enGB/patch-enGB-4.MPQ", "locale"}};
    Manifest list = MakeList(2, {File("Data/patch-4.MPQ", std::string(3000, '4')),
                                 File("Data/enGB/patch-enGB-4.MPQ", "locale")},
                             {"Data/patch-3.MPQ"});
    FakePatchDisk disk;
    FakeServers servers{disk};
    // Every progress report of a run, in order.
    std::vector<PatchProgress> seen;

    void SetUp() override
    {
        disk.Put("Data/common.MPQ", "game");
        disk.Put("Data/patch-3.MPQ", "three");
        // Run again for each case of the fault table after its reset.
        Publish(list);
    }

    // The list on both mirrors, each with its own copy of the objects.
    void Publish(const Manifest& manifest, const std::string& key = "test")
    {
        // The default key is the one PublicKeyLine matches, so any other key must make the
        // signature fail. Every listed file's object gets its newSet content, or an empty body for
        // a path outside newSet.
        const std::string json = WriteManifest(manifest);
        const std::string signature = Sign(json, key);
        for (const std::string& mirror : {one, two}) {
            // The mirror's folder, up to and including the last slash.
            const std::string folder = mirror.substr(0, mirror.rfind('/') + 1);
            servers.content[mirror] = json;
            servers.content[mirror + ".minisig"] = signature;
            for (const ManifestFile& file : manifest.files)
                servers.content[folder + "objects/" + file.sha256] = newSet.count(file.path) ? newSet.at(file.path) : "";
        }
    }
    // Uses the current list, so after list changes it gives the new hash; an unlisted path gives
    // an empty address.
    std::string Object(const std::string& mirror, const std::string& path)
    {
        for (const ManifestFile& file : list.files)
            if (file.path == path) return mirror.substr(0, mirror.rfind('/') + 1) + "objects/" + file.sha256;
        return {};
    }

    SessionResult Run(std::vector<std::string> urls = {}, PlanMode mode = PlanMode::Quick)
    {
        // Hashes as File does, so disk hashes compare with the listed ones.
        PatchSession session(disk, servers, [this](const std::string& path) -> std::optional<std::string> {
            if (!disk.Stat(path)) return std::nullopt;
            return File(path, disk.Content(path)).sha256;
        });
        SessionSettings settings;
        // With no addresses given, both mirrors are used in fixture order.
        settings.manifestUrls = urls.empty() ? std::vector<std::string>{one, two} : urls;
        settings.publicKey = PublicKeyLine();
        settings.mode = mode;
        // A fixed clock, so expiry is judged against kNow.
        settings.now = kNow;
        return session.Run(settings, [this](const PatchProgress& p) { seen.push_back(p); });
    }

    Files GameFiles() const
    {
        return disk.GameFiles({std::string(kStateFile), std::string(kJournalFile), std::string(kStagingFolder)});
    }
};

TEST_F(PatchSessionTest, InstallsThenFetchesOnlyTheListAndItsSignature)
{
    const SessionResult first = Run();
    ASSERT_EQ(first.outcome, SessionOutcome::Installed) << first.message;
    EXPECT_EQ(GameFiles(), newSet);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front().stage, PatchProgress::Stage::Checking);
    EXPECT_EQ(seen.back().stage, PatchProgress::Stage::Installing);
    // 3006 = 3000 + 6 bytes, and done reaches total by the end.
    EXPECT_EQ(seen.back().done, 3006u);
    EXPECT_EQ(seen.back().total, 3006u);

    servers.requests.clear();
    const SessionResult second = Run();
    EXPECT_EQ(second.outcome, SessionOutcome::UpToDate) << second.message;
    // Once up to date, only the first mirror's list and signature are fetched; the second mirror
    // is not asked.
    EXPECT_EQ(servers.requests, (std::vector<std::string>{one, one + ".minisig"}));
}

TEST_F(PatchSessionTest, EachFaultLeavesTheOldSetOrTheNewOneAndSaysWhy)
{
    struct Case {
        const char* what;
        std::function<void(PatchSessionTest&)> arrange;
        SessionOutcome outcome;
        const char* said;
    };
    // Each case changes one thing before a run, then gives the outcome and a phrase the message
    // must contain. A bad object on the first mirror is recovered from the second. With a full
    // disk, 3006 bytes needed are shown as 3.0 KB. Filling up after 1000 bytes leaves 2006 still
    // needed, shown as 2.0 KB.
    const Case cases[] = {
        {"a flipped byte on the first mirror, a good file on the second",
         [](PatchSessionTest& t) { t.servers.content[t.Object(t.one, "Data/patch-4.MPQ")][100] ^= 0x01; },
         SessionOutcome::Installed, "installed"},
        {"a flipped byte on every mirror",
         [](PatchSessionTest& t) {
             // One flipped bit in byte 100 of the object on both mirrors: no mirror can give
             // matching content.
             t.servers.content[t.Object(t.one, "Data/patch-4.MPQ")][100] ^= 0x01;
             t.servers.content[t.Object(t.two, "Data/patch-4.MPQ")][100] ^= 0x01;
         },
         SessionOutcome::Failed, "could not fetch 'Data/patch-4.MPQ': its content does not match"},
        {"more than the listed size on every mirror",
         [](PatchSessionTest& t) {
             // Four extra bytes beyond the listed size on each mirror.
             t.servers.content[t.Object(t.one, "Data/patch-4.MPQ")] += "more";
             t.servers.content[t.Object(t.two, "Data/patch-4.MPQ")] += "more";
         },
         SessionOutcome::Failed, "more than the listed size"},
        {"the first mirror down", [](PatchSessionTest& t) { t.servers.down.insert(t.one); },
         SessionOutcome::Installed, "installed"},
        {"every mirror down",
         [](PatchSessionTest& t) { t.servers.down = {t.one, t.two}; },
         SessionOutcome::Offline, "did not answer"},
        {"signed with another key", [](PatchSessionTest& t) { t.Publish(t.list, "other"); }, SessionOutcome::Refused,
         "another key"},
        {"expired",
         [](PatchSessionTest& t) {
             // Expired a day before the session's clock.
             t.list.expires = kNow - kDay;
             t.Publish(t.list);
         },
         SessionOutcome::Expired, "expired"},
        {"a path out of the folder",
         [](PatchSessionTest& t) {
             // A path out of the folder; Publish serves it an empty object, and the refusal must
             // quote the path.
             t.list.files.push_back(File("../../etc/profile", "x"));
             t.Publish(t.list);
         },
         SessionOutcome::Refused, "'../../etc/profile'"},
        {"a folder linked outside", [](PatchSessionTest& t) { t.disk.outside.insert("Data/enGB"); },
         SessionOutcome::Refused, "leads outside"},
        {"a full disk", [](PatchSessionTest& t) { t.disk.freeSpace = 1000; }, SessionOutcome::Failed,
         "Not enough free space for the update in /games/wow/: it needs 3.0 KB, 1.0 KB are free."},
        {"the disk filling up during a download",
         [](PatchSessionTest& t) { t.servers.diskFullAfter[t.Object(t.one, "Data/patch-4.MPQ")] = 1000; },
         SessionOutcome::Failed,
         "The disk is full: the update stopped while fetching 'Data/patch-4.MPQ' into /games/wow/; it needs 2.0 KB "
         "free there"},
        {"the game running", [](PatchSessionTest& t) { t.disk.inUse.insert("Data/patch-3.MPQ"); },
         SessionOutcome::InUse, "Close the game to finish the update."},
    };
    for (const Case& c : cases) {
        // A fresh folder and fresh servers for each case.
        disk = FakePatchDisk();
        // Listed content and the down set are emptied here; SetUp below publishes again.
        servers.content.clear();
        servers.down.clear();
        // Rebuilt because some cases change the list.
        list = MakeList(2, {File("Data/patch-4.MPQ", std::string(3000, '4')),
                            File("Data/enGB/patch-enGB-4.MPQ", "locale")},
                        {"Data/patch-3.MPQ"});
        SetUp();
        c.arrange(*this);
        const SessionResult result = Run();
        EXPECT_EQ(result.outcome, c.outcome) << c.what << ": " << result.message;
        EXPECT_NE(result.message.find(c.said), std::string::npos) << c.what << ": " << result.message;
        // The message must stay on one line.
        EXPECT_EQ(result.message.find('\n'), std::string::npos) << c.what;
        // A fault must leave the whole old set; only an install gives the whole new one.
        EXPECT_EQ(GameFiles(), c.outcome == SessionOutcome::Installed ? newSet : oldSet) << c.what;
    }
}

TEST_F(PatchSessionTest, ACutDownloadResumesWhereItStopped)
{
    // Mirror two cannot serve patch-4, so the first run fails after 1000 bytes.
    servers.down.insert(Object(two, "Data/patch-4.MPQ"));
    servers.cutAfter[Object(one, "Data/patch-4.MPQ")] = 1000;
    const SessionResult first = Run();
    EXPECT_EQ(first.outcome, SessionOutcome::Failed) << first.message;
    EXPECT_NE(first.message.find("the line dropped"), std::string::npos) << first.message;
    EXPECT_EQ(GameFiles(), oldSet);

    // The second run is served 2000 + 6 bytes, so the 1000 bytes already staged were kept and
    // resumed rather than fetched again.
    servers.bytesServed = 0;
    const SessionResult second = Run();
    ASSERT_EQ(second.outcome, SessionOutcome::Installed) << second.message;
    EXPECT_EQ(servers.bytesServed, 2000u + 6u) << "only the rest of the cut file is fetched again";
    EXPECT_EQ(GameFiles(), newSet);
}

TEST_F(PatchSessionTest, ADiskThatFillsUpMidWayKeepsWhatCameAndResumesOnceThereIsRoom)
{
    servers.diskFullAfter[Object(one, "Data/patch-4.MPQ")] = 1000;
    const SessionResult first = Run();
    EXPECT_EQ(first.outcome, SessionOutcome::Failed) << first.message;
    EXPECT_EQ(GameFiles(), oldSet);
    EXPECT_EQ(servers.requests.back(), Object(one, "Data/patch-4.MPQ"))
        << "no other mirror is asked: a full disk is not the server's fault";
    // File is called only for the hash of the content, which names the staged part.
    const std::string part = "Launcher.patches-staging/" + File("", std::string(3000, '4')).sha256;
    ASSERT_TRUE(disk.Stat(part));
    EXPECT_EQ(disk.Stat(part)->size, 1000u);

    servers.bytesServed = 0;
    const SessionResult second = Run();
    ASSERT_EQ(second.outcome, SessionOutcome::Installed) << second.message;
    // 2000 more bytes of patch-4 plus the 6-byte locale file.
    EXPECT_EQ(servers.bytesServed, 2000u + 6u) << "only what did not fit is fetched again";
    EXPECT_EQ(GameFiles(), newSet);
}

TEST_F(PatchSessionTest, ACutLineResumesFromTheNextMirror)
{
    // Mirror two is up here, so the cut on mirror one resumes there.
    servers.cutAfter[Object(one, "Data/patch-4.MPQ")] = 1000;
    const SessionResult result = Run();
    ASSERT_EQ(result.outcome, SessionOutcome::Installed) << result.message;
    // 3006 in all: mirror two sent only what mirror one had not.
    EXPECT_EQ(servers.bytesServed, 3000u + 6u) << "no byte fetched twice";
    EXPECT_EQ(GameFiles(), newSet);
}

TEST_F(PatchSessionTest, AServerThatIgnoresRangesSendsTheWholeFileAgain)
{
    servers.down.insert(Object(two, "Data/patch-4.MPQ"));
    servers.cutAfter[Object(one, "Data/patch-4.MPQ")] = 1000;
    EXPECT_EQ(Run().outcome, SessionOutcome::Failed);
    // The server now answers a range request with the whole file; that body must replace the
    // 1000-byte part, not be appended to it.
    servers.noRanges.insert(Object(one, "Data/patch-4.MPQ"));
    servers.bytesServed = 0;
    const SessionResult second = Run();
    ASSERT_EQ(second.outcome, SessionOutcome::Installed) << second.message;
    EXPECT_EQ(servers.bytesServed, 3000u + 6u);
    EXPECT_EQ(GameFiles(), newSet);
}

TEST_F(PatchSessionTest, AFileChangedOnTheServerBetweenACutAndTheResumeIsNeverJoined)
{
    servers.down.insert(Object(two, "Data/patch-4.MPQ"));
    servers.cutAfter[Object(one, "Data/patch-4.MPQ")] = 1000;
    EXPECT_EQ(Run().outcome, SessionOutcome::Failed);
    // The admin publishes a new patch-4 meanwhile: a new content, a new name.
    list = MakeList(3, {File("Data/patch-4.MPQ", std::string(3000, '5')), File("Data/enGB/patch-enGB-4.MPQ", "locale")},
                    {"Data/patch-3.MPQ"});
    const std::string json = WriteManifest(list);
    servers.content[one] = json;
    servers.content[one + ".minisig"] = Sign(json);
    // Only mirror one gets the new list; it is asked first, so its list is the one used.
    servers.content["https://one.example/wow/objects/" + list.files[0].sha256] = std::string(3000, '5');
    const std::string oldPart = "Launcher.patches-staging/" + File("", std::string(3000, '4')).sha256;
    ASSERT_EQ(disk.Stat(oldPart)->size, 1000u);
    const SessionResult second = Run();
    ASSERT_EQ(second.outcome, SessionOutcome::Installed) << second.message;
    EXPECT_EQ(disk.Content("Data/patch-4.MPQ"), std::string(3000, '5'));
    // The new content has a new hash and so a new staged name; the old part is never joined to it
    // and is removed.
    EXPECT_FALSE(disk.Stat(oldPart)) << "the part of the replaced content is gone";
    EXPECT_TRUE(disk.ListFiles("Launcher.patches-staging").empty());
}

TEST_F(PatchSessionTest, AnOlderListServedAgainIsRefused)
{
    ASSERT_EQ(Run().outcome, SessionOutcome::Installed);
    // A correctly signed list with a version below the installed 2 must be refused, leaving the
    // new set as it is.
    list.version = 1;
    Publish(list);
    const SessionResult replay = Run();
    EXPECT_EQ(replay.outcome, SessionOutcome::Refused);
    EXPECT_NE(replay.message.find("older than version 2"), std::string::npos) << replay.message;
    EXPECT_EQ(GameFiles(), newSet);
}

TEST_F(PatchSessionTest, OnlyWebAddressesAreFetched)
{
    const SessionResult result = Run({"file:///etc/manifest.json"});
    // The address is refused before any request, and the outcome is Offline.
    EXPECT_EQ(result.outcome, SessionOutcome::Offline);
    EXPECT_NE(result.message.find("not an http:// or https:// address"), std::string::npos) << result.message;
    EXPECT_TRUE(servers.requests.empty());
}

TEST_F(PatchSessionTest, AnInterruptedInstallIsFinishedFirst)
{
    disk.KillAt(6);  // among the renames
    // The fake disk throws Killed part way through the install, and Run lets it pass out.
    EXPECT_THROW(Run(), FakePatchDisk::Killed);
    disk.Revive();
    EXPECT_NE(GameFiles(), newSet);
    // With every mirror down, the next run must still finish the interrupted install, reporting
    // Finishing first.
    servers.down = {one, two};  // the next start is offline
    seen.clear();
    const SessionResult next = Run();
    EXPECT_EQ(next.outcome, SessionOutcome::Offline);
    EXPECT_EQ(seen.front().stage, PatchProgress::Stage::Finishing);
    EXPECT_EQ(GameFiles(), newSet);
}

TEST_F(PatchSessionTest, ARepairFetchesWhatDiffers)
{
    ASSERT_EQ(Run().outcome, SessionOutcome::Installed);
    // Same size and time, so the quick run reports up to date; only repair reads the bytes and
    // fetches this one file again.
    disk.files["Data/enGB/patch-enGB-4.MPQ"].bytes = "LOCALE";  // same size and time
    EXPECT_EQ(Run().outcome, SessionOutcome::UpToDate);
    servers.requests.clear();
    EXPECT_EQ(Run({}, PlanMode::Repair).outcome, SessionOutcome::Installed);
    EXPECT_EQ(servers.requests.back(), Object(one, "Data/enGB/patch-enGB-4.MPQ"));
    EXPECT_EQ(GameFiles(), newSet);
}

}  // namespace
}  // namespace patches
