/*
 * Plays the whole game without a window, from the loading screen to the application's end, and
 * reports how it went. A GameSession owns the runtime, and the code here steps it: first until the
 * game scene is in, then either through a ScenarioPlayer or by plain frames up to a limit. Every
 * frame stepped here directly is preceded by a short wait for network answers, and the player gets
 * the same wait as a hook. The signal flag is shared by the loading loop and the frame-limited
 * loop, which read it between frames. The dump and the printed account come last, after the game
 * was told to quit.
 */
#include "app/HeadlessRun.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>

#include "app/GameSession.h"
#include "app/SessionFrames.h"
#include "app/StateDump.h"
#include "app/scenario/GameScenarioHost.h"
#include "app/scenario/ScenarioPlayer.h"
#include "engine/net/CurlHttpClient.h"
#include "game/board/BlockInfo.h"
#include "game/board/GameModelManager.h"
#include "game/core/UserInfo.h"
#include "game/services/HTTPClient.h"
#include "game/services/PlayFabSDK.h"
#include "sdk/playfab/PlayFabClient.h"

namespace quorbital {

namespace {

// SIGINT or SIGTERM ends a long run the way closing the window does: after the current frame, with
// the application's end (the offline time stamp is stored).
volatile std::sig_atomic_t gStopRequested = 0;
// Ten minutes of game time on the loading screen.
constexpr long long kBootWaitFrames = 36000;
// Only sets the flag, since little else is allowed inside a signal handler; the loops finish their
// current frame and then see it.
void RequestStop(int) {
    gStopRequested = 1;
}

}  // namespace

std::string BoardPicture() {
    game::GameModelManager& model = game::GameModelManager::Instance();
    // Indexed [row][column]; a cell is five characters and the terminating zero, so the rows line
    // up when joined.
    char grid[8][7][6] = {};
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 7; ++x) std::snprintf(grid[y][x], sizeof grid[y][x], "%s", "     ");
    // The order of the three loops matters: a later one overwrites an earlier one, so a block's
    // number wins over '#' and '#' wins over '.'. Positions index the grid unchecked, so the model
    // must keep x within 0 to 6 and y within 0 to 7.
    for (engine::Vector2 c : model.OpenCells()) std::snprintf(grid[int(c.y)][int(c.x)], 6, "%s", "  .  ");
    for (engine::Vector2 c : model.CoveredCells()) std::snprintf(grid[int(c.y)][int(c.x)], 6, "%s", "  #  ");
    for (const game::BlockInfo* b : model.BoardBlocks())
        std::snprintf(grid[int(b->mapPos.y)][int(b->mapPos.x)], 6, "%5d", b->blockValue);
    std::string out =
        "(as on the screen: row 0 at the bottom, column 0 at the right, the inlet at the bottom right)\n";
    char line[96];
    for (int y = model.TopRow(); y >= 0; --y) {
        std::snprintf(line, sizeof line, "  row %d |", y);
        out += line;
        // Columns run from 6 down to 0 because column 0 stands at the right edge.
        for (int x = 6; x >= 0; --x) out += grid[y][x];
        out += y == 0 ? "| <- inlet\n" : "|\n";
    }
    out += "   column  6    5    4    3    2    1    0\n";
    out +=
        "  (a number: a block's value, at its first cell; #: the block's other cells; .: an empty open "
        "cell)\n";
    std::snprintf(line, sizeof line,
                  "  waiting slots (-1: empty): %d %d %d; earning blocks: %zu; multiplier %.1f\n",
                  model.WaitingSlotValues()[0], model.WaitingSlotValues()[1], model.WaitingSlotValues()[2],
                  model.EarningBlocks().size(), model.totalMultiple());
    out += line;
    return out;
}

void WaitForBackend(engine::Runtime& runtime) {
    // The cast gives null for any other HTTP client, and the function then returns without
    // waiting.
    auto* curl = dynamic_cast<engine::CurlHttpClient*>(&runtime.Http());
    sdk::PlayFabClient* client = runtime.Find<sdk::PlayFabClient>();
    DeraZezuDOR::HTTPClient* posts = DeraZezuDOR::HTTPClient::Find();  // the maker's servers
    const bool backendBusy = client && client->InFlight() > 0;
    const bool postsBusy = posts && posts->InFlight() > 0;
    if (!curl || (!backendBusy && !postsBusy)) return;
    // The counts as they stand now; an answer is noticed by its count moving away from this value.
    const long long backendBefore = backendBusy ? client->Delivered() : 0;
    const long long postsBefore = postsBusy ? posts->Answered() : 0;
    // One new answer is enough for a side, but both busy sides must get theirs. With two backend
    // requests in flight and 5 delivered, the backend side is done at 6 although one request is
    // still open. A side also stops waiting when nothing is in flight any more.
    auto waiting = [&] {
        return (backendBusy && client->InFlight() > 0 && client->Delivered() == backendBefore) ||
               (postsBusy && posts->InFlight() > 0 && posts->Answered() == postsBefore);
    };
    // The steady clock keeps the limit at 50 ms even if the system time is changed meanwhile.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
    while (waiting() && std::chrono::steady_clock::now() < deadline) {
        curl->Wait(2);
        curl->Poll();
    }
}

