#include "game/services/FBOfficialEvent.h"

#include <nlohmann/json.hpp>

#include "engine/core/Runtime.h"
#include "game/services/FirebaseSDK.h"
#include "sdk/analytics/FacebookSdk.h"

namespace DeraZezuDOR {

namespace {

using ojson = nlohmann::ordered_json;

void Facebook(std::string_view name, std::optional<float> valueToSum, const ojson& parameters) {
    sdk::FacebookSdk::Instance().LogAppEvent(name, valueToSum, parameters);
}

ojson Content(std::string_view contentId, std::string_view contentType) {
    ojson p;
    p["fb_content_id"] = contentId;
    p["fb_content_type"] = contentType;
    return p;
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
    Facebook("fb_mobile_complete_registration", std::nullopt, ojson::object());
}

void FBOfficialEvent::LogSpentCreditsEvent(std::string_view contentId, std::string_view contentType,
                                           double totalValue) {
    if (!Active()) return;
    FirebaseSDK::GetInstance().LogEvent("fb_mobile_spent_credits", contentId);
    Facebook("fb_mobile_spent_credits", static_cast<float>(totalValue), Content(contentId, contentType));
}

void FBOfficialEvent::LogAchievedLevelEvent(std::string_view contentId, std::string_view contentType,
                                            double totalValue) {
    if (!Active()) return;
    FirebaseSDK::GetInstance().LogEvent("fb_mobile_level_achieved", contentId);
    Facebook("fb_mobile_level_achieved", static_cast<float>(totalValue), Content(contentId, contentType));
}

void FBOfficialEvent::LogUnlockedAchievementEvent(std::string_view description) {
    if (!Active()) return;
    FirebaseSDK::GetInstance().LogEvent("fb_mobile_achievement_unlocked", description);
    ojson p;
    p["fb_description"] = description;
    Facebook("fb_mobile_achievement_unlocked", std::nullopt, p);
}

void FBOfficialEvent::LogCompletedTutorialEvent() {
    if (!Active()) return;
    FirebaseSDK::GetInstance().LogEvent("fb_mobile_tutorial_completion", "success");
    ojson p;
    p["fb_content_id"] = "user";
    p["fb_success"] = 1;
    Facebook("fb_mobile_tutorial_completion", std::nullopt, p);
}

}  // namespace DeraZezuDOR
