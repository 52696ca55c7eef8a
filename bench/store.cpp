// The preference store: writes per second to the SQLite file (each its own transaction) and reads from
// the in-memory copy.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/store/SqlitePreferenceStore.h"
#include "engine/store/StoreBackups.h"

namespace {

struct TempStore {
    explicit TempStore(bool syncEveryWrite) {
        char pattern[] = "/tmp/quorbital-bench-store-XXXXXX";
        dir = mkdtemp(pattern);
        store = std::make_unique<engine::SqlitePreferenceStore>(
            engine::SqlitePreferenceStoreDesc{.dataDir = dir, .syncEveryWrite = syncEveryWrite});
    }
    ~TempStore() {
        store.reset();
        std::filesystem::remove_all(dir);
    }
    std::string dir;
    std::unique_ptr<engine::SqlitePreferenceStore> store;
};

// Arg 0: a killed process loses nothing (the default); 1: an fsync per write, which also survives power loss.
void BM_StoreSetInt(benchmark::State& state) {
    TempStore t(state.range(0) != 0);
    int value = 0;
    for (auto _ : state) t.store->SetInt("coins", ++value);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetInt)->Arg(0)->Arg(1)->UseRealTime();

void BM_StoreSetStringManyKeys(benchmark::State& state) {
    TempStore t(false);
    const std::string value(64, 'v');
    int i = 0;
    for (auto _ : state) {
        ++i;
        t.store->SetString("key" + std::to_string(i % 1000), value + std::to_string(i));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetStringManyKeys)->UseRealTime();

// The game writes the same value again and again; such writes never reach the file.
void BM_StoreSetIntUnchanged(benchmark::State& state) {
    TempStore t(false);
    for (auto _ : state) t.store->SetInt("coins", 7);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreSetIntUnchanged);

void BM_StoreGetInt(benchmark::State& state) {
    TempStore t(false);
    for (int i = 0; i < 200; ++i) t.store->SetInt("key" + std::to_string(i), i);
    int sum = 0;
    for (auto _ : state) {
        sum += t.store->GetInt("key150");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetInt);

void BM_StoreGetString(benchmark::State& state) {
    TempStore t(false);
    t.store->SetString("userplayfabname", "Player 1234");
    for (auto _ : state) benchmark::DoNotOptimize(t.store->GetString("userplayfabname"));
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_StoreGetString);

}  // namespace

// One checked backup of the store, as at every start and every 10 minutes of play: the copy, its
// integrity check and the pruning to the last six. Arg: the store's size in kilobytes (a player's
// store is about 8 KB; 10 MB is a store grown by damaged saves).
void BM_StoreBackup(benchmark::State& state) {
    TempStore t(false);
    const std::string value(1000, 'v');
    for (long i = 0; i < state.range(0); ++i) t.store->SetString("key" + std::to_string(i), value);
    engine::StoreBackups backups(t.dir + "/backups");
    std::string error;
    for (auto _ : state)
        if (!backups.Make(*t.store, "bench", &error)) state.SkipWithError(error.c_str());
}
BENCHMARK(BM_StoreBackup)->Arg(8)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
