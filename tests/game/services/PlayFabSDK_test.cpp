#include "game/services/PlayFabSDK.h"

#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/FakeHttpClient.h"
#include "sdk/playfab/PlayFabClient.h"

namespace DeraZezuDOR {
namespace {

using nlohmann::json;

constexpr const char* kBase = "http://backend.test";

engine::HttpResponse Ok(const json& data) {
    engine::HttpResponse r;
    r.status = 200;
    r.body = json{{"code", 200}, {"status", "OK"}, {"data", data}}.dump();
    return r;
}

engine::HttpResponse Error(int status, const char* name, int number) {
    engine::HttpResponse r;
    r.status = status;
    r.body = json{{"code", status},
                  {"status", "BadRequest"},
                  {"error", name},
                  {"errorCode", number},
                  {"errorMessage", "refused"}}
                 .dump();
    return r;
}

engine::HttpResponse Refused() {
    engine::HttpResponse r;
    r.error = "Couldn't connect to server";
    return r;
}

// A headless runtime whose HTTP client answers only what a test queues, with the backend wrapper
// set up as the service facade does it.
struct Rig {
    Rig() : http(dynamic_cast<engine::FakeHttpClient&>(runtime.Http())), sdk(PlayFabSDK::GetInstance()) {
        sdk.Init();
        sdk.SetBackendUrl(kBase);
    }
    static std::string Url(const char* op) { return std::string(kBase) + "/Client/" + op; }
    const engine::FakeHttpClient::RecordedRequest& Last() const { return http.Requests().back(); }
    json LastBody() const { return json::parse(Last().request.body); }
    int CountTo(const char* op) const {
        int n = 0;
        for (const auto& r : http.Requests()) n += r.request.url == Url(op);
        return n;
    }
    void LogIn(const char* ticket = "ticket-1") {
        sdk.LoginWithMobile(nullptr, nullptr);
        http.QueueResponse(Url("LoginWithAndroidDeviceID"),
                           Ok({{"PlayFabId", "P1"},
                               {"SessionTicket", ticket},
                               {"NewlyCreated", true},
                               {"EntityToken", {{"EntityToken", "entity-1"}}}}));
        runtime.Step();
        ASSERT_TRUE(sdk.isLogined);
        http.ClearRequests();
    }
    engine::Runtime runtime;
    engine::FakeHttpClient& http;
    PlayFabSDK& sdk;
};

TEST(PlayFabSDKTest, DeviceLoginSendsTheDeviceAndKeepsTheAccount) {
    Rig rig;
    int successes = 0, failures = 0;
    std::vector<std::string> order;
    rig.sdk.OnPlayFabIdKnown = [&](const std::string& id) { order.push_back("known:" + id); };
    rig.sdk.LoginWithMobile(
        [&] {
            ++successes;
            order.push_back("success");
        },
        [&] { ++failures; });
    ASSERT_EQ(rig.http.Requests().size(), 1u);
    EXPECT_EQ(rig.Last().request.url, "http://backend.test/Client/LoginWithAndroidDeviceID");
    EXPECT_EQ(rig.LastBody(), json::parse(R"({"AndroidDeviceId": "00000000000000000000000000000001",
                                              "CreateAccount": true, "TitleId": "9C2B4"})"));
    rig.http.QueueResponse(Rig::Url("LoginWithAndroidDeviceID"),
                           Ok({{"PlayFabId", "A1B2"}, {"SessionTicket", "T"}, {"NewlyCreated", true}}));
    rig.runtime.Step();
    EXPECT_TRUE(rig.sdk.isLogined);
    EXPECT_EQ(rig.sdk.PlayFabId, "A1B2");
    EXPECT_EQ(order, (std::vector<std::string>{"success", "known:A1B2"}));
    EXPECT_FALSE(rig.sdk.OnMobileLoginSuccessCall);

    // Once logged in, a login sends nothing and runs nothing.
    rig.sdk.LoginWithMobile([&] { ++successes; }, [&] { ++failures; });
    rig.runtime.StepFrames(3);
    EXPECT_EQ(rig.http.Requests().size(), 1u);
    EXPECT_EQ(successes, 1);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(rig.sdk.IsSelf("A1B2"));
    EXPECT_FALSE(rig.sdk.IsSelf("a1b2"));
}

TEST(PlayFabSDKTest, AbsentCompletionsKeepTheStoredOnes) {
    Rig rig;
    int firstSuccess = 0;
    rig.sdk.LoginWithMobile([&] { ++firstSuccess; }, nullptr);
    rig.http.QueueResponse(Rig::Url("LoginWithAndroidDeviceID"), Refused());
    rig.runtime.Step();
    EXPECT_EQ(rig.sdk.LoginFailuresInARow(), 1);
    rig.sdk.LoginWithMobile(nullptr, nullptr);
    rig.runtime.StepFrames(40);  // past the pause
    rig.http.QueueResponse(Rig::Url("LoginWithAndroidDeviceID"),
                           Ok({{"PlayFabId", "P"}, {"SessionTicket", "T"}}));
    rig.runtime.Step();
    EXPECT_EQ(firstSuccess, 1);
}

TEST(PlayFabSDKTest, AnswersThatAreNoLoginFail) {
    struct Case {
        const char* what;
        engine::HttpResponse response;
    };
    engine::HttpResponse garbage;
    garbage.status = 200;
    garbage.body = "<html>gateway</html>";
    engine::HttpResponse truncated;
    truncated.status = 200;
    truncated.body = R"({"code":200,"status":"OK","data":{"PlayFabId":"P","Sessi)";
    engine::HttpResponse timedOut;
    timedOut.error = "Operation timed out";
    timedOut.timedOut = true;
    const Case cases[] = {
        {"garbage", garbage},
        {"truncated", truncated},
        {"no account in the answer", Ok({{"NewlyCreated", false}})},
        {"no ticket in the answer", Ok({{"PlayFabId", "P"}})},
        {"server error", Error(500, "InternalServerError", 1123)},
        {"refused", Refused()},
        {"timed out", timedOut},
    };
    for (const Case& c : cases) {
        Rig rig;
        int failures = 0;
        rig.sdk.LoginWithMobile(nullptr, [&] { ++failures; });
        rig.http.QueueResponse(Rig::Url("LoginWithAndroidDeviceID"), c.response);
        rig.runtime.Step();
        EXPECT_EQ(failures, 1) << c.what;
        EXPECT_FALSE(rig.sdk.isLogined) << c.what;
        EXPECT_TRUE(rig.sdk.PlayFabId.empty()) << c.what;
    }
}

// The start-up screen calls the login again from its failure completion: the requests must be
// spaced 0.5 s, 1 s, 2 s, 4 s, then 5 s apart, never in the same frame.
TEST(PlayFabSDKTest, RetriedLoginsWaitLongerEachTime) {
    Rig rig;
    std::vector<double> sentAt;
    std::function<void()> login = [&] { rig.sdk.LoginWithMobile(nullptr, login); };
    login();
    size_t seen = 0;
    for (int frame = 0; frame < 60 * 30; ++frame) {
        while (seen < rig.http.Requests().size()) {
            sentAt.push_back(rig.runtime.Clock().Time());
            rig.http.Respond(rig.http.Requests()[seen++].handle, Refused());
        }
        rig.runtime.Step();
    }
    const double expected[] = {0.5, 1, 2, 4, 5, 5, 5};
    ASSERT_GE(sentAt.size(), 8u);
    for (size_t i = 0; i < std::size(expected); ++i)
        EXPECT_NEAR(sentAt[i + 1] - sentAt[i], expected[i], 1.5 / 60) << "gap " << i;
    // A success ends the pauses: the next failure waits the first pause again.
    EXPECT_EQ(PlayFabSDK::RetryPauseSeconds(1), 0.5f);
    EXPECT_EQ(PlayFabSDK::RetryPauseSeconds(30), 5.0f);
}

TEST(PlayFabSDKTest, ExpiredSessionLogsInAgainOnceThenRetriesTheCall) {
    Rig rig;
    // An event's request form goes out without a login; its 401 is no session to renew.
    rig.sdk.LogEvent(WriteClientPlayerEventRequest{"early", {}});
    rig.http.QueueResponse(Rig::Url("WritePlayerEvent"), Error(401, "NotAuthenticated", 1074));
    rig.runtime.StepFrames(2);
    EXPECT_EQ(rig.CountTo("LoginWithAndroidDeviceID"), 0);
    rig.http.ClearRequests();

    rig.LogIn("old");
    int rows = -1, failed = 0;
    rig.sdk.GetLeaderboards(
        "champions",
        [&](std::vector<PlayerLeaderboardEntry> board) { rows = static_cast<int>(board.size()); },
        [&] { ++failed; }, -1, 0, 10);
    ASSERT_EQ(rig.Last().request.headers.back().value, "old");
    rig.http.QueueResponse(Rig::Url("GetLeaderboard"), Error(401, "InvalidSessionTicket", 1100));
    rig.runtime.Step();
    EXPECT_EQ(rig.Last().request.url, Rig::Url("LoginWithAndroidDeviceID"));
    rig.http.QueueResponse(Rig::Url("LoginWithAndroidDeviceID"),
                           Ok({{"PlayFabId", "P1"}, {"SessionTicket", "new"}}));
    rig.runtime.Step();
    EXPECT_EQ(rig.Last().request.url, Rig::Url("GetLeaderboard"));
    EXPECT_EQ(rig.Last().request.headers.back().value, "new");
    rig.http.QueueResponse(
        Rig::Url("GetLeaderboard"),
        Ok({{"Leaderboard", json::array({{{"PlayFabId", "X"}, {"StatValue", 5}, {"Position", 0}}})}}));
    rig.runtime.Step();
    EXPECT_EQ(rows, 1);
    EXPECT_EQ(failed, 0);

    // Refused again after the new login: the call fails, and there is no third login.
    rig.http.ClearRequests();
    rig.sdk.GetLeaderboards(
        "champions", nullptr, [&] { ++failed; }, -1, 0, 10);
    rig.http.QueueResponse(Rig::Url("GetLeaderboard"), Error(401, "InvalidSessionTicket", 1100));
    rig.runtime.Step();
    rig.http.QueueResponse(Rig::Url("LoginWithAndroidDeviceID"),
                           Ok({{"PlayFabId", "P1"}, {"SessionTicket", "t3"}}));
    rig.runtime.Step();
    rig.http.QueueResponse(Rig::Url("GetLeaderboard"), Error(401, "InvalidSessionTicket", 1100));
    rig.runtime.StepFrames(3);
    EXPECT_EQ(failed, 1);
    EXPECT_EQ(rig.CountTo("LoginWithAndroidDeviceID"), 1);
    EXPECT_EQ(rig.CountTo("GetLeaderboard"), 2);
}

// Three calls under way when the session expires: the first refusal logs in again, the second
// (refused while that login is on its way) waits for it, and the third, refused after it, goes again
// with the new ticket at once. One login in all.
TEST(PlayFabSDKTest, CallsRefusedWithAnExpiredTicketShareOneNewLogin) {
    Rig rig;
    rig.LogIn("old");
    int rows = 0;
    for (int i = 0; i < 3; ++i)
        rig.sdk.GetLeaderboards(
            "champions", [&](std::vector<PlayerLeaderboardEntry>) { ++rows; }, nullptr, -1, 0, 10);
    const auto sent = rig.http.Requests();
    ASSERT_EQ(sent.size(), 3u);
    const engine::HttpResponse expired = Error(401, "InvalidSessionTicket", 1100);
    rig.http.Respond(sent[0].handle, expired);
    rig.runtime.Step();
    ASSERT_EQ(rig.CountTo("LoginWithAndroidDeviceID"), 1);
    rig.http.Respond(sent[1].handle, expired);
    rig.runtime.Step();
    EXPECT_EQ(rig.CountTo("LoginWithAndroidDeviceID"), 1) << "the login on its way answers for it";
    rig.http.QueueResponse(Rig::Url("LoginWithAndroidDeviceID"),
                           Ok({{"PlayFabId", "P1"}, {"SessionTicket", "new"}}));
    rig.runtime.Step();
    rig.http.Respond(sent[2].handle, expired);  // sent with the old ticket, answered after the login
    rig.runtime.Step();
    EXPECT_EQ(rig.CountTo("LoginWithAndroidDeviceID"), 1) << "a ticket already replaced needs no login";
    EXPECT_EQ(rig.CountTo("GetLeaderboard"), 6);
    for (const auto& r : rig.http.Requests())
        if (r.request.url == Rig::Url("GetLeaderboard") && rig.http.IsPending(r.handle)) {
            EXPECT_EQ(r.request.headers.back().value, "new");
            rig.http.Respond(r.handle, Ok({{"Leaderboard", json::array()}}));
        }
    rig.runtime.Step();
    EXPECT_EQ(rows, 3);
}

TEST(PlayFabSDKTest, UploadsReuseTheirRecords) {
    Rig rig;
    const std::map<std::string, int> one{{"champions", 42}};
    rig.sdk.UpdateToServerPlayerStatistics(&one, nullptr, nullptr);  // not logged in: nothing
    EXPECT_TRUE(rig.http.Requests().empty());
    rig.LogIn();

    rig.sdk.UpdateToServerPlayerStatistics(nullptr, nullptr, nullptr);
    EXPECT_TRUE(rig.http.Requests().empty());
    const std::map<std::string, int> empty;
    rig.sdk.UpdateToServerPlayerStatistics(&empty, nullptr, nullptr);
    EXPECT_EQ(rig.LastBody(), json::parse(R"({"Statistics": []})"));

    const std::map<std::string, int> two{{"a", 1}, {"b", 2}};
    rig.sdk.UpdateToServerPlayerStatistics(&two, nullptr, nullptr);
    EXPECT_EQ(rig.LastBody(), json::parse(R"({"Statistics": [{"StatisticName": "a", "Value": 1},
                                                             {"StatisticName": "b", "Value": 2}]})"));
    int ok = 0;
    rig.sdk.UpdateToServerPlayerStatistics(
        &one, [&] { ++ok; }, nullptr);
    // The body was taken when the call returned: changing the records now changes nothing sent.
    rig.sdk.statisticUpdate[0].Value = 7;
    EXPECT_EQ(rig.LastBody(),
              json::parse(R"({"Statistics": [{"StatisticName": "champions", "Value": 42}]})"));
    ASSERT_EQ(rig.sdk.statisticUpdate.size(), 1u);
    // Of the two records of the upload before, the front one was drawn; the other stays spare.
    ASSERT_EQ(rig.sdk.statisticsPool.size(), 1u);
    EXPECT_EQ(rig.sdk.statisticsPool[0].StatisticName, "b");
    rig.http.Respond(rig.Last().handle, Ok(json::object()));
    rig.runtime.Step();
    EXPECT_EQ(ok, 1);
}

