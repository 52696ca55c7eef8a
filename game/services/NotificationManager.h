#pragma once
// Local notifications through the maker's Android notification library, reached through the
// bridge to Android classes. In this product they are switched off: normal notifications need an
// initialisation that nothing performs (IsInitNotification stays false), and nothing asks for the
// keep-alive notification, so a push message that arrives while the game runs shows nothing.

#include <array>
#include <string_view>

namespace DeraZezuDOR {

class NotificationManager {
public:
    static constexpr std::string_view ANDROID_LivingNotificationMsgs =
        "com.morvo.libs.notif.service.push.NotificationModel";
    static constexpr std::string_view ANDROID_LivingNotificationUtils =
        "com.morvo.libs.notif.keeplive.config.NotificationUtils";
    static constexpr std::string_view RefreshLivingNotificationMethodName = "sendNotification";
    static constexpr std::string_view ANDROID_NormalNotificationMsgs =
        "com.morvo.libs.notif.service.push.PushModel";
    static constexpr std::string_view ANDROID_NormalNotificationUtils =
        "com.morvo.libs.notif.service.push.NotificationHelper";
    static constexpr std::string_view NormalNotificationMethodName = "sendNotificationCompat";
    static constexpr std::string_view NormalNotificationBGMethodName = "sendNotificationCustom";
    static constexpr std::string_view LivingTitle = "Tarvelo";
    static constexpr std::array<std::string_view, 3> LIVIONG_BODYS = {
        "Free balls in your pocket, free to tap", "New tokens have arrived, $777 is waiting ",
        "Continue the challenge and see how far you can go!"};

    static NotificationManager& GetInstance();

    // Does nothing: normal notifications stay off.
    void Init() {}
    // Ten frames later, the keep-alive notification with one of the three bodies picked at random.
    void SetGameLivingNotification();
    // Nothing while IsInitNotification is false (always, in this product). timeSeconds is unused.
    void SetNormalNotification(std::string_view title, std::string_view body, float timeSeconds);
    void SetNormalNotificationHasBG(std::string_view title, std::string_view body, float timeSeconds);
    // Does nothing.
    void ClearNotification() {}

    bool IsInitNotification = false;

private:
    void SendNormal(std::string_view title, std::string_view body, std::string_view method);
};

}  // namespace DeraZezuDOR
