/*
 * Tests the realm status feature in three parts. RealmAddressOf parses a realmlist value into a
 * host and a port. RealmStatusLine turns a status into the strip's text. RealmStatusCheck probes
 * the address on a worker at Start and again every kIntervalMilliseconds, and hands each answer
 * back to the GUI thread through the fake window system. The fixture is itself the RealmWindow, so
 * it can record every status shown. It also supplies a connector that answers from a script.
 */
#include "launcher/RealmStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/testing/FakeWindowSystem.h"

namespace launcher {
namespace {

// From the cases: the port defaults to 3724, and surrounding whitespace is trimmed. Brackets
// around an IPv6 host are removed, while a bare IPv6 host is taken whole instead of being split at
// its last colon. A scheme and anything from the first slash on are dropped, and 1 through 65535
// are accepted as ports.
TEST(RealmAddressTest, HostAndPortAsTheClientReadsTheRealmList)
{
    const struct {
        const char* value;
        const char* host;
        unsigned port;
    } cases[] = {
        {"tolvendrik.com", "tolvendrik.com", 3724},
        {"logon.example.org:8085", "logon.example.org", 8085},
        {"  127.0.0.1:3725\t", "127.0.0.1", 3725},
        {"[::1]:4000", "::1", 4000},
        {"[::1]", "::1", 3724},
        {"fe80::1", "fe80::1", 3724},
        {"http://logon.example.org:81/realm", "logon.example.org", 81},
        {"logon.example.org/", "logon.example.org", 3724},
        {"h:65535", "h", 65535},
        {"h:1", "h", 1},
    };
    for (const auto& c : cases) {
        const auto address = RealmAddressOf(c.value);
        ASSERT_TRUE(address) << c.value;
        EXPECT_EQ(*address, (RealmAddress{c.host, c.port})) << c.value;
    }
}

TEST(RealmAddressTest, NothingToCheckWithoutAHostOrWithABadPort)
{
    // Rejected inputs: no host, an empty, zero, too large, six-digit or non-numeric port, an
    // unclosed bracket, text after the closing bracket, empty brackets, and a scheme with nothing
    // after it.
    for (const char* value :
         {"", "   ", ":3724", "h:", "h:0", "h:65536", "h:37a4", "h:123456", "[::1", "[::1]x", "[]:3724", "http://"})
        EXPECT_FALSE(RealmAddressOf(value)) << '"' << value << '"';
}

TEST(RealmStatusLineTest, WhatTheStripSays)
{
    EXPECT_EQ(RealmStatusLine({RealmStatus::Kind::Online, 42}), "Realm online (42 ms)");
    EXPECT_EQ(RealmStatusLine({RealmStatus::Kind::Unreachable, 0}), "Realm unreachable");
    // A default-constructed status shows no text.
    EXPECT_EQ(RealmStatusLine({}), "");
}

// A window that keeps what it was shown, and a connector that answers from
// a script and records what it was asked.
class RealmStatusCheckTest : public ::testing::Test, public RealmWindow {
protected:
    void ShowRealmStatus(const RealmStatus& status) override { shown.push_back(status); }

    RealmConnector Connector()
    {
        return [this](const std::string& host, unsigned port, int timeout) {
            asked.push_back(host + ":" + std::to_string(port) + " within " + std::to_string(timeout));
            // Answers are used front first; once the script runs out, the connector returns a
            // default TcpProbeResult.
            const platform::TcpProbeResult answer = answers.empty() ? platform::TcpProbeResult{} : answers.front();
            if (!answers.empty()) answers.erase(answers.begin());
            return answer;
        };
    }

    // The worker runs, then its result reaches the GUI thread.
    void FinishCheck()
    {
        // The order matters, because the worker's result only reaches ShowRealmStatus once the
        // handed-over work runs on the GUI thread.
        windows.RunWorkers();
        windows.RunHandedOver();
    }