TEST(PlayFabSDKTest, RequestFieldsOfTheReads) {
    Rig rig;
    rig.LogIn();
    struct Case {
        std::function<void()> call;
        const char* body;
    };
    const Case cases[] = {
        {[&] { rig.sdk.GetLeaderboards("champions", nullptr, nullptr, -1, 0, 100); },
         R"({"StatisticName": "champions", "StartPosition": 0, "MaxResultsCount": 100})"},
        {[&] { rig.sdk.GetLeaderboards("champions", nullptr, nullptr, 0, 3, 10); },  // version 0 is sent
         R"({"StatisticName": "champions", "StartPosition": 3, "MaxResultsCount": 10, "Version": 0})"},
        {[&] { rig.sdk.GetLeaderboardsAroundPlayer("champions", "P1", nullptr, nullptr, 20, -1); },
         R"({"StatisticName": "champions", "PlayFabId": "P1", "MaxResultsCount": 20})"},
        {[&] { rig.sdk.GetLeaderboardsAroundPlayer("champions", "P1", nullptr, nullptr, 20, 2); },
         R"({"StatisticName": "champions", "PlayFabId": "P1", "MaxResultsCount": 20, "Version": 2})"},
        {[&] { rig.sdk.GetTitleData(nullptr); }, R"({"OverrideLabel": "title_data_override"})"},
        {[&] { rig.sdk.AddUserVirtualCurrency("GC", 0); }, R"({"VirtualCurrency": "GC", "Amount": 0})"},
        {[&] { rig.sdk.AddUserVirtualCurrency("GC", -5); }, R"({"VirtualCurrency": "GC", "Amount": 0})"},
        {[&] { rig.sdk.ReduceUserVirtualCurrency("GC", 3); }, R"({"VirtualCurrency": "GC", "Amount": 3})"},
        {[&] { rig.sdk.LogEvent("level_up", "level", 12); },
         R"({"EventName": "level_up", "Body": {"level": "12"}})"},
    };
    for (const Case& c : cases) {
        rig.http.ClearRequests();
        c.call();
        ASSERT_EQ(rig.http.Requests().size(), 1u) << c.body;
        EXPECT_EQ(rig.LastBody(), json::parse(c.body));
    }
    // Subtracting nothing or less sends nothing.
    rig.http.ClearRequests();
    rig.sdk.ReduceUserVirtualCurrency("GC", 0);
    rig.sdk.ReduceUserVirtualCurrency("GC", -1);
    EXPECT_TRUE(rig.http.Requests().empty());
}

