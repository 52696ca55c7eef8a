// Facebook's standard events (mirrored to Firebase first) and GameAnalytics progression events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "game/services/AnalyticsGameSDK.h"
#include "game/services/FBOfficialEvent.h"
#include "game/services/FBSDK.h"
#include "game/services/FirebaseSDK.h"
#include "sdk/analytics/FacebookSdk.h"
#include "sdk/analytics/GameAnalytics.h"
#include "sdk/firebase/FirebaseApp.h"

namespace DeraZezuDOR {
namespace {

using json = nlohmann::json;

json Last(sdk::AnalyticsLog& log) {
    // The newest entry is at the back and is one JSON text. The log must hold at least one entry,
    // because back() on an empty container is undefined.
    return json::parse(log.Recent().back());
}

TEST(StandardEventsTest, NothingBeforeFacebookHasStartedThenFirebaseFirstAndFacebookWithItsParameters) {
    engine::Runtime runtime;
    FBOfficialEvent& events = FBOfficialEvent::GetInstance();
    events.LogCompletedTutorialEvent();
    // Firebase's queue of held events stays empty, so an event raised before Facebook's Init is
    // dropped for both services and not kept for later.
    EXPECT_EQ(FirebaseSDK::GetInstance().held.Size(), 0u) << "not even held back";
    FBSDK::GetInstance().Init();
    FirebaseSDK::GetInstance().Init();
    runtime.Step();

    // Each raiser captures nothing, so it converts to a plain function pointer. Firebase gets a
    // single parameter keyed by the event's own name, while Facebook gets its own keys: for
    // ("block", "coins", 2.5) Firebase sees only "block", and Facebook also sees the type and the
    // amount.
    struct Case {
        void (*raise)(FBOfficialEvent&);
        const char* name;
        json firebaseParameters, facebookParameters;
    } cases[] = {
        {[](FBOfficialEvent& e) { e.LogCompletedTutorialEvent(); },
         "fb_mobile_tutorial_completion",
         {{"fb_mobile_tutorial_completion", "success"}},
         {{"fb_content_id", "user"}, {"fb_success", 1}}},
        {[](FBOfficialEvent& e) { e.LogSpentCreditsEvent("block", "coins", 2.5); },
         "fb_mobile_spent_credits",
         {{"fb_mobile_spent_credits", "block"}},
         {{"fb_content_id", "block"}, {"fb_content_type", "coins"}, {"_valueToSum", 2.5}}},
        {[](FBOfficialEvent& e) { e.LogCompletedRegistrationEvent(); },
         "fb_mobile_complete_registration",
         {{"fb_mobile_complete_registration", "Complete"}},
         json::object()},
        {[](FBOfficialEvent& e) { e.LogUnlockedAchievementEvent("row 7"); },
         "fb_mobile_achievement_unlocked",
         {{"fb_mobile_achievement_unlocked", "row 7"}},
         {{"fb_description", "row 7"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The logs are read straight after the call with no frame in between, so the event has to
        // reach both of them synchronously.
        c.raise(events);
        EXPECT_EQ(Last(sdk::FirebaseApp::Instance().Log())["name"], c.name);
        EXPECT_EQ(Last(sdk::FirebaseApp::Instance().Log())["parameters"], c.firebaseParameters);
        EXPECT_EQ(Last(sdk::FacebookSdk::Instance().Log())["name"], c.name);
        EXPECT_EQ(Last(sdk::FacebookSdk::Instance().Log())["parameters"], c.facebookParameters);
    }
}

TEST(StandardEventsTest, ProgressionEventsOnlyOnceEnabledAndANegativeScoreIsAFailure) {
    engine::Runtime runtime;
    AnalyticsGameSDK& ga = AnalyticsGameSDK::GetInstance();
    // This start is raised before Init and must leave no trace; the count of three further down
    // also shows that Init does not replay it.
    ga.NewProgressionEvent_Start("level 1");
    EXPECT_FALSE(ga.IsEnable()) << "the game's start leaves it off";
    EXPECT_TRUE(sdk::GameAnalytics::Instance().Log().Recent().empty());
    ga.Init();
    ga.NewProgressionEvent_Start("level 1");
    // The scores -1 and 0 sit on either side of the boundary: -1 becomes "fail", while 0 still
    // counts as "complete".
    ga.NewProgressionEvent_Complete("level 1", -1);
    ga.NewProgressionEvent_Complete("level 1", 0);
    std::vector<json> lines;
    for (const std::string& l : sdk::GameAnalytics::Instance().Log().Recent())
        lines.push_back(json::parse(l));
    // Stops the test before lines[0] to lines[2] are read if fewer entries were logged.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0]["parameters"], (json{{"status", "start"}, {"progression", "level 1"}}));
    // Whole objects are compared, so a score key in the failure entry would break the match. The
    // extra parentheses keep the macro from splitting the braces at their commas.
    EXPECT_EQ(lines[1]["parameters"], (json{{"status", "fail"}, {"progression", "level 1"}})) << "no score";
    // A score of zero is still written out, not treated as missing.
    EXPECT_EQ(lines[2]["parameters"],
              (json{{"status", "complete"}, {"progression", "level 1"}, {"score", 0}}));
}

}  // namespace
}  // namespace DeraZezuDOR
