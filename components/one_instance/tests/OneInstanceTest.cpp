// The single-instance guard: a second copy of the same brand asks to end,
// the first runs on, other brands run side by side, and only a guard read
// from a stored form checks at all.
#include "components/one_instance/OneInstance.h"

#include <gtest/gtest.h>

#include "Brand.h"

#include "forms/Application.h"
#include "platform/testing/FakePlatform.h"
#include "platform/testing/FakeWindowSystem.h"

#ifdef TOLV_WITH_SYSTEM_PLATFORM
#include <glib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>
#endif

namespace components {
namespace {

using platform::testing::FakePlatform;
using platform::testing::FakeWindowSystem;
using platform::testing::ScopedPlatform;
using platform::testing::ScopedWindowSystem;

// Records the names asked for and counts the objects still held.
class RecordingPlatform : public FakePlatform {
public:
    platform::NamedObjectResult OpenNamedObject(const std::string& name) override
    {
        names.push_back(name);
        auto result = FakePlatform::OpenNamedObject(name);
        if (result.object) result.object = std::make_unique<Counted>(std::move(result.object), held);
        return result;
    }

    std::vector<std::string> names;
    int held = 0;

private:
    class Counted : public platform::NamedObject {
    public:
        Counted(std::unique_ptr<platform::NamedObject> inner, int& count) : inner_(std::move(inner)), count_(count)
        {
            ++count_;
        }
        ~Counted() override { --count_; }
        void AnswerCalls(std::function<void()> call) override { inner_->AnswerCalls(std::move(call)); }
        bool CallHolder() override { return inner_->CallHolder(); }

    private:
        std::unique_ptr<platform::NamedObject> inner_;
        int& count_;
    };
};

// The launcher's own object: its brand and its application title.
const std::string kName = TOLV_BRAND_APPLICATION_ID " World of Warcraft";

class Guard : public ::testing::Test {
protected:
    void SetUp() override { app.SetTitle("World of Warcraft"); }

    // A guard as the stored form makes it: created, its Active read, then
    // the loaded notification.
    std::unique_ptr<TOneInstance> LoadGuard(bool active = true, const std::string& brandId = TOLV_BRAND_APPLICATION_ID)
    {
        auto guard = std::make_unique<TOneInstance>(nullptr);
        guard->BeginLoading();
        guard->SetActive(active);
        guard->SetBrandId(brandId);
        guard->Loaded();
        return guard;
    }