TEST(PlayFabSDKTest, BeforeTheLoginAndAfterIt) {
    Rig rig;
    std::vector<std::string> calls;
    rig.sdk.GetTitleData(
        [&](bool ok, const GetTitleDataResult* r) { calls.push_back(ok || r ? "bad" : "title:false"); });
    rig.sdk.GetPlayerStatisticsFromServer(
        [&](bool ok, const GetPlayerStatisticsResult*) { calls.push_back(ok ? "bad" : "stats:false"); });
    EXPECT_EQ(calls, (std::vector<std::string>{"title:false", "stats:false"}));
    EXPECT_TRUE(rig.http.Requests().empty());
    EXPECT_FALSE(rig.sdk.IsSelf(""));
    rig.sdk.RegisterPushToken("tok-1");
    EXPECT_FALSE(rig.sdk.PushTokenCanPost());
    rig.LogIn();
    EXPECT_TRUE(rig.sdk.PushTokenCanPost());
    rig.sdk.RegisterPushToken("tok-2");
    EXPECT_EQ(rig.sdk.fbToken, "tok-1");

    calls.clear();
    rig.sdk.GetTitleData([&](bool ok, const GetTitleDataResult* r) {
        calls.push_back(ok && r ? "title:" + r->Data.at("k") : "failed");
    });
    rig.http.QueueResponse(Rig::Url("GetTitleData"), Error(500, "InternalServerError", 1123));
    rig.runtime.Step();
    EXPECT_TRUE(calls.empty());  // a failed title-data read runs no completion
    rig.sdk.GetTitleData([&](bool ok, const GetTitleDataResult* r) {
        calls.push_back(ok && r ? "title:" + r->Data.at("k") : "failed");
    });
    rig.http.QueueResponse(Rig::Url("GetTitleData"), Ok({{"Data", {{"k", "v"}}}}));
    rig.runtime.Step();
    EXPECT_EQ(calls, (std::vector<std::string>{"title:v"}));
}

