// The leaderboard in a whole run as the program makes it: boot scene, login to the embedded backend
// server, the display name and the first upload, then the state dump's leaderboard with the player
// among the server's rivals, moving up as the total grows.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/GameSession.h"
#include "app/StateDump.h"
#include "engine/core/Platform.h"
#include "engine/net/CurlHttpClient.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/core/GameZone.h"
#include "game/core/UserInfo.h"
#include "sdk/playfab/PlayFabClient.h"

namespace quorbital {
namespace {

using nlohmann::json;

class ChampionsSessionTest : public ::testing::Test {
protected:
    void SetUp() override {
        GameSessionDesc desc;
        desc.memoryStore = true;
        desc.boot = true;
        desc.runtime.platform = std::make_unique<engine::HeadlessPlatform>(engine::Vector2{1080, 1920});
        session = std::make_unique<GameSession>(std::move(desc));
        std::string error;
        ASSERT_TRUE(session->Start(error)) << error;
        ASSERT_TRUE(session->HasEmbeddedBackend());
    }

    // One frame, after the backend has answered what is on its way (at most 50 ms of real time).
    void Frame() {
        engine::Runtime& runtime = session->GetRuntime();
        auto* curl = dynamic_cast<engine::CurlHttpClient*>(&runtime.Http());
        sdk::PlayFabClient* client = runtime.Find<sdk::PlayFabClient>();
        if (curl && client && client->InFlight() > 0) {
            const long long before = client->Delivered();
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
            while (client->InFlight() > 0 && client->Delivered() == before &&
                   std::chrono::steady_clock::now() < deadline) {
                curl->Wait(2);
                curl->Poll();
            }
        }
        runtime.Step();
    }
    bool RunUntil(const std::function<bool()>& done, int frames) {
        for (int i = 0; i < frames && !done(); ++i) Frame();
        return done();
    }
    json Champions() { return json::parse(DumpState(session->GetRuntime()))["champions"]; }
    static int RankOfYou(const json& rows) {
        for (const json& row : rows)
            if (row["name"] == "You") return row["rank"].get<int>();
        return -1;
    }

    std::unique_ptr<GameSession> session;
};

TEST_F(ChampionsSessionTest, ThePlayerIsAmongTheServersRivalsAndMovesUpAsTheTotalGrows) {
    ASSERT_TRUE(RunUntil([&] { return session->InGameScene() && !Champions()["forward"].empty(); }, 600));
    const json first = Champions();
    ASSERT_EQ(first["forward"].size(), 3u);
    ASSERT_EQ(first["around"].size(), 3u);
    for (const json& row : first["forward"])
        EXPECT_NE(row["name"], "You") << "a fresh player is not in the top";
    const int rank = RankOfYou(first["around"]);
    ASSERT_GT(rank, 3);
    EXPECT_EQ(first["userRank"].get<int>() + 1, rank);
    EXPECT_EQ(first["around"][2]["name"], "You") << "a fresh player is last, below two rivals";

    // The account got a name from the list.
    const json prefs = json::parse(DumpState(session->GetRuntime()))["prefs"];
    ASSERT_TRUE(prefs.contains("userplayfabname"));
    const std::string name = prefs["userplayfabname"];
    const std::vector<std::string>* names = game::GameZone::RobotName();
    ASSERT_NE(names, nullptr);
    EXPECT_NE(std::find(names->begin(), names->end(), name), names->end()) << name;

    // Past the two rivals above: the row moves up at the next check (3 s at most). The rivals'
    // values are drawn at random, so a third rival may sit within the step and be passed too.
    const int above = first["around"][0]["value"].get<int>();
    game::UserInfo& user = game::UserInfo::GetInstance();
    user.UserCoinChange(above + 10 - user.TotalCoin(), true);
    const int shown = RankOfYou(Champions()["around"]);
    EXPECT_GT(shown, 0) << "the player's row is among the rows around";
    EXPECT_LE(shown, rank - 2) << "the rows shown follow the live total";
    EXPECT_EQ(Champions()["userRank"].get<int>(), rank - 1) << "the rank itself waits for the check";
    ASSERT_TRUE(RunUntil([&] { return Champions()["userRank"].get<int>() <= rank - 3; }, 200));
}

TEST_F(ChampionsSessionTest, ABackendThatIsDownIsAskedAtSpacedTimesAndTheBoardComesBackWithIt) {
    ASSERT_TRUE(RunUntil([&] { return session->InGameScene() && !Champions()["forward"].empty(); }, 600));
    engine::Runtime& runtime = session->GetRuntime();
    sdk::PlayFabClient& client = *runtime.Find<sdk::PlayFabClient>();
    game::ChampionsRankDataManager& ranks = game::ChampionsRankDataManager::Instance();
    game::UserInfo& user = game::UserInfo::GetInstance();
    std::string why;
    ASSERT_TRUE(session->SetBackendUp(false, why)) << why;

    // The total grows every frame while every upload fails: 20 s of frames see a handful of tries
    // (pauses of 0.5, 1, 2, 4, 5, 5 s), not one a frame.
    user.UserCoinChange(1, true);
    ranks.UpdateServer();
    const long long before = client.Delivered();
    for (int i = 0; i < 20 * 60; ++i) {
        user.UserCoinChange(1, true);
        Frame();
    }
    const long long answered = client.Delivered() - before;
    EXPECT_GE(answered, 4) << answered;
    EXPECT_LE(answered, 10);

    // Back up: the next try goes through and both lists come back with the new total.
    ASSERT_TRUE(session->SetBackendUp(true, why)) << why;
    int arrivals = 0;
    ranks.RegisterDataStateCall([&](bool completed) { arrivals += completed ? 1 : 0; });
    arrivals = 0;
    ASSERT_TRUE(RunUntil([&] { return arrivals == 1; }, 10 * 60));
    EXPECT_EQ(ranks.oldServerData, game::ChampionsRankDataManager::SelfStatValue());
}

}  // namespace
}  // namespace quorbital
