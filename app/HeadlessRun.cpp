#include "app/HeadlessRun.h"

#include <csignal>
#include <cstdio>
#include <fstream>

#include "app/GameSession.h"
#include "app/StateDump.h"
#include "app/scenario/GameScenarioHost.h"
#include "app/scenario/ScenarioPlayer.h"
#include "game/board/BlockInfo.h"
#include "game/board/GameModelManager.h"
#include "game/core/UserInfo.h"

namespace quorbital {

namespace {

// SIGINT or SIGTERM ends a long run the way closing the window does: after the current frame, with
// the application's end (the offline time stamp is stored).
volatile std::sig_atomic_t gStopRequested = 0;
void RequestStop(int) {
    gStopRequested = 1;
}

// The board as text, top row first: a block's value on its base cell, '#' on the cells it also
// covers, '.' for an open cell and a blank for a locked or missing one.
void PrintBoard() {
    game::GameModelManager& model = game::GameModelManager::Instance();
    char grid[8][7][6] = {};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 7; ++x) std::snprintf(grid[y][x], sizeof grid[y][x], "%s", "     ");
    for (engine::Vector2 c : model.MapTotalPos) std::snprintf(grid[int(c.y)][int(c.x)], 6, "%s", "  .  ");
    for (engine::Vector2 c : model.blockOnMapPoss) std::snprintf(grid[int(c.y)][int(c.x)], 6, "%s", "  #  ");
    for (const game::BlockInfo* b : model.blockInfoOnMap)
        std::snprintf(grid[int(b->mapPos.y)][int(b->mapPos.x)], 6, "%5d", b->blockValue);
    std::printf("The board after the demo (row 0 at the bottom, the inlet at the left):\n");
    for (int y = model.nowGameLine; y >= 0; --y) {
        std::printf("  row %d |", y);
        for (int x = 0; x < 7; ++x) std::printf("%s", grid[y][x]);
        std::printf("|\n");
    }
    std::printf("  waiting slots: %d %d %d; earning blocks: %zu; multiplier %.1f\n", model.notMapBlockKeys[0],
                model.notMapBlockKeys[1], model.notMapBlockKeys[2], model.mapEnableMoneyBlocks.size(),
                model.totalMultiple());
}

}  // namespace

int RunHeadless(const Options& options) {
    Script script;
    std::string scriptPath =
        options.demo ? std::string(QUORBITAL_ASSET_DIR) + "/scenarios/demo.txt" : options.scriptPath;
    if (!scriptPath.empty()) {
        std::string error;
        auto loaded = LoadScript(scriptPath, error);
        if (!loaded) {
            std::fprintf(stderr, "quorbital: %s\n", error.c_str());
            return 2;
        }
        script = std::move(*loaded);
    }

    GameSessionDesc desc;
    desc.dataDir = options.dataDir;
    desc.memoryStore = options.demo;
    desc.prefs = script.prefs;
    GameSession session(std::move(desc));
    std::string error;
    if (!session.Start(error)) {
        std::fprintf(stderr, "quorbital: cannot start the game: %s\n", error.c_str());
        return 1;
    }
    engine::Runtime& runtime = session.GetRuntime();
    runtime.Step();  // the scene's first frame: the driver brings the board up
    GameScenarioHost host(runtime);
    ScenarioPlayer player(runtime, *runtime.Headless(), host, script);

    bool scripted = !scriptPath.empty();
    long long frames = options.frames >= 0 ? options.frames : (scripted ? -1 : 600);
    if (frames < 0) {
        if (!player.PlayAll(error)) {
            std::fprintf(stderr, "quorbital: %s: %s\n", scriptPath.c_str(), error.c_str());
            return 2;
        }
        runtime.Step();
    } else {
        std::signal(SIGINT, RequestStop);
        std::signal(SIGTERM, RequestStop);
        while (runtime.Clock().FrameCount() < frames && !gStopRequested) {
            if (player.Finished()) {
                runtime.Step();
            } else if (!player.StepFrame(error)) {
                std::fprintf(stderr, "quorbital: %s: %s\n", scriptPath.c_str(), error.c_str());
                return 2;
            }
        }
    }
    runtime.NotifyQuit();

    if (!options.dumpPath.empty() && !WriteStateDump(options.dumpPath, runtime)) {
        std::fprintf(stderr, "quorbital: cannot write %s\n", options.dumpPath.c_str());
        return 1;
    }
    if (options.demo) PrintBoard();
    if (options.dumpPath != "-") {
        game::GameModelManager& model = game::GameModelManager::Instance();
        game::UserInfo& user = game::UserInfo::GetInstance();
        std::printf(
            "Quorbital (headless): %lld frames (%.1f s of game time); coins %.1f, earned in all %.1f; "
            "%zu blocks on the board, slots [%d, %d, %d]; data in %s\n",
            static_cast<long long>(runtime.Clock().FrameCount()), runtime.Clock().Time(), user.Coin(),
            user.TotalCoin(), model.blockInfoOnMap.size(), model.notMapBlockKeys[0], model.notMapBlockKeys[1],
            model.notMapBlockKeys[2], options.demo ? "memory (nothing saved)" : session.DataDir().c_str());
    }
    return 0;
}

}  // namespace quorbital