// Returns 2 when the script cannot be loaded or fails while playing, 1 when the game cannot start,
// the loading screen outlasts a script without --frames or the dump cannot be written, and 0
// otherwise, also after a stop by signal.
int RunHeadless(const Options& options) {
    Script script;
    // The demo's own script takes precedence over a --script path.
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
    // Copied, not moved: the player below still needs the whole script.
    desc.prefs = script.prefs;
    desc.boot = true;
    desc.backendUrl = options.backendUrl;
    desc.nowMs = options.nowMs;
    GameSession session(std::move(desc));
    std::string error;
    if (!session.Start(error)) {
        std::fprintf(stderr, "quorbital: cannot start the game: %s\n", error.c_str());
        return 1;
    }
    engine::Runtime& runtime = session.GetRuntime();
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);

    // The boot scene: the loading screen until the login succeeded and the game scene is in. Its
    // frames come before the script's and the run's own (--frames counts the game scene's); it waits
    // at most kBootWaitFrames (or --frames, when larger) for a backend that does not answer.
    bool scripted = !scriptPath.empty();
    // A given --frames wins, even 0. Otherwise -1 means until the script ends, and a run without a
    // script gets 600 frames, which is 10 seconds at 1/60 s each.
    long long frames = options.frames >= 0 ? options.frames : (scripted ? -1 : 600);
    const long long bootLimit = frames > kBootWaitFrames ? frames : kBootWaitFrames;
    while (!session.InGameScene() && runtime.Clock().FrameCount() < bootLimit && !gStopRequested) {
        WaitForBackend(runtime);
        runtime.Step();
    }
    // Read once, so the choice of how to play and the account at the end agree.
    const bool inGame = session.InGameScene();
    if (inGame) {
        WaitForBackend(runtime);
        runtime.Step();  // the game scene's first frame: the driver brings the board up
    } else if (scripted && frames < 0 && !gStopRequested) {
        std::fprintf(stderr,
                     "quorbital: the game scene did not arrive in %lld frames: the backend at %s does not "
                     "answer\n",
                     bootLimit, session.BackendUrl().c_str());
        // The application's end runs on this way out too, before the process reports failure.
        runtime.NotifyQuit();
        return 1;
    }
    // The host lets a script switch the embedded backend off and on. It holds a reference to the
    // session, which is declared earlier and so outlives it.
    GameScenarioHost host(runtime,
                          [&session](bool up, std::string& why) { return session.SetBackendUp(up, why); });
    ScenarioPlayer player(runtime, *runtime.Headless(), host, script);
    player.beforeStep = [&runtime] { WaitForBackend(runtime); };

    if (!inGame) {
        // Stopped, or the frames ran out on the loading screen: the dump shows where it stood.
    } else if (frames < 0) {
        if (!player.PlayAll(error)) {
            std::fprintf(stderr, "quorbital: %s: %s\n", scriptPath.c_str(), error.c_str());
            return 2;
        }
        WaitForBackend(runtime);
        runtime.Step();
    } else {
        // The limit cuts a longer script short and pads a shorter one: with --frames 600 and a
        // script done at frame 200, the other 400 are plain frames.
        while (SessionFrames::GameFrame(runtime) < frames && !gStopRequested) {
            if (player.Finished()) {
                WaitForBackend(runtime);
                runtime.Step();
            } else if (!player.StepFrame(error)) {
                std::fprintf(stderr, "quorbital: %s: %s\n", scriptPath.c_str(), error.c_str());
                return 2;
            }
        }
    }
    // Quitting comes before FinishPosts so that posts made by the application's end can still go
    // out, and before the dump, which therefore shows the state after the end.
    runtime.NotifyQuit();
    session.FinishPosts();

    if (!options.dumpPath.empty() && !WriteStateDump(options.dumpPath, runtime)) {
        std::fprintf(stderr, "quorbital: cannot write %s\n", options.dumpPath.c_str());
        return 1;
    }
    if (options.demo && inGame) std::printf("The board after the demo %s", BoardPicture().c_str());
    // With "-" as the dump path this account is left out, which keeps it from mixing with the
    // dump.
    if (options.dumpPath != "-" && !inGame) {
        std::printf(
            "Quorbital (headless): %lld frames on the loading screen (%.1f s of game time), %s; backend %s\n",
            static_cast<long long>(runtime.Clock().FrameCount()), runtime.Clock().Time(),
            DeraZezuDOR::PlayFabSDK::GetInstance().isLogined ? "logged in" : "not logged in",
            session.BackendUrl().c_str());
    } else if (options.dumpPath != "-") {
        game::GameModelManager& model = game::GameModelManager::Instance();
        game::UserInfo& user = game::UserInfo::GetInstance();
        std::printf(
            "Quorbital (headless): %lld frames of the game after %lld of the loading screen (%.1f s of game "
            "time); coins %.1f, earned in all %.1f; %zu blocks on the board, slots [%d, %d, %d]; data in "
            "%s\n",
            static_cast<long long>(SessionFrames::GameFrame(runtime)),
            static_cast<long long>(session.BootFrames()), runtime.Clock().Time(),
            static_cast<double>(user.Coin()), static_cast<double>(user.TotalCoin()),
            model.BoardBlocks().size(), model.WaitingSlotValues()[0], model.WaitingSlotValues()[1],
            model.WaitingSlotValues()[2],
            options.demo ? "memory (nothing saved)" : session.DataDir().c_str());
    }
    return 0;
}

}  // namespace quorbital