    platform::testing::FakeWindowSystem windows;
    std::vector<RealmStatus> shown;
    std::vector<std::string> asked;
    std::vector<platform::TcpProbeResult> answers;
};

TEST_F(RealmStatusCheckTest, ChecksOffTheGuiThreadAtStartAndShowsNothingUntilTheAnswer)
{
    RealmStatusCheck check(*this, windows);
    answers = {{true, 17}};
    check.Start({"logon.example.org", 3724}, Connector());
    // Start only queues one worker, so the connector has not been called yet, and Checking() stays
    // true until the answer is handed back.
    EXPECT_TRUE(asked.empty()) << "the connect runs on the worker, not in Start";
    ASSERT_EQ(windows.workers.size(), 1u);
    EXPECT_TRUE(shown.empty()) << "nothing while the first check runs";
    EXPECT_TRUE(check.Checking());

    FinishCheck();
    // The probe is asked for the parsed host and port with a 3000 millisecond timeout.
    EXPECT_EQ(asked, std::vector<std::string>{"logon.example.org:3724 within 3000"});
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown.back(), (RealmStatus{RealmStatus::Kind::Online, 17}));
    EXPECT_FALSE(check.Checking());
}

TEST_F(RealmStatusCheckTest, ChecksAgainOnceAMinuteAndShowsEachChange)
{
    RealmStatusCheck check(*this, windows);
    answers = {{true, 17}, {false, 0}, {false, 0}, {true, 30}};
    check.Start({"h", 1}, Connector());
    FinishCheck();

    // The timer fires at exactly one interval and not one millisecond earlier.
    windows.AdvanceTime(RealmStatusCheck::kIntervalMilliseconds - 1);
    EXPECT_TRUE(windows.workers.empty()) << "not before a minute has passed";
    windows.AdvanceTime(1);
    FinishCheck();
    windows.AdvanceTime(RealmStatusCheck::kIntervalMilliseconds);
    FinishCheck();
    windows.AdvanceTime(RealmStatusCheck::kIntervalMilliseconds);
    FinishCheck();

    EXPECT_EQ(asked.size(), 4u);
    const std::vector<RealmStatus> expected{
        {RealmStatus::Kind::Online, 17}, {RealmStatus::Kind::Unreachable, 0}, {RealmStatus::Kind::Online, 30}};
    // Four probes produce three shown statuses, because the second unreachable answer equals the
    // status already shown.
    EXPECT_EQ(shown, expected) << "the same answer twice repaints nothing";
}

TEST_F(RealmStatusCheckTest, AMinuteThatFindsTheLastCheckStillRunningStartsNoSecond)
{
    RealmStatusCheck check(*this, windows);
    check.Start({"h", 1}, Connector());
    // Three intervals pass while the first worker has not run, yet no second worker is queued,
    // because a tick skips the probe while a check is still running.
    windows.AdvanceTime(3 * RealmStatusCheck::kIntervalMilliseconds);
    EXPECT_EQ(windows.workers.size(), 1u) << "one connect at a time";
    FinishCheck();
    windows.AdvanceTime(RealmStatusCheck::kIntervalMilliseconds);
    EXPECT_EQ(windows.workers.size(), 1u) << "the next minute checks again";
}

TEST_F(RealmStatusCheckTest, AResultArrivingAfterTheWindowClosedIsDropped)
{
    {
        RealmStatusCheck check(*this, windows);
        check.Start({"h", 1}, Connector());
        windows.RunWorkers();  // the answer is queued for the GUI thread
    }
    // The answer queued by a destroyed check must not reach the window. The second block shows the
    // same for a worker that runs only after destruction, and shows that the timer stops when the
    // check is destroyed.
    windows.RunHandedOver();
    EXPECT_TRUE(shown.empty());

    {
        RealmStatusCheck check(*this, windows);
        check.Start({"h", 1}, Connector());
    }
    EXPECT_EQ(windows.RunningTimers(), 0u) << "the minute's timer goes with the check";
    FinishCheck();  // a worker that ends after the window
    EXPECT_TRUE(shown.empty());
}

TEST_F(RealmStatusCheckTest, WithoutAConnectorNothingIsChecked)
{
    RealmStatusCheck check(*this, windows);
    // With an empty connector, Start queues no worker and starts no timer.
    check.Start({"h", 1}, {});
    EXPECT_TRUE(windows.workers.empty());
    EXPECT_EQ(windows.RunningTimers(), 0u);
}

}  // namespace
}  // namespace launcher
