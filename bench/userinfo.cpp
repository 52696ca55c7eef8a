// 10,000 coin changes (income pulses: coins and total) with the listeners the game registers: the
// money display, the tutorial, the upgrades panel and the board overlay. Arg 0: trivial listeners;
// arg 1: listeners that do what the screens do (amount text, three upgrade prices). Also counts what a
// change allocates, by replacing the global operator new for this program.

#include "game/core/UserInfo.h"

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "engine/store/SqlitePreferenceStore.h"
#include "game/core/GameZone.h"
#include "game/foundation/NumberExpand.h"

namespace {

constexpr int kChanges = 10000;

struct Screens {
    long heard = 0;
    std::string moneyText;

    void Register(game::UserInfo& user, bool realWork) {
        // Money display, tutorial and upgrades panel on coins; the board overlay on the total.
        for (int i = 0; i < 3; ++i) {
            user.RegisterCoinChange([this, realWork, i](float coin) {
                ++heard;
                if (!realWork) return;
                if (i == 0) moneyText = "$" + game::NumberExpand::ToStandardString(coin, false, true);
                if (i == 2) {
                    benchmark::DoNotOptimize(game::GameZone::GetBlockIncomeCost());
                    benchmark::DoNotOptimize(game::GameZone::GetAutoClickCost());
                    benchmark::DoNotOptimize(game::GameZone::GetOfflineEarningCost());
                }
            });
        }
        user.RegisterTotalCoinChange([this](float) { ++heard; });
    }
};

void RunChanges(benchmark::State& state, engine::Runtime& runtime) {
    (void)runtime;
    game::UserInfo& user = game::UserInfo::GetInstance();
    Screens screens;
    screens.Register(user, state.range(0) != 0);
    user.UserCoinChange(1.0f, true);  // warm: every value loaded, every cache filled
    long allocations = 0;
    for (auto _ : state) {
        long before = bench::AllocationCount();
        for (int i = 0; i < kChanges; ++i) user.UserCoinChange(1.5f, true);
        allocations += bench::AllocationCount() - before;
    }
    const double changes = static_cast<double>(state.iterations()) * kChanges;
    state.SetItemsProcessed(static_cast<long>(changes));
    state.counters["allocs_per_change"] = benchmark::Counter(static_cast<double>(allocations) / changes);
    benchmark::DoNotOptimize(screens.heard);
}

void BM_CoinChanges10000_MemoryStore(benchmark::State& state) {
    engine::Runtime runtime;
    RunChanges(state, runtime);
}
BENCHMARK(BM_CoinChanges10000_MemoryStore)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same on the SQLite store the game uses, where each change is one transaction of two writes.
void BM_CoinChanges10000_SqliteStore(benchmark::State& state) {
    char pattern[] = "/tmp/quorbital-bench-userinfo-XXXXXX";
    std::string dir = mkdtemp(pattern);
    {
        engine::RuntimeDesc desc;
        desc.store = std::make_unique<engine::SqlitePreferenceStore>(
            engine::SqlitePreferenceStoreDesc{.dataDir = dir, .syncEveryWrite = false});
        engine::Runtime runtime(std::move(desc));
        RunChanges(state, runtime);
    }
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_CoinChanges10000_SqliteStore)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
