// The real game against a misbehaving server: the boot scene, the login, the statistics uploads,
// the leaderboard reads, the title data and both of the maker's servers over the real HTTP client
// on loopback, with the fault server between the game and a healthy backend server. Frames are a
// fixed 1/60 s and run as fast as the network answers; every count is in game time.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/netfault/FaultRun.h"
#include "tests/support/netfault/FaultServer.h"

namespace netfault {
namespace {

FaultRunDesc Short(Fault fault, std::string path = {}) {
    FaultRunDesc desc;
    desc.fault = fault;
    desc.pathPart = std::move(path);
    desc.bootFaultSeconds = 3;
    desc.warmSeconds = 27;  // the fault covers the upload the game makes 30 s after the first
    desc.faultSeconds = 12;
    return desc;
}

const FaultRunResult& Control() {
    static const FaultRunResult control = RunFault(Short(Fault::None));
    return control;
}

int LoginsIn(const FaultRunResult& r, double from, double to) {
    int n = 0;
    for (const MadeRequest& m : r.requests)
        if (m.path == "/Client/LoginWithAndroidDeviceID" && m.gameTime >= from && m.gameTime < to) ++n;
    return n;
}

// Every fault, everywhere at once: the loading screen waits while the login meets it, the player's
// state ends as in a run without the fault, requests stay spaced, and everything comes back.
TEST(NetFaultsTest, EveryFaultLeavesThePlayerStateAloneAndTheGameComesBack) {
    ASSERT_TRUE(Control().started) << Control().error;
    ASSERT_TRUE(Control().recovered) << Control().missing;
    struct Case {
        Fault fault;
        bool holdsTheLogin;
        int mostRequests;  // over the 15 s with the fault (the run without one makes about 30)
    };
    const Case cases[] = {
        {Fault::Refused, true, 40},
        {Fault::ResetMidBody, true, 40},
        {Fault::Slow, true, 30},
        {Fault::NotHttp, true, 40},
        {Fault::BadJson, true, 40},
        {Fault::WrongShapes, true, 40},
        {Fault::TooManyRequests, true, 20},
        {Fault::ExpiredSession, false, 40},
        {Fault::NeverAnswers, true, 30},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(FaultName(c.fault));
        const FaultRunResult r = RunFault(Short(c.fault));
        ASSERT_TRUE(r.started) << r.error;
        ASSERT_EQ(r.error, "");
        EXPECT_EQ(r.bootHeld, c.holdsTheLogin);
        EXPECT_EQ(r.stateAfter, Control().stateAfter);
        EXPECT_TRUE(r.recovered) << "not back: " << r.missing;
        EXPECT_LE(r.faultRequests, c.mostRequests);
        // The device login is tried again after a growing pause (0.5 s, 1 s, 2 s): at most 3 in 3 s.
        EXPECT_LE(LoginsIn(r, 0, 3), 3);
    }
}

// A leaderboard that always answers garbage while the uploads go through: the reads keep to one
// retrying fetch per list, whatever the number of uploads.
TEST(NetFaultsTest, ALeaderboardThatAnswersGarbageIsAskedAtASteadyPace) {
    FaultRunDesc desc = Short(Fault::BadJson, "/Client/GetLeaderboard");
    desc.faultSeconds = 150;
    const FaultRunResult r = RunFault(desc);
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_TRUE(r.recovered) << r.missing;
    // 150 s: about 30 a list at one every 5 s; a fetch started by each of the five uploads would
    // make over 100.
    EXPECT_LE(r.Count("/Client/GetLeaderboardAroundPlayer", true), 36);
    EXPECT_GE(r.Count("/Client/UpdatePlayerStatistics", true), 5);
}

// The session expires: the first call refused with 401 leads to one new login, and the call goes
// once more with the new ticket.
TEST(NetFaultsTest, AnExpiredSessionLogsInOnceMoreAndTheCallIsSentAgain) {
    const FaultRunResult r = RunFault(Short(Fault::ExpiredSession));
    ASSERT_TRUE(r.started) << r.error;
    EXPECT_FALSE(r.bootHeld) << "a login needs no session";
    EXPECT_EQ(LoginsIn(r, 3, 1e9), 1);
    int refused = 0, statsAfterRefusal = 0;
    for (const SeenRequest& s : r.seen) {
        if (s.status == 401 && s.faulted) ++refused;
        if (refused > 0 && s.path == "/Client/UpdatePlayerStatistics" && s.status == 200) ++statsAfterRefusal;
    }
    EXPECT_GE(refused, 1);
    EXPECT_GE(statsAfterRefusal, 1);
    EXPECT_TRUE(r.recovered) << r.missing;
}

// A 429 asking for 10 s: neither the backend client nor the maker's servers hear from the game
// again before those 10 s have passed.
TEST(NetFaultsTest, A429KeepsEveryRequestBackUntilItsRetryAfter) {
    FaultRunDesc desc = Short(Fault::TooManyRequests);
    desc.bootFaultSeconds = 0.5;
    desc.faultSeconds = 25;
    desc.retryAfterSeconds = 10;
    const FaultRunResult r = RunFault(desc);
    ASSERT_TRUE(r.started) << r.error;
    double first = -1;
    int early = 0;
    for (const MadeRequest& m : r.requests) {
        if (!m.duringFault || m.gameTime < 10) continue;  // the stretch during play
        if (first < 0) first = m.gameTime;
        if (m.gameTime > first + 0.5 && m.gameTime < first + 10) ++early;
    }
    ASSERT_GE(first, 0);
    EXPECT_EQ(early, 0);
    EXPECT_TRUE(r.recovered) << r.missing;
}

// A 429 asking for two hours during play (the login's own wait is the boot scene's test): the
// game asks again a minute later, and every kind of request is answered again a minute after the
// fault, not two hours.
TEST(NetFaultsTest, A429AskingForHoursHoldsTheGameAMinute) {
    FaultRunDesc desc = Short(Fault::TooManyRequests);
    desc.bootFaultSeconds = 0;
    desc.faultSeconds = 3;
    desc.retryAfterSeconds = 7200;
    desc.recoverLimitSeconds = 90;
    const FaultRunResult r = RunFault(desc);
    ASSERT_TRUE(r.started) << r.error;
    ASSERT_TRUE(r.error.empty()) << r.error;
    EXPECT_TRUE(r.recovered) << r.missing;
    EXPECT_GE(r.recoverSeconds, 57.0) << "the wait is kept up to its bound";
    EXPECT_LE(r.recoverSeconds, 62.0);
}

}  // namespace
}  // namespace netfault
