// The boot scene on the shipped scene data, with a backend that answers only what a test says:
// the start sequence, the bar and the game scene's arrival, the login's retries and the network
// line, the first-launch records and the retention events.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/core/WallClock.h"
#include "engine/net/FakeHttpClient.h"
#include "engine/scene/World.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "engine/ui/Image.h"
#include "game/core/GameSettings.h"
#include "game/core/KeysHelper.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/services/FirebaseSDK.h"
#include "game/services/PlayFabSDK.h"
#include "game/session/GameComponents.h"
#include "game/session/GameWiring.h"
#include "game/session/Launcher.h"
#include "game/session/PreLoading.h"
#include "game/ui/SoundManager.h"
#include "sdk/ads/AdNetwork.h"
#include "sdk/firebase/FirebaseApp.h"

namespace game {
namespace {

using nlohmann::json;

constexpr const char* kLoginUrl = "http://backend.test/Client/LoginWithAndroidDeviceID";

engine::HttpResponse LoginOk() {
    engine::HttpResponse r;
    r.status = 200;
    r.body = json{{"code", 200},
                  {"status", "OK"},
                  {"data", {{"PlayFabId", "P1"}, {"SessionTicket", "T1"}, {"NewlyCreated", true}}}}
                 .dump();
    return r;
}

engine::HttpResponse Refused() {
    engine::HttpResponse r;
    r.error = "Couldn't connect to server";
    return r;
}

// One start of the game at a given local noon (UTC, no zone offset), from a store's contents.
struct Rig {
    explicit Rig(engine::CivilDate date = {2026, 12, 30}, int hour = 9, int minute = 0)
        : clock(engine::InstallManualWallClock(runtime)) {
        clock.SetUtc(date.year, date.month, date.day, hour, minute);
        auto settings = std::make_unique<GameSettings>();
        settings->loginHost = settings->eventHost = "http://127.0.0.1:9";  // seen only by the fake client
        runtime.Install(std::move(settings));
        RegisterGameComponents(runtime.GetResources());
        CoroutineUtils::CreatePersistent(runtime.GetWorld());
        InstallGameWiring();
        DeraZezuDOR::PlayFabSDK::GetInstance().SetBackendUrl("http://backend.test");
    }
    void Open() {
        std::string error;
        ASSERT_TRUE(runtime.Scenes().LoadScene("Boot", &error)) << error;
    }
    engine::FakeHttpClient& Http() { return static_cast<engine::FakeHttpClient&>(runtime.Http()); }
    int LoginRequests() {
        return static_cast<int>(std::count_if(Http().Requests().begin(), Http().Requests().end(),
                                              [](const auto& r) { return r.request.url == kLoginUrl; }));
    }
    const std::string& Scene() { return runtime.Scenes().ActiveSceneName(); }
    float Bar() { return PreLoading::Instance()->process->fillAmount; }
    // Steps until the game scene is active; the frame count then, or -1 after `limit` frames.
    std::int64_t FrameOfGameScene(int limit) {
        for (int i = 0; i < limit && Scene() != "Game"; ++i) runtime.Step();
        return Scene() == "Game" ? runtime.Clock().FrameCount() : -1;
    }
    static int FirebaseEvents(const std::string& name) {
        int n = 0;
        for (const std::string& line : sdk::FirebaseApp::Instance().Log().Recent())
            n += json::parse(line)["name"] == name;
        for (const std::string& held : DeraZezuDOR::FirebaseSDK::GetInstance().held.EventContentID)
            n += held == name;
        return n;
    }

