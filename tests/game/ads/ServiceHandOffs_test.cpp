// What the facade's start connects: the push token to the backend wrapper and the login record,
// the account id to the login record, the install attribution to both records and the fan-out.
#include <gtest/gtest.h>

#include <string>

#include "game/services/MorvoGameLogin.h"
#include "game/services/PlayFabSDK.h"
#include "sdk/attribution/AttributionService.h"
#include "sdk/firebase/FirebaseMessaging.h"
#include "tests/game/ads/AdsFixture.h"

namespace game {
namespace {

class ServiceHandOffsTest : public ::testing::Test, public testing::AdsFixture {};

TEST_F(ServiceHandOffsTest, TokenAttributionAndAccountIdReachWhereTheyAreNeeded) {
    runtime.Step();  // the services report their start, the token and the attribution
    const std::string token = sdk::FirebaseMessaging::Instance().Token();
    ASSERT_FALSE(token.empty());
    EXPECT_EQ(DeraZezuDOR::PlayFabSDK::GetInstance().fbToken, token) << "held by the backend wrapper";
    DeraZezuDOR::MorvoGameLogin& login = DeraZezuDOR::MorvoGameLogin::GetInstance();
    EXPECT_EQ(login.loginBody.commonParam.pushToken, token);
    EXPECT_EQ(login.loginBody.commonParam.appsflyer, "organic");
    EXPECT_EQ(DeraZezuDOR::MorvoEventCall::Instance().morvoEvent.conversion, "organic");
    ASSERT_FALSE(MorvoRecords().empty());
    EXPECT_EQ(MorvoRecords()[0]["event_type"], "AppKochava");
    EXPECT_EQ(MorvoRecords()[0]["conversion"], "organic") << "kept before the event goes out";

    auto loginPosts = [&] {
        int n = 0;
        for (const auto& r : Http().Requests())
            n += r.request.url.find("/v2/account/login") != std::string::npos;
        return n;
    };
    EXPECT_EQ(loginPosts(), 0) << "no account id yet";
    DeraZezuDOR::PlayFabSDK::GetInstance().OnPlayFabIdKnown("ACCOUNT1");
    EXPECT_EQ(login.loginBody.name, "ACCOUNT1");
    EXPECT_EQ(loginPosts(), 1);
}

}  // namespace
}  // namespace game
