/*
 * Runs one game session from boot to quit and turns what it sees into printed figures and an exit
 * code. Once the game scene is up, each game minute is generated as a script, played, padded to
 * its last frame, then audited and measured, and SoakWatch compares the reading with the peaks of
 * the warm-up. Minute ends are absolute game frames, so a late start or an overrun in one minute
 * is taken off the next. Broken rules are counted and do not stop the run.
 */
#include "app/soak/SoakRun.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "app/GameSession.h"
#include "app/HeadlessRun.h"
#include "app/SessionFrames.h"
#include "app/scenario/GameScenarioHost.h"
#include "app/scenario/ScenarioPlayer.h"
#include "app/soak/BoardAudit.h"
#include "app/soak/SoakGauges.h"
#include "app/soak/SoakPlay.h"
#include "app/soak/SoakWatch.h"
#include "game/board/GameModelManager.h"
#include "game/core/UserInfo.h"

namespace quorbital {

namespace {

// At 60 frames to a game second; minute 3, for example, ends at game frame 10800.
constexpr int kMinuteFrames = 3600;
// Ten game minutes' worth of frames, a limit in frames and not in wall time.
constexpr long long kBootWaitFrames = 36000;
constexpr int kReportedViolations = 10;

// Pairs counts with names by index, as in "coins 12, pipes 3", so both arrays must keep the same
// order.
std::string PoolList(const SoakGauges& g) {
    std::string out;
    for (size_t i = 0; i < g.pools.size(); ++i) {
        if (i) out += ", ";
        out += std::string(SoakGauges::kPoolNames[i]) + " " + std::to_string(g.pools[i]);
    }
    return out;
}

}  // namespace

int RunSoak(const Options& options) {
    const int minutes = options.soakMinutes;
    std::string error;
    std::optional<Script> prefs = ParseScript("pref text noviceguidance [20]\n", "soak", error);

    GameSessionDesc desc;
    desc.dataDir = options.dataDir;
    desc.prefs = prefs->prefs;  // past the tutorial, so every button answers
    desc.boot = true;
    desc.backendUrl = options.backendUrl;
    // Without a time from the options the clock starts at a fixed value, so a run does not depend
    // on when it is launched.
    desc.nowMs = options.nowMs ? options.nowMs : std::optional<std::int64_t>(1766620800000LL);
    GameSession session(std::move(desc));
    if (!session.Start(error)) {
        std::fprintf(stderr, "quorbital: cannot start the game: %s\n", error.c_str());
        return 2;
    }
    engine::Runtime& runtime = session.GetRuntime();
    const auto wallStart = std::chrono::steady_clock::now();
    // WaitForBackend goes before each step in this function, the player's included through
    // beforeStep; a new stepping loop needs the same pair.
    while (!session.InGameScene() && runtime.Clock().FrameCount() < kBootWaitFrames) {
        WaitForBackend(runtime);
        runtime.Step();
    }
    if (!session.InGameScene()) {
        std::fprintf(stderr, "quorbital: the game scene did not arrive: the backend at %s does not answer\n",
                     session.BackendUrl().c_str());
        return 2;
    }
    WaitForBackend(runtime);
    runtime.Step();

    GameScenarioHost host(runtime,
                          [&session](bool up, std::string& why) { return session.SetBackendUp(up, why); });
    SoakPlay play(static_cast<std::uint64_t>(options.seed));
    // Integer division: 120 minutes give a warm-up of 10, while 5 minutes give 0, which is raised
    // to 1. A one-minute run is all warm-up, so no growth rule applies to it.
    SoakWatch watch(options.soakWarmUpMinutes > 0 ? options.soakWarmUpMinutes : std::max(1, minutes / 12));
    long long refused = 0, steps = 0;
    int violations = 0;
    // Counts each violation but prints just the first ten, so a fault that repeats every minute
    // does not flood the output.
    auto violation = [&violations](int minute, const std::string& what) {
        if (++violations <= kReportedViolations) std::printf("game minute %d: %s\n", minute, what.c_str());
    };
    for (int minute = 1; minute <= minutes; ++minute) {
        // If minute 2 begins at game frame 3605, it asks for 7200 - 3605 = 3595 frames, which
        // keeps the minutes from drifting.
        const std::int64_t end = static_cast<std::int64_t>(minute) * kMinuteFrames;
        const int frames = static_cast<int>(end - SessionFrames::GameFrame(runtime));
        // The open cells are read once, before the minute is played, so a later drag may aim at a
        // cell that has been filled meanwhile.
        std::optional<Script> script =
            ParseScript(play.Minute(frames, game::GameModelManager::Instance().OpenCells()), "soak", error);
        if (!script) {
            std::fprintf(stderr, "quorbital: the soak's play does not parse: %s\n", error.c_str());
            return 2;
        }
        ScenarioPlayer player(runtime, *runtime.Headless(), host, *script);
        player.beforeStep = [&runtime] { WaitForBackend(runtime); };
        steps += static_cast<long long>(script->commands.size());
        while (!player.Finished()) {
            // A step the game's state refuses (a button hidden behind a dialog) is passed over.
            if (!player.StepFrame(error)) ++refused;
        }
        // Refused commands use no frames, so the script can finish early: a refused drag leaves
        // its 42 frames over. They are run here without input.
        while (SessionFrames::GameFrame(runtime) < end) {
            WaitForBackend(runtime);
            runtime.Step();
        }

        // Audit and gauges come after the script's release and settling wait, so minutes are
        // compared at like moments, with no drag under way.
        std::string audit = AuditBoard();
        if (!audit.empty()) violation(minute, "the board's bookkeeping is broken:\n" + audit);
        SoakGauges g = SoakGauges::Read(runtime);
        for (const std::string& broken : watch.Add(minute, g)) violation(minute, broken);
        // A run of 150 minutes reports at 60, 120 and 150; the flush shows progress at once even
        // when the output goes to a file.
        if (minute % 60 == 0 || minute == minutes) {
            std::printf("game minute %d: %lld kB resident, %d descriptors, %zu scene objects, pools: %s\n",
                        minute, g.residentKb, g.openDescriptors, g.sceneObjects, PoolList(g).c_str());
            std::fflush(stdout);
        }
    }
    // Measured before the quit notice and FinishPosts, so closing down does not lower the frame
    // rate reported below.
    const double wallSeconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();
    const double frames = static_cast<double>(SessionFrames::GameFrame(runtime));
    // The quit notice goes first, so anything the game posts in answer to it comes before
    // FinishPosts.
    runtime.NotifyQuit();
    session.FinishPosts();

    game::GameModelManager& model = game::GameModelManager::Instance();
    game::UserInfo& user = game::UserInfo::GetInstance();
    std::printf(
        "soak: %d game minutes (%.1f game hours) in %.0f s of wall time (%.0f frames a second), seed %lld\n",
        minutes, minutes / 60.0, wallSeconds, frames / std::max(wallSeconds, 1e-3), options.seed);
    std::printf(
        "soak: %lld play steps, %lld refused by the game's state (a button hidden or behind a dialog); "
        "coins %.1f, earned in all %.1f, %zu blocks on the board\n",
        steps, refused, static_cast<double>(user.Coin()), static_cast<double>(user.TotalCoin()),
        model.BoardBlocks().size());
    // The later peaks stay zero and the slope is 0 when the warm-up covers the whole run.
    std::printf(
        "soak: resident memory %lld kB after a minute, warm-up peak %lld kB (first %d minutes), later "
        "peak %lld kB, slope after the warm-up %+.1f kB per game hour\n",
        watch.First().residentKb, watch.WarmUpPeak().residentKb, watch.WarmUpMinutes(),
        watch.LaterPeak().residentKb, watch.MemorySlopeKbPerHour());
    std::printf(
        "soak: descriptors warm-up peak %d, later peak %d; scene objects warm-up peak %zu, later peak %zu\n",
        watch.WarmUpPeak().openDescriptors, watch.LaterPeak().openDescriptors,
        watch.WarmUpPeak().sceneObjects, watch.LaterPeak().sceneObjects);
    std::printf("soak: idle pool objects, warm-up peak: %s\n", PoolList(watch.WarmUpPeak()).c_str());
    std::printf("soak: idle pool objects, later peak:   %s\n", PoolList(watch.LaterPeak()).c_str());
    std::printf("soak: %d violations\n", violations);
    return violations == 0 ? 0 : 1;
}

}  // namespace quorbital
