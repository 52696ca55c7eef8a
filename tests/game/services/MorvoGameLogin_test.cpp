// The login record reaches the account-login server once push token, attribution and account id
// are all known, and again with every later change while they stay known.
#include "game/services/MorvoGameLogin.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "game/services/AESHelper.h"
#include "tests/game/services/MakerServersRig.h"

namespace DeraZezuDOR {
namespace {

using testing::kLoginUrl;
using testing::MakerServersRig;

TEST(MorvoGameLoginTest, PostedWhenTheLastOfTheThreeArrivesAndAgainOnEveryChange) {
    MakerServersRig rig;
    MorvoGameLogin& login = MorvoGameLogin::GetInstance();
    struct Step {
        const char* what;
        void (MorvoGameLogin::*setter)(std::string_view);
        const char* value;
        int posts;              // login posts so far
        const char* pushToken;  // in the last one
    } steps[] = {
        {"token", &MorvoGameLogin::SetPushToken, "tok-1", 0, nullptr},
        {"attribution", &MorvoGameLogin::SetAppConversion, "organic", 0, nullptr},
        {"account id: the last of the three", &MorvoGameLogin::SetPlayFabId, "P1", 1, "tok-1"},
        {"a renewed token", &MorvoGameLogin::SetPushToken, "tok-2", 2, "tok-2"},
        {"an empty token posts nothing", &MorvoGameLogin::SetPushToken, "", 2, "tok-2"},
        {"the account id again, token still empty", &MorvoGameLogin::SetPlayFabId, "P1", 2, "tok-2"},
        {"a token again", &MorvoGameLogin::SetPushToken, "tok-3", 3, "tok-3"},
        {"the same attribution again", &MorvoGameLogin::SetAppConversion, "organic", 4, "tok-3"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        (login.*s.setter)(s.value);
        auto posts = rig.To(kLoginUrl);
        ASSERT_EQ(posts.size(), static_cast<size_t>(s.posts));
        if (!s.pushToken) continue;
        std::optional<std::string> text = AESHelper::Decrypt(posts.back().request.body);
        ASSERT_TRUE(text) << "enciphered";
        nlohmann::json record = nlohmann::json::parse(*text);
        EXPECT_EQ(record["commonParam"]["pushToken"], s.pushToken);
        EXPECT_EQ(record["commonParam"]["appsflyer"], "organic");
        EXPECT_EQ(record["name"], "P1");
    }
}

TEST(MorvoGameLoginTest, NothingIsPostedWhileAnyOfTheThreeIsMissing) {
    // The three setters by number: push token, attribution, account id.
    auto set = [](MorvoGameLogin& login, int which, std::string_view value) {
        if (which == 0) login.SetPushToken(value);
        if (which == 1) login.SetAppConversion(value);
        if (which == 2) login.SetPlayFabId(value);
    };
    for (int last = 0; last < 3; ++last) {
        SCOPED_TRACE(last);
        MakerServersRig rig;
        MorvoGameLogin& login = MorvoGameLogin::GetInstance();
        for (int i = 0; i < 3; ++i)
            if (i != last) set(login, i, "value");
        for (int i = 0; i < 3; ++i)
            if (i != last) set(login, i, "again");
        EXPECT_EQ(rig.To(kLoginUrl).size(), 0u);
        set(login, last, "value");
        EXPECT_EQ(rig.To(kLoginUrl).size(), 1u) << "the last of the three posts";
    }
}

TEST(MorvoGameLoginTest, AnswersThatMeanNothingChangeNothing) {
    MakerServersRig rig;
    MorvoGameLogin& login = MorvoGameLogin::GetInstance();
    login.SetPushToken("tok");
    login.SetAppConversion("organic");
    login.SetPlayFabId("P1");
    login.SetPlayFabId("P1");
    login.SetPlayFabId("P1");
    auto posts = rig.To(kLoginUrl);
    ASSERT_EQ(posts.size(), 3u);
    std::string before = login.loginBody.ToJson();
    rig.Http().Respond(posts[0].handle, MakerServersRig::Answer(200, "not base64 at all"));
    rig.Http().Respond(posts[1].handle, MakerServersRig::Answer(200, *AESHelper::Encrypt("not json")));
    rig.Http().TimeOutWaiting();
    rig.runtime.StepFrames(2);
    EXPECT_EQ(login.loginBody.ToJson(), before);
    EXPECT_EQ(rig.To(kLoginUrl).size(), 3u) << "nothing is retried";
}

}  // namespace
}  // namespace DeraZezuDOR
