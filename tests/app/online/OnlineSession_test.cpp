// A session as the programs run it: the boot scene, a real login over loopback against the local
// backend server inside the process (or a backend that is not there), and the embedded server
// switched off and on again.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

#include "app/GameSession.h"
#include "app/HeadlessRun.h"
#include "app/SessionFrames.h"
#include "app/StateDump.h"
#include "engine/core/WallClock.h"
#include "engine/scene/World.h"
#include "game/services/PlayFabSDK.h"
#include "tests/support/LocalServers.h"

namespace quorbital {
namespace {

TEST(OnlineSessionTest, BackendUrlsThatAreAccepted) {
    struct Case {
        const char* url;
        bool ok;
    };
    const Case cases[] = {
        {"http://127.0.0.1:8780", true},
        {"http://localhost:8780/", true},
        {"http://[::1]:8780", true},
        {"https://backend.example", true},
        {"https://9C2B4.playfabapi.com", true},
        {"http://backend.example:8780", false},  // another machine in the clear
        {"http://10.0.0.5", false},
        {"http://127.0.0.1.example.com", false},  // a name that only starts like loopback
        {"ftp://127.0.0.1", false},
        {"127.0.0.1:8780", false},
        {"https://", false},
        {"https://user@backend.example", false},
    };
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(GameSession::CheckBackendUrl(c.url, why), c.ok) << c.url << ": " << why;
    }
}

// Steps as the headless runner does, until the game scene is in or `limit` frames have passed.
bool RunUntilGameScene(GameSession& session, int limit) {
    engine::Runtime& runtime = session.GetRuntime();
    for (int i = 0; i < limit && !session.InGameScene(); ++i) {
        WaitForBackend(runtime);
        runtime.Step();
    }
    return session.InGameScene();
}

TEST(OnlineSessionTest, EmbeddedServerLogsInAndCanGoDownAndUp) {
    GameSessionDesc desc;
    desc.memoryStore = true;
    desc.boot = true;
    GameSession session(std::move(desc));
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    ASSERT_TRUE(session.HasEmbeddedBackend());
    const std::string url = session.BackendUrl();
    EXPECT_EQ(url.rfind("http://127.0.0.1:", 0), 0u) << url;
    EXPECT_NE(DumpState(session.GetRuntime()).find("\"scene\": \"Boot\""), std::string::npos);

    ASSERT_TRUE(RunUntilGameScene(session, 600));
    DeraZezuDOR::PlayFabSDK& backend = DeraZezuDOR::PlayFabSDK::GetInstance();
    EXPECT_TRUE(backend.isLogined);
    // The login's answer in frame 2, then the bar's 50 advances.
    EXPECT_EQ(session.BootFrames(), 51);
    engine::Runtime& runtime = session.GetRuntime();
    WaitForBackend(runtime);
    runtime.Step();
    EXPECT_EQ(SessionFrames::GameFrame(runtime), 1);
    const std::string dump = DumpState(runtime);
    EXPECT_NE(dump.find("\"scene\": \"Game\""), std::string::npos);
    EXPECT_NE(dump.find("\"loggedIn\": true"), std::string::npos);
    EXPECT_NE(dump.find("\"frame\": 1,"), std::string::npos);

    // Down: a read fails. Up again on the same port: the same session reads again.
    int ok = 0, failed = 0;
    auto read = [&] {
        backend.GetLeaderboards(
            "champions", [&](std::vector<DeraZezuDOR::PlayerLeaderboardEntry>) { ++ok; }, [&] { ++failed; },
            -1, 0, 3);
        for (int i = 0; i < 3; ++i) {
            WaitForBackend(runtime);
            runtime.Step();
        }
    };
    ASSERT_TRUE(session.SetBackendUp(false, error)) << error;
    read();
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(ok, 0);
    ASSERT_TRUE(session.SetBackendUp(true, error)) << error;
    EXPECT_EQ(session.BackendUrl(), url);
    read();
    EXPECT_EQ(ok, 1);
}

TEST(OnlineSessionTest, ABackendThatIsNotThereKeepsTheLoadingScreen) {
    GameSessionDesc desc;
    desc.memoryStore = true;
    desc.boot = true;
    testsupport::ClosedLoopbackPort closed;  // connections to it are refused
    desc.backendUrl = "http://127.0.0.1:" + std::to_string(closed.Port());
    GameSession session(std::move(desc));
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    EXPECT_FALSE(session.HasEmbeddedBackend());
    EXPECT_FALSE(RunUntilGameScene(session, 600));  // ten seconds of game time
    DeraZezuDOR::PlayFabSDK& backend = DeraZezuDOR::PlayFabSDK::GetInstance();
    EXPECT_FALSE(backend.isLogined);
    // Attempts at 0, 0.5, 1.5, 3.5 and 7.5 s; the sixth waits until 12.5 s.
    EXPECT_EQ(backend.LoginFailuresInARow(), 5);
    engine::SceneObject* tip = session.GetRuntime().GetWorld().Find("BootCanvas/NetworkTip");
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->ActiveSelf());
    EXPECT_FALSE(session.SetBackendUp(true, error)) << "no server of its own to switch";
    EXPECT_NE(DumpState(session.GetRuntime()).find("\"frame\": 0,"), std::string::npos);
}

// --now: the wall clock starts where it is told and moves with game time, so day keys and stamps repeat.
TEST(OnlineSessionTest, SetClockStartsThereAndMovesWithGameTime) {
    GameSessionDesc desc;
    desc.memoryStore = true;
    desc.nowMs = 1798665300000;  // 30 December 2026, 21:15 UTC
    GameSession session(std::move(desc));
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    engine::Runtime& runtime = session.GetRuntime();
    EXPECT_EQ(runtime.Store().GetString("datagameday"), "20261230");
    // A frame reads the clock as it stood when the frame began: after 60 frames, 59 frames' time.
    runtime.StepFrames(60);
    EXPECT_EQ(engine::WallClock::Current().NowUtcMilliseconds(), 1798665300983);
    runtime.StepFrames(60 * 180);
    EXPECT_EQ(engine::WallClock::Current().NowUtcMilliseconds(), 1798665480983);
}

TEST(OnlineSessionTest, ARemoteBackendInTheClearIsRefused) {
    GameSessionDesc desc;
    desc.memoryStore = true;
    desc.boot = true;
    desc.backendUrl = "http://backend.example:8780";
    GameSession session(std::move(desc));
    std::string error;
    EXPECT_FALSE(session.Start(error));
    EXPECT_EQ(
        error,
        "--backend http://backend.example:8780: a backend on another machine must be reached over https://");
}

}  // namespace
}  // namespace quorbital