TEST(PlayFabSDKTest, TakenNameGivesWayToTheNextAfterFiveRefusals) {
    Rig rig;
    rig.LogIn();
    int accepted = 0;
    std::vector<std::string> asked;
    rig.sdk.UpdateUserDisplayName(
        "Taken", [&] { ++accepted; },
        [&](const std::string& refused) {
            asked.push_back(refused);
            return std::string("Fresh");
        });
    std::vector<std::string> sent;
    std::vector<double> sentAt;
    size_t seen = 0;
    for (int frame = 0; frame < 60 * 40 && accepted == 0; ++frame) {
        while (seen < rig.http.Requests().size()) {
            const auto& r = rig.http.Requests()[seen++];
            const std::string name = json::parse(r.request.body)["DisplayName"];
            sent.push_back(name);
            sentAt.push_back(rig.runtime.Clock().Time());
            rig.http.Respond(r.handle, name == "Taken" ? Error(400, "NameNotAvailable", 1058)
                                                       : Ok({{"DisplayName", name}}));
        }
        rig.runtime.Step();
    }
    EXPECT_EQ(sent, (std::vector<std::string>{"Taken", "Taken", "Taken", "Taken", "Taken", "Fresh"}));
    EXPECT_EQ(asked, (std::vector<std::string>{"Taken"}));
    EXPECT_EQ(accepted, 1);
    ASSERT_EQ(sentAt.size(), 6u);
    EXPECT_GT(sentAt[1] - sentAt[0], 0.45);  // retries wait; none goes out in the frame of its refusal
}

