// Push messages while the game runs reach the message listener and show nothing: local
// notifications are off. Switched on, the bridge gets the normal notification's calls.
#include "game/services/NotificationManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/services/FirebaseSDK.h"
#include "sdk/android/AndroidJava.h"
#include "sdk/firebase/FirebaseMessaging.h"

namespace DeraZezuDOR {
namespace {

using Strings = std::vector<std::string>;

Strings BridgeCalls() {
    const auto& calls = sdk::AndroidJava::Instance().Calls();
    return Strings(calls.begin(), calls.end());
}

TEST(NotificationManagerTest, APushMessageReachesItsListenerAndShowsNothing) {
    engine::Runtime runtime;
    FirebaseSDK& firebase = FirebaseSDK::GetInstance();
    Strings heard;
    firebase.OnReceivedMsg = [&](const sdk::FirebaseMessage& m) {
        heard.push_back(m.notification ? m.notification->title : "data only");
    };
    firebase.Init();
    runtime.Step();
    sdk::FirebaseMessaging::Instance().Deliver(
        *sdk::FirebaseMessaging::FromTitleBody("Come back|Coins wait"));
    sdk::FirebaseMessage dataOnly;
    dataOnly.data["k"] = "v";
    sdk::FirebaseMessaging::Instance().Deliver(dataOnly);
    runtime.Step();
    EXPECT_EQ(heard, (Strings{"Come back", "data only"}));
    EXPECT_TRUE(BridgeCalls().empty()) << "no notification is shown";

    NotificationManager::GetInstance().IsInitNotification = true;  // what nothing in the product does
    firebase.OnMessageReceived(*sdk::FirebaseMessaging::FromTitleBody("T|B"));
    EXPECT_EQ(BridgeCalls(),
              (Strings{"new com.morvo.libs.notif.service.push.PushModel", "0.setTitle(T)", "0.setBody(B)",
                       "com.morvo.libs.notif.service.push.NotificationHelper.sendNotificationCustom(0)"}));
}

TEST(NotificationManagerTest, TheKeepAliveNotificationGoesOutTenFramesLaterWithOneOfTheBodies) {
    engine::Runtime runtime;
    game::CoroutineUtils::CreatePersistent(runtime.GetWorld());
    NotificationManager::GetInstance().SetGameLivingNotification();
    runtime.StepFrames(9);
    EXPECT_TRUE(BridgeCalls().empty());
    runtime.StepFrames(2);
    Strings calls = BridgeCalls();
    ASSERT_EQ(calls.size(), 6u);
    EXPECT_EQ(calls[0], "new com.morvo.libs.notif.service.push.NotificationModel");
    EXPECT_EQ(calls[1], "0.setTitle(Tarvelo)");
    EXPECT_TRUE(calls[2] == "0.setBody(Free balls in your pocket, free to tap)" ||
                calls[2] == "0.setBody(New tokens have arrived, $777 is waiting )" ||
                calls[2] == "0.setBody(Continue the challenge and see how far you can go!)")
        << calls[2];
    EXPECT_EQ(calls[5], "com.morvo.libs.notif.keeplive.config.NotificationUtils.sendNotification(0)");
}

}  // namespace
}  // namespace DeraZezuDOR
