#pragma once
// A headless run with the scheduler, the memory store and the backend wrapper over an HTTP client
// that answers only what a test queues; the player logged in as "me". Frames are 1/60 s.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/core/Runtime.h"
#include "engine/net/FakeHttpClient.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/services/PlayFabSDK.h"

namespace game::test {

using Entry = DeraZezuDOR::PlayerLeaderboardEntry;
using Rows = std::vector<Entry>;

class ChampionsRig {
public:
    static constexpr const char* kBase = "http://backend.test";

    explicit ChampionsRig(engine::RuntimeDesc desc = {})
        : runtime(std::move(desc)),
          http(dynamic_cast<engine::FakeHttpClient&>(runtime.Http())),
          sdk(DeraZezuDOR::PlayFabSDK::GetInstance()) {
        CoroutineUtils::CreatePersistent(runtime.GetWorld());
        sdk.Init();
        sdk.SetBackendUrl(kBase);
    }

    static std::string Url(const char* op) { return std::string(kBase) + "/Client/" + op; }

    static engine::HttpResponse Ok(const nlohmann::json& data) {
        engine::HttpResponse r;
        r.status = 200;
        r.body = nlohmann::json{{"code", 200}, {"status", "OK"}, {"data", data}}.dump();
        return r;
    }
    static engine::HttpResponse Refused() {
        engine::HttpResponse r;
        r.error = "Couldn't connect to server";
        return r;
    }
    static engine::HttpResponse Board(const Rows& rows) {
        nlohmann::json list = nlohmann::json::array();
        for (const Entry& e : rows)
            list.push_back({{"DisplayName", e.DisplayName},
                            {"PlayFabId", e.PlayFabId},
                            {"Position", e.Position},
                            {"StatValue", e.StatValue}});
        return Ok({{"Leaderboard", list}, {"Version", 0}});
    }

    // A device login answered with the account "me".
    void LogIn() {
        sdk.LoginWithMobile(nullptr, nullptr);
        http.QueueResponse(Url("LoginWithAndroidDeviceID"),
                           Ok({{"PlayFabId", "me"},
                               {"SessionTicket", "ticket"},
                               {"NewlyCreated", true},
                               {"EntityToken", {{"EntityToken", "entity"}}}}));
        runtime.Step();
        ASSERT_TRUE(sdk.isLogined);
        http.ClearRequests();
    }

    // The player's total earned coins (the coins follow along; only the total matters here).
    void SetTotal(double total) {
        UserInfo& user = UserInfo::GetInstance();
        user.UserCoinChange(total - user.TotalCoin(), true);
    }

    int CountTo(const char* op) const {
        int n = 0;
        for (const auto& r : http.Requests()) n += r.request.url == Url(op);
        return n;
    }
    // The body of the last request to op (null when there was none).
    nlohmann::json LastBodyTo(const char* op) const {
        for (auto it = http.Requests().rbegin(); it != http.Requests().rend(); ++it)
            if (it->request.url == Url(op)) return nlohmann::json::parse(it->request.body);
        return nullptr;
    }
    // The values sent by every statistics upload so far, in order.
    std::vector<int> Uploads() const {
        std::vector<int> values;
        for (const auto& r : http.Requests())
            if (r.request.url == Url("UpdatePlayerStatistics"))
                values.push_back(nlohmann::json::parse(r.request.body)["Statistics"][0]["Value"].get<int>());
        return values;
    }

    void Frames(int count) { runtime.StepFrames(count); }

    engine::Runtime runtime;
    engine::FakeHttpClient& http;
    DeraZezuDOR::PlayFabSDK& sdk;
};

// "id:position" of each row, blank rows as "-".
inline std::vector<std::string> Shown(const Rows& rows) {
    std::vector<std::string> out;
    for (const Entry& e : rows)
        out.push_back(e.PlayFabId.empty() ? std::string("-")
                                          : e.PlayFabId + ":" + std::to_string(e.Position));
    return out;
}

}  // namespace game::test
