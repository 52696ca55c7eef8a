#pragma once
// Notices a new calendar day (UTC) at start and at every resume, and renews the daily free offers:
// the free income and speed levels and the robot finger's time. It runs only when called, never on
// a timer, so a day that changes while the game stays in front is noticed at the next resume.

#include <string>
#include <string_view>

namespace game {

class GameDayManager {
public:
    static GameDayManager& Instance();

    // The day check: a new day when today's UTC day key differs from the stored one.
    void OnApplicationFocus();
    void NewDay(std::string_view nowDay);
};

}  // namespace game
