// The leaderboard's steady work: rebuilding the show rows (the panel's reads, the self-rank check
// every 3 seconds) and the per-frame tick, with what each allocates. The rows are rewritten in
// place, so a rebuild should allocate nothing. Allocations are counted by replacing the global
// operator new for this program.

#include <benchmark/benchmark.h>

#include <string>

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "game/champions/ChampionsRankDataManager.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"
#include "game/services/PlayFabSDK.h"

namespace {

using game::ChampionsRankDataManager;

// The manager with a top list of 3 and an around list of 10 rows (names as long as the backend
// allows), the player among them.
struct Board {
    engine::Runtime runtime;
    ChampionsRankDataManager* ranks = nullptr;

    Board() {
        game::CoroutineUtils::CreatePersistent(runtime.GetWorld());
        DeraZezuDOR::PlayFabSDK::GetInstance().PlayFabId = "0123456789ABCDEF";
        game::UserInfo& user = game::UserInfo::GetInstance();
        user.UserCoinChange(50500 - user.TotalCoin(), true);
        ranks = &ChampionsRankDataManager::Instance();
        ChampionsRankDataManager::EntryList top, around;
        for (int i = 0; i < 3; ++i)
            top.push_back({"TopPlayerWithALongName" + std::to_string(i),
                           "TOP000000000000" + std::to_string(i), i, 9000000 - i});
        for (int i = 0; i < 10; ++i)
            around.push_back({"NeighbourWithALongName" + std::to_string(i),
                              "AROUND000000000" + std::to_string(i), 100 + i, 60000 - 1000 * i});
        ranks->OnRankForwardData(top, nullptr);
        ranks->OnRankRoundSelfData(around, nullptr);
        ranks->GetForwardRankShowData();
    }
};

template <class Work>
void Measure(benchmark::State& state, Work work) {
    Board board;
    work(board);  // warm
    const long before = bench::AllocationCount();
    for (auto _ : state) work(board);
    state.counters["allocs_per_call"] = benchmark::Counter(
        static_cast<double>(bench::AllocationCount() - before) / static_cast<double>(state.iterations()));
}

void BM_ForwardShowRows(benchmark::State& state) {
    Measure(state, [](Board& b) { benchmark::DoNotOptimize(&b.ranks->GetForwardRankShowData()); });
}

void BM_SelfRankCheck(benchmark::State& state) {
    Measure(state, [](Board& b) { benchmark::DoNotOptimize(&b.ranks->GetAroundRankShowData()); });
}

// A frame of the game with the leaderboard ticking (the countdowns, and a check every 180 frames).
void BM_FrameWithLeaderboardTick(benchmark::State& state) {
    Measure(state, [](Board& b) { b.runtime.Step(); });
}

}  // namespace

BENCHMARK(BM_ForwardShowRows);
BENCHMARK(BM_SelfRankCheck);
BENCHMARK(BM_FrameWithLeaderboardTick);
BENCHMARK_MAIN();
