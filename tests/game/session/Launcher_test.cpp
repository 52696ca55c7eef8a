// The application's edges: the services start with the ad simulation from the settings, the day
// check runs at start and on every resume or regained focus, a pause reaches the ad network, and
// the end of the application stores the offline stamp.
#include "game/session/Launcher.h"

#include <gtest/gtest.h>

#include <memory>

#include "engine/core/Runtime.h"
#include "engine/core/WallClock.h"
#include "game/core/GameSettings.h"
#include "game/core/KeysHelper.h"
#include "sdk/ads/AdNetwork.h"

namespace game {
namespace {

TEST(LauncherTest, WithoutBootSceneStartsTheServicesAndKeepsTheClocks) {
    engine::Runtime runtime;
    engine::ManualWallClock& clock = engine::InstallManualWallClock(runtime);
    clock.SetUtc(2026, 12, 31, 23, 0);
    GameSettings settings;
    settings.ads.rewardedLoadSeconds = 7.5f;
    settings.ads.revenuePerImpression = -1;  // impressions without a revenue value
    runtime.Install(std::make_unique<GameSettings>(settings));
    engine::PreferenceStore& store = runtime.Store();

    Launcher& app = Launcher::CreateWithoutBootScene(runtime.GetWorld());
    EXPECT_EQ(&Launcher::CreateWithoutBootScene(runtime.GetWorld()), &app) << "one per run";
    EXPECT_TRUE(runtime.GetPlatform().GetDeviceSettings().portrait);
    EXPECT_EQ(runtime.GetPlatform().GetDeviceSettings().targetFrameRate, 60);
    sdk::AdNetwork& network = sdk::AdNetwork::Instance();
    EXPECT_TRUE(network.Initialised());
    EXPECT_EQ(network.Settings().rewardedLoadSeconds, 7.5f);
    EXPECT_FALSE(network.Settings().revenuePerImpression.has_value());
    EXPECT_EQ(store.GetString(KeysHelper::KEY_Day), "20261231");

    clock.SetUtc(2027, 1, 1, 0, 5);
    runtime.NotifyPause(true);
    EXPECT_TRUE(network.Paused());
    EXPECT_EQ(store.GetString(KeysHelper::KEY_Day), "20261231") << "no day check on the way out";
    runtime.NotifyPause(false);
    EXPECT_FALSE(network.Paused());
    EXPECT_EQ(store.GetString(KeysHelper::KEY_Day), "202711");

    clock.SetUtc(2027, 1, 2, 0, 5);
    runtime.NotifyFocus(false);
    EXPECT_EQ(store.GetString(KeysHelper::KEY_Day), "202711");
    runtime.NotifyFocus(true);
    EXPECT_EQ(store.GetString(KeysHelper::KEY_Day), "202712");

    EXPECT_FALSE(store.HasKey(KeysHelper::KEY_OfflineTimeStamp));
    runtime.NotifyQuit();
    EXPECT_EQ(store.GetFloat(KeysHelper::KEY_OfflineTimeStamp),
              static_cast<float>(engine::DaysFromCivil({2027, 1, 2}) * 86400.0 + 300));
}

}  // namespace
}  // namespace game
