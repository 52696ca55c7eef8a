/*
 * Builds Java message objects through the Android bridge, fills them by setter calls and passes
 * them to a static method of the notification library. The keep-alive notification is deferred
 * through CoroutineUtils and does not look at IsInitNotification; the normal ones run at once, but
 * only when that flag is true.
 */
#include "game/services/NotificationManager.h"

#include <random>

#include "engine/core/Runtime.h"
#include "game/foundation/CoroutineUtils.h"
#include "sdk/android/AndroidJava.h"

namespace DeraZezuDOR {

NotificationManager& NotificationManager::GetInstance() {
    return engine::Runtime::Current().Get<NotificationManager>();
}

void NotificationManager::SetGameLivingNotification() {
    game::CoroutineUtils* tasks = game::CoroutineUtils::Instance();
    // Without a task runner the request is dropped; nothing tries it again.
    if (!tasks) return;
    // The lambda captures nothing and uses only static members, so it does not depend on this
    // object ten frames later.
    tasks->DelayFrame(10, [] {
        static std::minstd_rand random{std::random_device{}()};
        // Both bounds are inclusive, so 0 to 2 covers the three bodies; the upper bound must stay
        // one below the array's size.
        std::string_view body = LIVIONG_BODYS[std::uniform_int_distribution<int>(0, 2)(random)];
        // Every failure of these calls is ignored, as an Android exception would be.
        sdk::AndroidJava& java = sdk::AndroidJava::Instance();
        int model = java.NewObject(ANDROID_LivingNotificationMsgs);
        java.Call(model, "setTitle", LivingTitle);
        java.Call(model, "setBody", body);
        java.Call(model, "setImgPath", "");   // no push icon is set in this product
        java.Call(model, "setLogoPath", "");  // nor a logo
        java.CallStatic(ANDROID_LivingNotificationUtils, RefreshLivingNotificationMethodName, model);
    });
}

void NotificationManager::SendNormal(std::string_view title, std::string_view body, std::string_view method) {
    sdk::AndroidJava& java = sdk::AndroidJava::Instance();
    int model = java.NewObject(ANDROID_NormalNotificationMsgs);
    java.Call(model, "setTitle", title);
    java.Call(model, "setBody", body);
    java.CallStatic(ANDROID_NormalNotificationUtils, method, model);
}

void NotificationManager::SetNormalNotification(std::string_view title, std::string_view body, float) {
    if (!IsInitNotification) return;
    SendNormal(title, body, NormalNotificationMethodName);
}

void NotificationManager::SetNormalNotificationHasBG(std::string_view title, std::string_view body, float) {
    if (!IsInitNotification) return;
    SendNormal(title, body, NormalNotificationBGMethodName);
}

}  // namespace DeraZezuDOR
