/*
 * Sends each event twice under one name: to FirebaseSDK, then through the Facebook helper to the
 * Facebook library. Active() gates both, so an event raised before Facebook has started is lost on
 * both sides. One raised after that but before Firebase has started is held by FirebaseSDK and
 * still goes to Facebook at once. Text that makes FirebaseSDK throw ends the event before Facebook
 * sees it.
 */
#include "game/services/FBOfficialEvent.h"

#include "engine/core/Runtime.h"
#include "game/services/FirebaseSDK.h"
#include "sdk/analytics/FacebookSdk.h"

namespace DeraZezuDOR {

namespace {

void Facebook(std::string_view name, std::optional<float> valueToSum,
              std::initializer_list<sdk::FacebookParameter> parameters) {
    sdk::FacebookSdk::Instance().LogAppEvent(name, valueToSum, parameters);
}

}  // namespace

FBOfficialEvent& FBOfficialEvent::GetInstance() {
    return engine::Runtime::Current().Get<FBOfficialEvent>();
}

bool FBOfficialEvent::Active() const {
    return sdk::FacebookSdk::Instance().IsInitialized();
}

void FBOfficialEvent::LogCompletedRegistrationEvent() {
    if (!Active()) return;
    FirebaseSDK::GetInstance().LogEvent("fb_mobile_complete_registration", "Complete");
    Facebook("fb_mobile_complete_registration", std::nullopt, {});
}

void FBOfficialEvent::LogSpentCreditsEvent(std::string_view contentId, std::string_view contentType,
                                           double totalValue) {
    if (!Active()) return;
    // Firebase gets the content id alone; the type and the total go only to Facebook.
    FirebaseSDK::GetInstance().LogEvent("fb_mobile_spent_credits", contentId);
    // Narrowing to float rounds large totals: 16777217 becomes 16777216.
    Facebook("fb_mobile_spent_credits", static_cast<float>(totalValue),
             {{"fb_content_id", contentId}, {"fb_content_type", contentType}});
}

void FBOfficialEvent::LogAchievedLevelEvent(std::string_view contentId, std::string_view contentType,
                                            double totalValue) {
    if (!Active()) return;
    FirebaseSDK::GetInstance().LogEvent("fb_mobile_level_achieved", contentId);
    Facebook("fb_mobile_level_achieved", static_cast<float>(totalValue),
             {{"fb_content_id", contentId}, {"fb_content_type", contentType}});
}

void FBOfficialEvent::LogUnlockedAchievementEvent(std::string_view description) {
    if (!Active()) return;
    FirebaseSDK::GetInstance().LogEvent("fb_mobile_achievement_unlocked", description);
    Facebook("fb_mobile_achievement_unlocked", std::nullopt, {{"fb_description", description}});
}

void FBOfficialEvent::LogCompletedTutorialEvent() {
    if (!Active()) return;
    FirebaseSDK::GetInstance().LogEvent("fb_mobile_tutorial_completion", "success");
    // The success flag is the number 1 here, while Firebase gets the word "success".
    Facebook("fb_mobile_tutorial_completion", std::nullopt, {{"fb_content_id", "user"}, {"fb_success", 1}});
}

}  // namespace DeraZezuDOR