    engine::Runtime runtime;
    engine::ManualWallClock& clock;
};

class BootTest : public ::testing::Test {
protected:
    void Open() { rig->Open(); }
    std::unique_ptr<Rig> rig = std::make_unique<Rig>();
};

TEST_F(BootTest, FirstFrameSetsTheDeviceUpAndLogsIn) {
    Open();
    rig->runtime.Step();
    const engine::DeviceSettings& device = rig->runtime.GetPlatform().GetDeviceSettings();
    EXPECT_TRUE(device.portrait);
    EXPECT_TRUE(device.neverSleep);
    EXPECT_FALSE(device.multiTouch);
    EXPECT_EQ(device.targetFrameRate, 60);
    EXPECT_EQ(SoundManager::GetInstance().stage, Launcher::Instance()->Owner());
    EXPECT_TRUE(sdk::AdNetwork::Instance().Initialised());
    EXPECT_EQ(rig->runtime.Store().GetString(KeysHelper::KEY_Day), "20261230");
    EXPECT_EQ(rig->LoginRequests(), 1);
    EXPECT_TRUE(PreLoading::Instance()->PROCESS_Enable);
    EXPECT_FLOAT_EQ(rig->Bar(), 0.02f);
    // Without a login the bar waits at its first step and the game scene stays out.
    rig->runtime.StepFrames(120);
    EXPECT_FLOAT_EQ(rig->Bar(), 0.02f);
    EXPECT_EQ(rig->Scene(), "Boot");
}

// The game scene is let in 50 advances of the bar after the login, once the load is ready: the
// login's answer arrives at the start of its frame, so that frame's advance is the bar's second
// and the 51st, which fills it, comes 49 frames later.
TEST(BootSceneTest, GameSceneArrivesWhenTheBarIsFull) {
    struct Case {
        int answeredInFrame;
        std::int64_t gameSceneInFrame;
    };
    const Case cases[] = {{2, 51}, {10, 59}, {300, 349}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answeredInFrame);
        Rig rig;
        rig.Open();
        rig.runtime.StepFrames(c.answeredInFrame - 1);
        rig.Http().QueueResponse(kLoginUrl, LoginOk());
        rig.runtime.Step();
        EXPECT_TRUE(Launcher::Instance()->LoggedIn());
        EXPECT_FLOAT_EQ(rig.Bar(), 0.04f);
        EXPECT_EQ(rig.FrameOfGameScene(200), c.gameSceneInFrame);
        // The launcher lives on into the game scene; the loading screen goes with the boot scene.
        EXPECT_NE(rig.runtime.GetWorld().Find("Launcher"), nullptr);
        EXPECT_EQ(rig.runtime.GetWorld().Find("BootCanvas"), nullptr);
        EXPECT_EQ(PreLoading::Instance(), nullptr);
    }
}

TEST_F(BootTest, FailingLoginsAreSpacedAndTheScreenSaysItWaits) {
    Open();
    engine::SceneObject* tip = rig->runtime.GetWorld().Find("BootCanvas/NetworkTip");
    ASSERT_NE(tip, nullptr);
    std::vector<std::int64_t> sentInFrame;
    size_t seen = 0;
    bool tipAfterTwo = true, tipAfterThree = false;
    for (int frame = 0; frame < 60 * 12; ++frame) {
        while (seen < rig->Http().Requests().size()) {
            const auto& r = rig->Http().Requests()[seen++];
            if (r.request.url != kLoginUrl) continue;
            sentInFrame.push_back(rig->runtime.Clock().FrameCount());
            rig->Http().Respond(r.handle, Refused());
        }
        rig->runtime.Step();
        const int failures = DeraZezuDOR::PlayFabSDK::GetInstance().LoginFailuresInARow();
        if (failures == 2) tipAfterTwo = tipAfterTwo && !tip->ActiveSelf();
        if (failures == 3) tipAfterThree = tip->ActiveSelf();
    }
    EXPECT_TRUE(tipAfterTwo) << "two failures are not yet worth a word";
    EXPECT_TRUE(tipAfterThree);
    EXPECT_EQ(rig->Scene(), "Boot");
    // A refusal arrives in the frame after its request; the next request waits 0.5 s, 1 s, 2 s, 4 s,
    // then 5 s of game time from that refusal (30, 60, 120, 240, 300 frames).
    EXPECT_EQ(sentInFrame, (std::vector<std::int64_t>{1, 32, 93, 214, 455}));

    // The server answers at last: the line goes and the game scene follows.
    rig->Http().QueueResponse(kLoginUrl, LoginOk());
    EXPECT_GT(rig->FrameOfGameScene(60 * 6), 0);
    EXPECT_TRUE(DeraZezuDOR::PlayFabSDK::GetInstance().isLogined);
}

// A server (or a proxy before it) that answers the login 429 and asks for two hours: the login is
// held back a minute of game time at most, the network line shows meanwhile, and the start goes on.
TEST_F(BootTest, ALoginToldToWaitHoursAsksAgainWithinAMinute) {
    Open();
    engine::SceneObject* tip = rig->runtime.GetWorld().Find("BootCanvas/NetworkTip");
    ASSERT_NE(tip, nullptr);
    rig->runtime.Step();
    ASSERT_EQ(rig->LoginRequests(), 1);
    engine::HttpResponse busy;
    busy.status = 429;
    busy.headers.push_back({"Retry-After", "7200"});
    busy.body = R"({"code":429,"status":"TooManyRequests","error":"APIClientRequestRateLimitExceeded",)"
                R"("errorCode":1199,"retryAfterSeconds":7200})";
    rig->Http().Respond(rig->Http().Requests()[0].handle, busy);
    rig->runtime.StepFrames(60);
    EXPECT_TRUE(tip->ActiveSelf()) << "the player learns why the bar waits";
    EXPECT_EQ(rig->LoginRequests(), 1);
    // The 429 arrives in frame 2; a minute is 3,600 frames of 1/60 s.
    while (rig->LoginRequests() == 1 && rig->runtime.Clock().FrameCount() < 60 * 60 * 3) rig->runtime.Step();
    EXPECT_EQ(rig->runtime.Clock().FrameCount(), 3602);
    EXPECT_EQ(rig->LoginRequests(), 2);

    rig->Http().QueueResponse(kLoginUrl, LoginOk());
    EXPECT_GT(rig->FrameOfGameScene(60 * 2), 0);
    EXPECT_FALSE(rig->runtime.GetWorld().Find("BootCanvas/NetworkTip"));
}

TEST(BootSceneTest, FirstLaunchRecordsItsDays) {
    Rig rig({2026, 12, 30}, 21, 15);
    rig.Open();
    rig.runtime.Step();
    engine::PreferenceStore& store = rig.runtime.Store();
    EXPECT_EQ(store.GetString(KeysHelper::PLAYER_CREATE_TIME), "1798665300000");
    EXPECT_EQ(store.GetString(KeysHelper::PLAYER_CREATE_TIME_TWO), "20261231");
    EXPECT_EQ(store.GetString(KeysHelper::PLAYER_CREATE_TIME_THREE), "202711");
    EXPECT_EQ(store.GetString(KeysHelper::PLAYER_CREATE_TIME_SEVEN), "202715");
    EXPECT_TRUE(store.HasKey(KeysHelper::PLAYER_AD_REVENUE));
    EXPECT_EQ(store.GetFloat(KeysHelper::PLAYER_AD_REVENUE), 0.0f);

    // A later start keeps the first launch's records.
    store.SetString(KeysHelper::PLAYER_CREATE_TIME, "1700000000000");
    rig.clock.SetUtc(2027, 2, 1);
    PreLoading::Instance()->SetCreateTime();
    EXPECT_EQ(store.GetString(KeysHelper::PLAYER_CREATE_TIME), "1700000000000");
    EXPECT_EQ(store.GetString(KeysHelper::PLAYER_CREATE_TIME_TWO), "20261231");
}

void CopyStore(engine::PreferenceStore& from, engine::PreferenceStore& to) {
    for (const std::string& key : from.Keys()) {
        switch (from.TypeOf(key)) {
            case engine::PrefType::Int:
                to.SetInt(key, from.GetInt(key));
                break;
            case engine::PrefType::Float:
                to.SetDouble(key, from.GetDouble(key));
                break;
            case engine::PrefType::String:
                to.SetString(key, from.GetString(key));
                break;
            case engine::PrefType::None:
                break;
        }
    }
}

// Each start on a given day, from the first launch on 30 December 2026, with the store carried over.
TEST(BootSceneTest, RetentionEventsGoOutOnceOnTheirDays) {
    struct Start {
        engine::CivilDate date;
        const char* event;  // the one retention event of this start, or null for none
    };
    const Start starts[] = {
        {{2026, 12, 30}, nullptr},                                // the first launch
        {{2026, 12, 31}, "app_open_2"},                           // the next day
        {{2026, 12, 31}, nullptr},                                // the same day again
        {{2027, 1, 1}, "app_open_3"},   {{2027, 1, 3}, nullptr},  // no day of its own
        {{2027, 1, 5}, "app_open_7"},   {{2027, 1, 5}, nullptr},
    };
    engine::MemoryPreferenceStore carried;
    for (const Start& s : starts) {
        SCOPED_TRACE(std::to_string(s.date.year) + "-" + std::to_string(s.date.month) + "-" +
                     std::to_string(s.date.day));
        Rig rig(s.date, 12);
        CopyStore(carried, rig.runtime.Store());
        rig.Open();
        rig.runtime.Step();
        for (const char* name : {"app_open_2", "app_open_3", "app_open_7"})
            EXPECT_EQ(Rig::FirebaseEvents(name), s.event && std::string(s.event) == name ? 1 : 0) << name;
        CopyStore(rig.runtime.Store(), carried);
    }
}

}  // namespace
}  // namespace game