    RecordingPlatform os;
    ScopedPlatform installedPlatform{os};
    FakeWindowSystem ws;
    ScopedWindowSystem installedWindowSystem{ws};
    forms::TApplication app;
    int firstCalled = 0;
};

TEST_F(Guard, FirstCopyRunsOnAndHoldsTheNameUntilItGoes)
{
    auto guard = LoadGuard();
    EXPECT_FALSE(app.Terminated());
    EXPECT_EQ(ws.quitPosted, 0);
    EXPECT_EQ(os.names, std::vector<std::string>{kName});
    EXPECT_FALSE(guard->InState(forms::csLoading));
    EXPECT_EQ(os.held, 1);

    guard.reset();
    EXPECT_EQ(os.held, 0);
    EXPECT_FALSE(os.OpenNamedObject(kName).alreadyExisted) << "the name went with the guard";
}

// Whether the guard asks to terminate, for each thing the platform can say
// and each value of Active. In every case it keeps what it got. Without an
// object nothing says that another copy runs, and a launcher that never
// starts is worse than two: this copy runs.
struct OutcomeCase {
    const char* name;
    bool otherCopyRuns;
    bool objectFails;
    bool active;
    bool terminates;
};

const OutcomeCase kOutcomes[] = {
    {"AloneActive", false, false, true, false},    {"AloneInactive", false, false, false, false},
    {"SecondCopyActive", true, false, true, true}, {"SecondCopyInactive", true, false, false, false},
    {"NoObjectActive", false, true, true, false},  {"NoObjectInactive", false, true, false, false},
};

class GuardOutcome : public Guard, public ::testing::WithParamInterface<OutcomeCase> {};

TEST_P(GuardOutcome, TerminatesOnlyWhenActiveAndNotAlone)
{
    const OutcomeCase& c = GetParam();
    std::unique_ptr<platform::NamedObject> firstCopy;
    if (c.otherCopyRuns) firstCopy = os.OpenNamedObject(kName).object;
    os.failNamedObjects = c.objectFails;
    const int heldBefore = os.held;

    auto guard = LoadGuard(c.active);
    EXPECT_EQ(app.Terminated(), c.terminates);
    EXPECT_EQ(ws.quitPosted, c.terminates ? 1 : 0);
    EXPECT_EQ(os.held, heldBefore + (c.objectFails ? 0 : 1)) << "the guard keeps its object";
    guard.reset();
    EXPECT_EQ(os.held, heldBefore);
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardOutcome, ::testing::ValuesIn(kOutcomes),
                         [](const auto& info) { return std::string(info.param.name); });

// A second copy that ends itself asks the first to come forward; the first
// answers by bringing the application's window to the front.
TEST_F(Guard, ASecondCopyThatEndsCallsTheFirstForward)
{
    struct Case {
        const char* what;
        bool secondActive;
        int broughtForward;
    } cases[] = {
        {"a second copy that ends", true, 1},
        {"an inactive second copy runs on and calls nobody", false, 0},
    };
    for (const Case& c : cases) {
        ws.bringToFrontCalls = 0;
        auto first = LoadGuard();
        EXPECT_EQ(ws.bringToFrontCalls, 0) << c.what << ": the first copy calls nobody";
        auto second = LoadGuard(c.secondActive);
        EXPECT_EQ(ws.bringToFrontCalls, c.broughtForward) << c.what;
    }
}

// Launchers of different servers are different programs: the brand's id
// leads the name, so only copies of one brand keep each other out.
struct BrandCase {
    const char* name;
    const char* brandId;
    bool terminates;
};

const BrandCase kBrands[] = {
    {"SameBrand", "tolvendrik-launcher", true},
    {"AnotherBrand", "eversong-vale-launcher", false},
    {"ABrandWhoseIdStartsTheSame", "tolvendrik-launcher-2", false},
};

class GuardBrands : public Guard, public ::testing::WithParamInterface<BrandCase> {};

TEST_P(GuardBrands, CopiesOfOneBrandMeetAndOtherBrandsRunSideBySide)
{
    const BrandCase& c = GetParam();
    auto first = os.OpenNamedObject(TOneInstance::ObjectName("tolvendrik-launcher", "World of Warcraft"));
    first.object->AnswerCalls([this] { ++firstCalled; });
    auto guard = LoadGuard(true, c.brandId);
    EXPECT_EQ(app.Terminated(), c.terminates);
    EXPECT_EQ(firstCalled, c.terminates ? 1 : 0) << "a copy that ends calls the first forward";
}

INSTANTIATE_TEST_SUITE_P(Cases, GuardBrands, ::testing::ValuesIn(kBrands),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(Guard, TheNameIsTheBrandThenTheTitleCutTo256Characters)
{
    std::string title;
    for (int i = 0; i < 300; ++i) title += static_cast<char>('A' + i % 26);
    const std::string longBrand(300, 'b');
    struct Case {
        std::string brandId;
        std::string title;
        std::string name;
    } cases[] = {
        {"tolvendrik-launcher", "World of Warcraft", "tolvendrik-launcher World of Warcraft"},
        {"eversong-vale-launcher", "", "eversong-vale-launcher "},
        {"tolvendrik-launcher", title, ("tolvendrik-launcher " + title).substr(0, 256)},
        {longBrand, title, longBrand.substr(0, 256)},
    };
    for (const Case& c : cases) EXPECT_EQ(TOneInstance::ObjectName(c.brandId, c.title), c.name);

    app.SetTitle(title);
    auto guard = LoadGuard();
    ASSERT_EQ(os.names.size(), 1u);
    EXPECT_EQ(os.names[0], TOneInstance::ObjectName(TOLV_BRAND_APPLICATION_ID, title));
    EXPECT_EQ(os.names[0].size(), 256u);
}

TEST_F(Guard, CreatedByCodeItNeverChecks)
{
    auto firstCopy = os.OpenNamedObject(kName);
    os.names.clear();
    {
        TOneInstance guard(nullptr);
        EXPECT_TRUE(guard.Active());
    }
    EXPECT_TRUE(os.names.empty());
    EXPECT_FALSE(app.Terminated());
}

TEST_F(Guard, ChecksOnceWithTheTitleOfThatMoment)
{
    auto guard = LoadGuard();
    app.SetTitle("Tolvendrik 3.3.5.12340");
    guard->SetActive(false);
    guard->Loaded();
    EXPECT_EQ(os.names, std::vector<std::string>{kName});
    EXPECT_EQ(os.held, 1);
}

#ifdef TOLV_WITH_SYSTEM_PLATFORM
// With the system's own named objects: a second copy is another process.
class GuardOnThisSystem : public ::testing::Test {
protected:
    void SetUp() override { app.SetTitle("Tolvendrik guard test " + std::to_string(::getpid())); }

    std::unique_ptr<TOneInstance> LoadGuard(const std::string& brandId = TOLV_BRAND_APPLICATION_ID)
    {
        auto guard = std::make_unique<TOneInstance>(nullptr);
        guard->BeginLoading();
        guard->SetBrandId(brandId);
        guard->Loaded();
        return guard;
    }

    // Starts a copy in a child process; true when that copy asked to end.
    bool CopyInAnotherProcessEnds(const std::string& brandId = TOLV_BRAND_APPLICATION_ID)
    {
        const pid_t child = ::fork();
        if (child == 0) {
            forms::TApplication* copy = forms::Application;
            auto guard = LoadGuard(brandId);
            ::_exit(copy->Terminated() ? 1 : 0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        return WIFEXITED(status) && WEXITSTATUS(status) == 1;
    }

    std::unique_ptr<platform::Platform> os = platform::CreateSystemPlatform();
    ScopedPlatform installedPlatform{*os};
    FakeWindowSystem ws;
    ScopedWindowSystem installedWindowSystem{ws};
    forms::TApplication app;
};

TEST_F(GuardOnThisSystem, SecondCopyEndsWhileTheFirstRunsAndNotAfter)
{
    EXPECT_FALSE(CopyInAnotherProcessEnds()) << "alone";
    auto first = LoadGuard();
    EXPECT_FALSE(app.Terminated());
    EXPECT_TRUE(CopyInAnotherProcessEnds()) << "while the first copy runs";
    first.reset();
    EXPECT_FALSE(CopyInAnotherProcessEnds()) << "after the first copy ended";
}

TEST_F(GuardOnThisSystem, AnotherBrandsCopyRunsBesideTheFirst)
{
    auto first = LoadGuard("tolvendrik-launcher");
    EXPECT_FALSE(CopyInAnotherProcessEnds("eversong-vale-launcher"));
    EXPECT_TRUE(CopyInAnotherProcessEnds("tolvendrik-launcher"));
}

TEST_F(GuardOnThisSystem, TheFirstCopyComesForwardFromItsLoopWhenASecondStarts)
{
    auto first = LoadGuard();
    ASSERT_TRUE(CopyInAnotherProcessEnds());
    // The call waits for the first copy's message loop.
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (ws.bringToFrontCalls == 0 && std::chrono::steady_clock::now() < end) {
        if (!g_main_context_iteration(nullptr, FALSE)) std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    EXPECT_EQ(ws.bringToFrontCalls, 1);
}
#endif

}  // namespace
}  // namespace components
