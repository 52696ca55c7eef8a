// The leaderboard against the local backend server on loopback, over the real HTTP client: the
// account's display name, the first upload, the player placed among the server's rivals, and the
// player's row moving up as the total grows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "backend/BackendServer.h"
#include "engine/core/Runtime.h"
#include "engine/net/CurlHttpClient.h"
#include "engine/store/MemoryPreferenceStore.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/core/GameZone.h"
#include "game/core/KeysHelper.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/services/PlayFabSDK.h"

namespace quorbital {
namespace {

using game::ChampionsRankDataManager;

class ChampionsBackendTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("quorbital-champions-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        backend::BackendOptions options;
        options.port = 0;
        options.dataDir = dir.string();
        options.rivals = 30;
        options.threads = 2;
        options.ioThreads = 1;
        std::string error;
        ASSERT_TRUE(server.Start(options, &error)) << error;

        auto http = std::make_unique<engine::CurlHttpClient>();
        curl = http.get();
        engine::RuntimeDesc desc;
        desc.http = std::move(http);
        runtime = std::make_unique<engine::Runtime>(std::move(desc));
        game::CoroutineUtils::CreatePersistent(runtime->GetWorld());
        DeraZezuDOR::PlayFabSDK& sdk = DeraZezuDOR::PlayFabSDK::GetInstance();
        sdk.Init();
        sdk.SetBackendUrl(server.Url());
        sdk.LoginWithMobile(nullptr, nullptr);
        ASSERT_TRUE(RunUntil([&] { return sdk.isLogined; }));
    }
    void TearDown() override {
        runtime.reset();
        server.Stop();
        std::filesystem::remove_all(dir);
    }

    // Frames (each 1/60 s of game time) until done holds; the network gets a few milliseconds of
    // real time per frame. False when it never does.
    bool RunUntil(const std::function<bool()>& done, int frames = 3000) {
        for (int i = 0; i < frames; ++i) {
            if (done()) return true;
            curl->Wait(5);
            runtime->Step();
        }
        return done();
    }
    void SetTotal(double total) {
        game::UserInfo& user = game::UserInfo::GetInstance();
        user.UserCoinChange(total - user.TotalCoin(), true);
    }
    static int Rank(const ChampionsRankDataManager::EntryList& rows, const std::string& id) {
        for (const auto& row : rows)
            if (row.PlayFabId == id) return row.Position;
        return -1;
    }

    std::filesystem::path dir;
    backend::BackendServer server;
    engine::CurlHttpClient* curl = nullptr;
    std::unique_ptr<engine::Runtime> runtime;
};

TEST_F(ChampionsBackendTest, ThePlayerRanksAmongTheRivalsAndMovesUpAsTheTotalGrows) {
    const std::string me = DeraZezuDOR::PlayFabSDK::GetInstance().PlayFabId;
    ASSERT_FALSE(me.empty());

    // What the start-up does after the login.
    game::GameZone::LoadRobotName();
    ChampionsRankDataManager& ranks = ChampionsRankDataManager::Instance();
    int arrivals = 0;  // both lists in after an upload
    ranks.RegisterDataStateCall([&](bool completed) { arrivals += completed ? 1 : 0; });
    ranks.UpdateServer();
    engine::PreferenceStore& store = runtime->Store();
    ASSERT_TRUE(RunUntil(
        [&] { return arrivals == 1 && !store.GetString(game::KeysHelper::KEY_UserPlayFabName).empty(); }));

    // A fresh player with 2000 coins is below every seeded rival: last of 31.
    EXPECT_EQ(ranks.userRank, 30);
    EXPECT_EQ(Rank(ranks.GetAroundRankShowData(), me), 30);
    EXPECT_EQ(ranks.GetForwardRankShowData()[0].Position, 0);
    EXPECT_NE(ranks.GetForwardRankShowData()[0].PlayFabId, me);
    for (const auto& row : ranks.aroundRankPoolData) {
        EXPECT_NE(row.PlayFabId, me) << "the own row is taken out";
        EXPECT_FALSE(row.DisplayName.empty());
    }

    // Past the best rival: the next check moves the player to the top of the rows around it (all it
    // knows of), and the next upload (the regular one, asked for here at once) brings the server's new rows:
    // first.
    const int best = ranks.forwardRankPoolData.at(0).StatValue;
    const int topOfAround = ranks.aroundRankPoolData.at(0).Position;
    ASSERT_GT(topOfAround, 0);
    SetTotal(static_cast<double>(best) + 1000);
    ASSERT_TRUE(RunUntil([&] { return ranks.userRank == topOfAround; }, 200));
    EXPECT_EQ(Rank(ranks.GetForwardRankShowData(), me), 0) << "ahead of the top rows already";
    ranks.UpdateServer();
    ASSERT_TRUE(RunUntil([&] { return arrivals == 2; }));
    EXPECT_EQ(ranks.oldServerData, best + 1000);
    EXPECT_LT(ranks.forwardRankPoolData[0].StatValue, best + 1000);
    EXPECT_EQ(ranks.userRank, 0);
}

}  // namespace
}  // namespace quorbital