TEST(PlayFabSDKTest, OtherRefusalsKeepTheNameAndAnUpdateWithoutNextNameStops) {
    {
        Rig rig;
        rig.LogIn();
        // A refusal for another reason sends the same name again, also past five times.
        rig.sdk.UpdateUserDisplayName("Mine", nullptr,
                                      [](const std::string&) { return std::string("Other"); });
        for (int frame = 0; frame < 60 * 30; ++frame) {
            if (rig.http.WaitingCount() > 0 && rig.CountTo("UpdateUserTitleDisplayName") < 7)
                rig.http.QueueResponse(Rig::Url("UpdateUserTitleDisplayName"),
                                       Error(400, "ConcurrentEditError", 1133));
            rig.runtime.Step();
        }
        EXPECT_GE(rig.CountTo("UpdateUserTitleDisplayName"), 7);
        for (const auto& r : rig.http.Requests())
            EXPECT_EQ(json::parse(r.request.body)["DisplayName"], "Mine");
    }
    // One runtime at a time: the second rig starts once the first has ended.
    Rig bare;
    bare.LogIn();
    bare.sdk.UpdateUserDisplayName("Taken", nullptr);
    for (int frame = 0; frame < 60 * 60; ++frame) {
        if (bare.http.WaitingCount() > 0)
            bare.http.QueueResponse(Rig::Url("UpdateUserTitleDisplayName"),
                                    Error(400, "NameNotAvailable", 1058));
        bare.runtime.Step();
    }
    EXPECT_EQ(bare.CountTo("UpdateUserTitleDisplayName"), 5);
}

TEST(PlayFabSDKTest, TooManyRequestsHoldsEverythingUntilRetryAfter) {
    Rig rig;
    rig.LogIn();
    int failed = 0;
    rig.sdk.GetLeaderboards(
        "champions", nullptr, [&] { ++failed; }, -1, 0, 10);
    engine::HttpResponse busy = Error(429, "APIClientRequestRateLimitExceeded", 1199);
    busy.headers.push_back({"Retry-After", "2"});
    rig.http.QueueResponse(Rig::Url("GetLeaderboard"), busy);
    rig.runtime.Step();
    EXPECT_EQ(failed, 1);
    rig.http.ClearRequests();
    rig.sdk.GetLeaderboards("champions", nullptr, nullptr, -1, 0, 10);
    rig.runtime.StepFrames(110);
    EXPECT_TRUE(rig.http.Requests().empty());
    EXPECT_EQ(sdk::PlayFabClient::Instance().Held(), 1);
    rig.runtime.StepFrames(15);
    EXPECT_EQ(rig.http.Requests().size(), 1u);
}

}  // namespace
}  // namespace DeraZezuDOR
