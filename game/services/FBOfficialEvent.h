#pragma once
// Facebook's standard events, each mirrored to Firebase first. Every operation does nothing until
// the Facebook library has started. No part of the running game raises them.

#include <string_view>

namespace DeraZezuDOR {

class FBOfficialEvent {
public:
    static FBOfficialEvent& GetInstance();

    bool Active() const;
    void LogCompletedRegistrationEvent();
    void LogSpentCreditsEvent(std::string_view contentId, std::string_view contentType, double totalValue);
    void LogAchievedLevelEvent(std::string_view contentId, std::string_view contentType, double totalValue);
    void LogUnlockedAchievementEvent(std::string_view description);
    void LogCompletedTutorialEvent();
};

}  // namespace DeraZezuDOR
