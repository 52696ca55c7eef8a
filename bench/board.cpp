// The board model on its real scene data, headless:
//   EarningSearchFullBoard   SetEnableMoneyBlock on a full 8-row board of 56 one-cell blocks;
//   TapWith30EarningBlocks   one tap (AutoClick) and every frame until its pipe has paid and its
//                            press has ended, with 30 earning blocks; also the heap allocations
//                            per tap once the pools (pipes, coins, tweens, waits) are warm.
// The global operator new is replaced to count allocations.

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "bench/AllocationCounter.h"
#include "engine/core/Runtime.h"
#include "engine/scene/World.h"
#include "game/board/GameModelManager.h"
#include "game/board/GameModelPipeManager.h"
#include "game/core/UserInfo.h"
#include "game/foundation/CoroutineUtils.h"

namespace {

using game::GameModelManager;
using game::UserInfo;

// The game scene's board, started as the driver starts it, with every row and lock open.
struct Board {
    engine::Runtime runtime;
    GameModelManager* board = nullptr;

    Board() {
        game::CoroutineUtils::CreatePersistent(runtime.GetWorld());
        if (!runtime.Scenes().LoadScene("board")) std::abort();
        engine::SceneObject* pool = runtime.GetWorld().Find("/GamePool");
        pool->SetActive(false);
        board = &GameModelManager::Instance();
        board->Init(runtime.GetWorld().Find("/model_game"), pool);
        game::GameModelPipeManager::Instance().Init(pool);
        UserInfo& user = UserInfo::GetInstance();
        user.SetGameLine(7);
        for (const char* key : {"Lock_0", "Lock_1", "Lock_2", "Lock_3", "Lock_4"}) user.MapUnlock(key);
        board->SetGameLine(7, false);
        board->SetMapLock(user.MapUnlockKey());
    }
    void Place(int value, int x, int y) {
        engine::SceneObject* block = board->CreateBlock(value);
        board->SetMapBlock(value, block, {static_cast<float>(x), static_cast<float>(y)}, false, 0, nullptr);
    }
};

void EarningSearchFullBoard(benchmark::State& state) {
    Board b;
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 7; ++x) b.Place(1, x, y);
    b.board->CheckMapState();
    if (b.board->EarningBlocks().size() != 56) std::abort();
    for (auto _ : state) {
        b.board->SetEnableMoneyBlock();
        benchmark::DoNotOptimize(b.board->EarningBlocks().data());
    }
    state.counters["earning"] = static_cast<double>(b.board->EarningBlocks().size());
}
BENCHMARK(EarningSearchFullBoard);

// Runs one tap to its end: the pipe has paid and the press animation is over.
int TapToTheEnd(Board& b, bool& pressDone) {
    pressDone = false;
    int frames = 0;
    b.board->AutoClick(true, [&pressDone] { pressDone = true; });
    while ((!pressDone || game::GameModelPipeManager::Instance().PlayingCount() > 0) && frames < 200) {
        b.runtime.Step();
        ++frames;
    }
    return frames;
}

void TapWith30EarningBlocks(benchmark::State& state) {
    Board b;
    // Rows 0 to 3 and two more cells of row 4: 30 one-cell blocks, all linked to (0, 0).
    int placed = 0;
    for (int y = 0; y < 8 && placed < 30; ++y)
        for (int x = 0; x < 7 && placed < 30; ++x, ++placed) b.Place(1, x, y);
    b.board->CheckMapState();
    if (b.board->EarningBlocks().size() != 30) std::abort();
    bool pressDone = false;
    // Warm up: enough taps to fill and clear the coin pile twice and grow every pool.
    for (int i = 0; i < 20; ++i) TapToTheEnd(b, pressDone);
    long allocations = 0, taps = 0, frames = 0;
    for (auto _ : state) {
        long before = bench::AllocationCount();
        frames += TapToTheEnd(b, pressDone);
        allocations += bench::AllocationCount() - before;
        ++taps;
    }
    state.counters["allocs_per_tap"] = static_cast<double>(allocations) / static_cast<double>(taps);
    state.counters["frames_per_tap"] = static_cast<double>(frames) / static_cast<double>(taps);
    state.counters["coins"] = UserInfo::GetInstance().Coin();
}
BENCHMARK(TapWith30EarningBlocks)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
