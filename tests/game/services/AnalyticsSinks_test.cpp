// Facebook and Firebase hold events back until their service has started, within a bound, then
// write them in order before anything raised later; the Facebook login; Firebase's topics.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "game/services/FBSDK.h"
#include "game/services/FirebaseSDK.h"
#include "sdk/analytics/FacebookSdk.h"
#include "sdk/firebase/FirebaseApp.h"
#include "sdk/firebase/FirebaseMessaging.h"

namespace DeraZezuDOR {
namespace {

using Strings = std::vector<std::string>;
using json = nlohmann::json;

// Parses every recent log line in the order the log gives them. json::parse throws on a malformed
// line, which fails the calling test.
std::vector<json> Lines(sdk::AnalyticsLog& log) {
    std::vector<json> out;
    for (const std::string& l : log.Recent()) out.push_back(json::parse(l));
    return out;
}

TEST(AnalyticsSinksTest, EventsBeforeTheStartArriveAfterItInOrderBeforeLaterOnes) {
    engine::Runtime runtime;
    FBSDK& facebook = FBSDK::GetInstance();
    FirebaseSDK& firebase = FirebaseSDK::GetInstance();
    facebook.LogAppEvent("early", "first content");
    firebase.LogEvent("early", "first content");
    // Init only asks for the start, and its result arrives in the next Step. Events raised between
    // the two calls must therefore be held just like those raised before Init.
    facebook.Init();
    firebase.Init();
    facebook.LogAppEvent("while starting", "second");
    firebase.LogEvent("while starting", "second");
    EXPECT_TRUE(sdk::FacebookSdk::Instance().Log().Recent().empty()) << "nothing written before the start";
    EXPECT_EQ(facebook.held.Size(), 2u);
    runtime.Step();  // both libraries report their start
    facebook.LogAppEvent("late", "third");
    firebase.LogEvent("late", "third");

    std::vector<json> fb = Lines(sdk::FacebookSdk::Instance().Log());
    // Three events plus the activation that Facebook writes on starting. Firebase adds no line of
    // its own, so its log below has three.
    ASSERT_EQ(fb.size(), 4u);
    EXPECT_EQ(fb[0]["name"], "fb_mobile_activate_app") << "the start activates the app first";
    EXPECT_EQ(fb[1]["name"], "early");
    EXPECT_EQ(fb[1]["parameters"], (json{{"fb_description", "first content"}}));
    EXPECT_EQ(fb[2]["name"], "while starting");
    EXPECT_EQ(fb[3]["name"], "late");
    EXPECT_EQ(facebook.held.Size(), 0u);

    std::vector<json> fire = Lines(sdk::FirebaseApp::Instance().Log());
    ASSERT_EQ(fire.size(), 3u);
    EXPECT_EQ(fire[0]["parameters"], (json{{"early", "first content"}}))
        << "the parameter is named after the event";
    EXPECT_EQ(fire[1]["name"], "while starting");
    EXPECT_EQ(fire[2]["name"], "late");
    EXPECT_TRUE(firebase.IsInitialize());
    EXPECT_EQ(firebase.FirebaseStatus, sdk::FirebaseDependencyStatus::Available);
}

TEST(AnalyticsSinksTest, EachLineCarriesGameTimeAndWallTime) {
    engine::Runtime runtime;
    FBSDK::GetInstance().Init();
    // The start is reported within these frames, and 30 frames of 1/60 s bring the game time to
    // the 0.5 expected below.
    runtime.StepFrames(30);
    FBSDK::GetInstance().LogAppEvent("half a second in", "x");
    // ordered_json keeps the keys as they stand in the line. Plain json would sort them and put
    // gameTime first, hiding the written order.
    nlohmann::ordered_json line =
        nlohmann::ordered_json::parse(sdk::FacebookSdk::Instance().Log().Recent().back());
    EXPECT_EQ(Strings({"name", "parameters", "gameTime", "wallTime"}),
              (Strings{line.begin().key(), std::next(line.begin()).key(), std::next(line.begin(), 2).key(),
                       std::next(line.begin(), 3).key()}));
    EXPECT_NEAR(line["gameTime"].get<double>(), 0.5, 1e-6);
    EXPECT_TRUE(line["wallTime"].is_number_integer());
}

TEST(AnalyticsSinksTest, AServiceThatNeverStartsHoldsAtMostAThousandEvents) {
    // Collects error lines only. The sink captures a local vector by reference, so the previous
    // sink goes back before that vector is destroyed, and the inner block ends the runtime while
    // this sink still listens.
    std::vector<std::string> errors;
    engine::Log::Sink previous = engine::Log::SetSink([&](engine::LogLevel level, std::string_view line) {
        if (level == engine::LogLevel::Error) errors.emplace_back(line);
    });
    {
        engine::Runtime runtime;
        // Both failures are arranged before Init, since the attempts to start begin there. The
        // Step that follows lets them report, so the events below are raised after a failed start
        // and not merely before one.
        sdk::FirebaseApp::Instance().SetDependencyStatus(sdk::FirebaseDependencyStatus::UnavailableMissing);
        sdk::FacebookSdk::Instance().Configure({.initSucceeds = false});
        FirebaseSDK& firebase = FirebaseSDK::GetInstance();
        FBSDK& facebook = FBSDK::GetInstance();
        firebase.Init();
        facebook.Init();
        runtime.Step();
        for (int i = 0; i < 1005; ++i) {
            firebase.LogEvent("e" + std::to_string(i), "c");
            facebook.LogAppEvent("e" + std::to_string(i), "c");
        }
        // Of 1005 events, e0 to e4 are pushed out, which leaves e5 to e1004, or 1000. Both
        // services follow the same rule, so one loop checks both queues.
        for (const HeldEvents* held : {&firebase.held, &facebook.held}) {
            EXPECT_EQ(held->Size(), 1000u);
            EXPECT_EQ(held->EventContentID.front(), "e5") << "the oldest went first";
            EXPECT_EQ(held->EventContentID.back(), "e1004");
            EXPECT_EQ(held->dropped, 5);
        }
        EXPECT_FALSE(firebase.IsInitialize());
        EXPECT_TRUE(sdk::FirebaseApp::Instance().Log().Recent().empty());
        EXPECT_TRUE(sdk::FirebaseMessaging::Instance().Token().empty()) << "no messaging either";
    }
    engine::Log::SetSink(previous);
    // This is the full list of errors: neither Facebook's failed start nor any of the dropped
    // events logs one.
    EXPECT_EQ(errors, Strings{"Could not resolve all Firebase dependencies: UnavailableMissing"});
}

TEST(AnalyticsSinksTest, TextThatIsNotUtf8FailsAtOnceHeldOrNot) {
    engine::Runtime runtime;
    // The byte 0xff cannot occur in UTF-8. Neither service has been started, so a good event would
    // be held here; the throw shows the text is checked in the caller's own call, and the empty
    // queues below show that nothing is kept from it.
    EXPECT_ANY_THROW(FBSDK::GetInstance().LogAppEvent("e", "bad\xff"));
    EXPECT_ANY_THROW(FirebaseSDK::GetInstance().LogEvent("bad\xff", "c"));
    EXPECT_EQ(FBSDK::GetInstance().held.Size(), 0u);
    EXPECT_EQ(FirebaseSDK::GetInstance().held.Size(), 0u);
}

TEST(AnalyticsSinksTest, FacebookLoginOnceAfterTheStartAndFailuresOnlyCallTheirListener) {
    engine::Runtime runtime;
    FBSDK& facebook = FBSDK::GetInstance();
    Strings heard;
    facebook.FBLoginSuccess = [&](const std::string& token) { heard.push_back("success:" + token); };
    facebook.FBLoginFailed = [&] { heard.push_back("failed"); };
    // A login asked for before the start is dropped, not saved up. Otherwise a further outcome
    // would appear in the heard list once the service runs.
    facebook.FBLogin();
    runtime.Step();
    EXPECT_TRUE(sdk::FacebookSdk::Instance().Calls().empty()) << "no login before the start";

    facebook.Init();
    runtime.Step();
    facebook.FBLogin();  // the desktop has no Facebook account
    runtime.Step();
    EXPECT_EQ(heard, Strings{"failed"});
    EXPECT_FALSE(facebook.HasLogin);

    // Takes effect for the next login without another Init, so the same running service now
    // answers with success.
    sdk::FacebookSdk::Instance().Configure({.loginSucceeds = true, .accessToken = "tok"});
    facebook.FBLogin();
    runtime.Step();
    facebook.FBLogin();  // a second one after a success does nothing
    runtime.Step();
    EXPECT_EQ(heard, (Strings{"failed", "success:tok"}));
    EXPECT_TRUE(facebook.HasLogin);
    facebook.FBLogOut();
    EXPECT_TRUE(facebook.HasLogin) << "stays set for the run";
    // FBLogin is called four times but only two logins reach the library. The one before the start
    // and the one after the success are stopped earlier.
    EXPECT_EQ(sdk::FacebookSdk::Instance().Calls(),
              (Strings{"init", "activateApp", "login:public_profile,email,user_friends",
                       "login:public_profile,email,user_friends", "logout"}));
}

TEST(AnalyticsSinksTest, TopicsGivenBeforeTheStartAreSubscribedByItAndALaterListIsIgnored) {
    engine::Runtime runtime;
    FirebaseSDK& firebase = FirebaseSDK::GetInstance();
    firebase.Subscribe(Strings{"news", "events"});
    // The first list wins as a whole. The second is neither merged nor put in its place, so
    // "other" appears nowhere in the calls below.
    firebase.Subscribe(Strings{"other"});
    EXPECT_TRUE(sdk::FirebaseMessaging::Instance().Calls().empty());
    firebase.Init();
    runtime.Step();
    firebase.UnSubscribe("news");
    // The start subscribes the topics in the order given and only then asks for permission.
    // UnSubscribe, called after the start, goes straight through.
    EXPECT_EQ(sdk::FirebaseMessaging::Instance().Calls(),
              (Strings{"subscribe:news", "subscribe:events", "requestPermission", "unsubscribe:news"}));
}

}  // namespace
}  // namespace DeraZezuDOR
